#include "platform/board/connection_gate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

// More header than this and the library will refuse the request anyway: it
// may have it.
constexpr size_t kPeekBytes = 16 * 1024;

std::string peerKey(const std::string& address, int port)
{
    return address + " " + std::to_string(port);
}

struct Peer {
    std::string address;
    int port = 0;
};

Peer peerOf(int fd)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    Peer peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return peer;
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        peer.port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        peer.port = ntohs(v6->sin6_port);
    }
    peer.address = text;
    return peer;
}

ino_t inodeOf(int fd)
{
    struct stat info{};
    return fstat(fd, &info) == 0 ? info.st_ino : 0;
}

class Gate {
public:
    explicit Gate(const GateLimits& limits) : limits_(limits) {}
    ~Gate()
    {
        for (const auto& [fd, waiting] : pending_)
            close(fd);
        if (epoll_ >= 0)
            close(epoll_);
    }

    // The library's accept(): blocks until a connection is ready for a worker.
    int next(int listener, sockaddr* addr, socklen_t* length)
    {
        if (epoll_ < 0) {
            epoll_ = epoll_create1(EPOLL_CLOEXEC);
            epoll_event event{.events = EPOLLIN, .data = {.fd = listener}};
            if (epoll_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, listener, &event) != 0)
                return accept4(listener, addr, length, 0);
            // Only the gate accepts from here on, a burst at a time, and the
            // library's backlog of 5 would turn clients away in a crowd:
            // listening again only lengthens it.
            fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
            listen(listener, SOMAXCONN);
            listenerInode_ = inodeOf(listener);
        }
        while (ready_.empty()) {
            // Stopping the server closes the listener, which leaves the set
            // without a word.
            if (inodeOf(listener) != listenerInode_) {
                errno = EINVAL;
                return -1;
            }
            epoll_event events[64];
            const int count = epoll_wait(epoll_, events, 64, 100);
            if (count < 0 && errno != EINTR)
                return -1;
            const auto now = Clock::now();
            for (int i = 0; i < count; ++i) {
                if (events[i].data.fd == listener) {
                    if (!acceptWaiting(listener, now))
                        return -1;
                } else {
                    look(events[i].data.fd);
                }
            }
            expire(now);
        }
        const int fd = ready_.front();
        ready_.pop_front();
        if (addr && length) {
            socklen_t size = *length;
            getpeername(fd, addr, &size);
            *length = size;
        }
        const Peer peer = peerOf(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        working_[peerKey(peer.address, peer.port)] = {.fd = fd, .inode = inodeOf(fd), .since = Clock::now(),
                                                      .inRequest = false, .fresh = true};
        return fd;
    }

    void started(const std::string& address, int port)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = working_.find(peerKey(address, port));
        if (found != working_.end()) {
            found->second.since = Clock::now();
            found->second.inRequest = true;
        }
    }

    void finished(const std::string& address, int port)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = working_.find(peerKey(address, port));
        if (found != working_.end()) {
            found->second.since = Clock::now();
            found->second.inRequest = false;
            found->second.fresh = false;
        }
    }

private:
    struct Waiting {
        Clock::time_point since;
        std::string address;
    };
    struct Working {
        int fd;
        ino_t inode;  // the socket itself, should the number be reused
        Clock::time_point since;
        bool inRequest;
        bool fresh;  // handed over with its headers there: no idle wait yet
    };

    // False when the listener is gone: the server is stopping.
    bool acceptWaiting(int listener, Clock::time_point now)
    {
        for (int i = 0; i < 256; ++i) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EMFILE ||
                       errno == ENFILE || errno == ECONNABORTED || errno == ENOBUFS || errno == ENOMEM;
            const std::string address = peerOf(fd).address;
            size_t& fromThere = perAddress_[address];
            epoll_event event{.events = EPOLLIN | EPOLLRDHUP, .data = {.fd = fd}};
            if (pending_.size() >= limits_.pending || fromThere >= limits_.pendingPerAddress ||
                epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
                if (fromThere == 0)
                    perAddress_.erase(address);
                close(fd);
                continue;
            }
            ++fromThere;
            pending_[fd] = {.since = now, .address = address};
        }
        return true;
    }

    // Ready once the headers are all there, the peer has stopped sending,
    // or there is more than any header the library takes.
    void look(int fd)
    {
        char buffer[kPeekBytes];
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        const bool whole = n > 0 && memmem(buffer, static_cast<size_t>(n), "\r\n\r\n", 4) != nullptr;
        if (n > 0 && !whole && static_cast<size_t>(n) < sizeof buffer)
            return;
        if (n <= 0) {
            forget(fd);
            close(fd);
            return;
        }
        forget(fd);
        ready_.push_back(fd);
    }

    void forget(int fd)
    {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        const auto found = pending_.find(fd);
        if (found == pending_.end())
            return;
        const auto count = perAddress_.find(found->second.address);
        if (count != perAddress_.end() && --count->second == 0)
            perAddress_.erase(count);
        pending_.erase(found);
    }

    void expire(Clock::time_point now)
    {
        if (now - lastSweep_ < std::chrono::milliseconds(100))
            return;
        lastSweep_ = now;
        for (auto it = pending_.begin(); it != pending_.end();) {
            const int fd = (it++)->first;
            if (now - pending_[fd].since > limits_.headers) {
                forget(fd);
                close(fd);
            }
        }
        // A connection past its deadline inside a worker is shut down, which
        // ends the worker's read or write at once; the library then closes
        // it. Closed ones are forgotten here.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = working_.begin(); it != working_.end();) {
            Working& working = it->second;
            if (inodeOf(working.fd) != working.inode) {
                it = working_.erase(it);
                continue;
            }
            const auto limit = working.inRequest ? limits_.request : working.fresh ? limits_.headers : limits_.idle;
            if (now - working.since > limit) {
                shutdown(working.fd, SHUT_RDWR);
                it = working_.erase(it);
                continue;
            }
            ++it;
        }
    }

    GateLimits limits_;
    int epoll_ = -1;
    ino_t listenerInode_ = 0;
    std::map<int, Waiting> pending_;
    std::unordered_map<std::string, size_t> perAddress_;
    std::deque<int> ready_;
    Clock::time_point lastSweep_{};

    std::mutex mutex_;
    std::unordered_map<std::string, Working> working_;
};

// Set and cleared only while no server listens, so the listening thread
// never sees it change.
Gate* gate = nullptr;

}  // namespace

void openConnectionGate(const GateLimits& limits)
{
    delete gate;
    gate = new Gate(limits);
}

void closeConnectionGate()
{
    delete gate;
    gate = nullptr;
}

void gateRequestStarted(const std::string& address, int port)
{
    if (gate)
        gate->started(address, port);
}

void gateRequestFinished(const std::string& address, int port)
{
    if (gate)
        gate->finished(address, port);
}

// The C library's own accept(), as the program's: see connection_gate.h.
extern "C" int accept(int fd, sockaddr* addr, socklen_t* length)
{
    if (!gate)
        return accept4(fd, addr, length, 0);
    return gate->next(fd, addr, length);
}
