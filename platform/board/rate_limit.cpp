#include "platform/board/rate_limit.h"

#include <arpa/inet.h>

namespace {

constexpr auto kWindow = std::chrono::minutes(1);

}  // namespace

std::string RateLimit::key(const std::string& address)
{
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        // An IPv4 client on a dual-stack socket is still one IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            return std::to_string(v6.s6_addr[12]) + "." + std::to_string(v6.s6_addr[13]) + "." +
                   std::to_string(v6.s6_addr[14]) + "." + std::to_string(v6.s6_addr[15]);
        for (int i = 8; i < 16; ++i)
            v6.s6_addr[i] = 0;
        char text[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/64";
    }
    return address;
}

bool RateLimit::allow(const std::string& address, Clock::time_point now)
{
    if (perMinute_ <= 0)
        return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (posts_.size() >= maxAddresses_)
        forgetIdle(now);
    auto& times = posts_[key(address)];
    while (!times.empty() && now - times.front() >= kWindow)
        times.pop_front();
    if (static_cast<int>(times.size()) >= perMinute_)
        return false;
    times.push_back(now);
    return true;
}

void RateLimit::forgetIdle(Clock::time_point now)
{
    for (auto it = posts_.begin(); it != posts_.end();) {
        if (it->second.empty() || now - it->second.back() >= kWindow)
            it = posts_.erase(it);
        else
            ++it;
    }
    // Still full: so many addresses posting at once that the oldest one
    // found goes, rather than memory without bound.
    while (posts_.size() >= maxAddresses_)
        posts_.erase(posts_.begin());
}
