// Posts per client address, over a sliding minute. Kept in this process
// alone; IPv6 clients are counted by their /64, which is what one of them
// can be expected to hold.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // 0 lets everything through.
    explicit RateLimit(int perMinute, size_t maxAddresses = 65536)
        : perMinute_(perMinute), maxAddresses_(maxAddresses)
    {
    }

    // True, and counted, when one more post from `address` is allowed now.
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

    size_t addresses()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_.size();
    }

    // The key an address is counted under.
    static std::string key(const std::string& address);

private:
    void forgetIdle(Clock::time_point now);

    int perMinute_;
    size_t maxAddresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> posts_;
};
