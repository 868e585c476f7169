/*
 * Settles at start-up whether this process becomes the running game or passes its wish on to one
 * that already listens on a Unix stream socket. start() takes the lock file, tries to connect, and
 * then either lets ask() exchange request and answer or clears the path and binds a socket of its
 * own. The process that claimed the socket calls takeRaiseRequest() regularly, which accepts
 * connections into the slots of open_ and lets serve() read each one piece by piece. Sockets are
 * non-blocking, and waiting happens only on the starting side, under one deadline.
 */
#include "platform/sdl/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// sizeof counts the closing zero, which is not sent: the request is 16 bytes and the answer 3.
constexpr size_t kRequestSize = sizeof SingleInstance::kRequest - 1;
constexpr size_t kAnswerSize = sizeof SingleInstance::kAnswer - 1;
constexpr int kRetryMs = 5;

int64_t nowMs()
{
    using namespace std::chrono;
    // A steady clock keeps the deadlines right when the system's time of day is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool fillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must fit with its closing zero, so one exactly as long as sun_path is refused too.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until `fd` is ready for `events` or the deadline has passed.
bool waitFor(int fd, short events, int64_t deadlineMs)
{
    for (;;) {
        // Worked out anew on each pass, so a wait cut short by a signal does not start over with
        // the full time.
        const int64_t left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // poll() also reports errors and hang-ups this way; the caller learns of those from its
        // next send or recv.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Held while a start decides whether it is the running game, released as
// soon as it knows another one listens. Taking it gives up at the deadline:
// a start stopped while holding it must not stop every later one.
class FolderLock {
public:
    // O_NOFOLLOW refuses a symbolic link at this path. When the open fails, fd_ is -1 and the loop
    // is skipped, so held() and timedOut() are both false and start() answers Unavailable.
    FolderLock(const std::string& path, int64_t deadlineMs)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Kept because later calls may overwrite errno.
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK || nowMs() >= deadlineMs) {
                timedOut_ = error == EWOULDBLOCK;
                release();
                break;
            }
            ::poll(nullptr, 0, kRetryMs);
        }
    }
    ~FolderLock() { release(); }
    bool held() const { return fd_ >= 0; }
    bool timedOut() const { return timedOut_; }
    void release()
    {
        // Closing the descriptor gives up the lock. The file itself stays on disk: if it were
        // removed, two starts could each lock a different file of the same name.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool timedOut_ = false;
};

// Returns a connected, non-blocking socket that the caller must close, or -1 with the reason in
// `error`, which start() uses to tell a busy listener from none.
int connectTo(const sockaddr_un& address, int* error)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    *error = errno;
    ::close(fd);
    return -1;
}

// Sends the request on a connected socket and waits for the answer.
SingleInstance::Outcome ask(int fd, int64_t deadlineMs)
{
    using Outcome = SingleInstance::Outcome;
    size_t sent = 0;
    while (sent < kRequestSize) {
        // MSG_NOSIGNAL turns a listener that has gone away into an error here; otherwise SIGPIPE
        // would end the process.
        const ssize_t n = ::send(fd, SingleInstance::kRequest + sent, kRequestSize - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (!(n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadlineMs)))
            return Outcome::NotAnswering;
    }
    char answer[kAnswerSize];
    size_t got = 0;
    while (got < kAnswerSize) {
        if (!waitFor(fd, POLLIN, deadlineMs))
            return Outcome::NotAnswering;
        // The answer may come in pieces, so "o" leaves two bytes to ask for. Zero bytes means the
        // other side closed early, and that counts as not answering.
        const ssize_t n = ::recv(fd, answer + got, kAnswerSize - got, MSG_DONTWAIT);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (!(n < 0 && (errno == EINTR || errno == EAGAIN)))
            return Outcome::NotAnswering;
    }
    return std::memcmp(answer, SingleInstance::kAnswer, kAnswerSize) == 0 ? Outcome::Signalled
                                                                           : Outcome::NotAnswering;
}

}  // namespace

SingleInstance::~SingleInstance()
{
    for (Connection& c : open_)
        drop(c);
    // Only a start that returned Claimed set listenFd_, so a process that merely signalled another
    // never removes that one's socket file.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
}

std::string SingleInstance::defaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        return {};
    const std::string folder = (temp / ("wobblix-" + std::to_string(::getuid()))).string();
    ::mkdir(folder.c_str(), 0700);
    struct stat info{};
    // lstat does not follow links, so a symbolic link fails the directory test. The mask refuses
    // rights for group or others: 0700 passes, 0750 does not.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

SingleInstance::Outcome SingleInstance::start(const std::string& folder)
{
    if (folder.empty())
        return Outcome::Unavailable;
    const std::string path = folder + "/wobblix.socket";
    sockaddr_un address;
    if (!fillAddress(address, path))
        return Outcome::Unavailable;
    // One deadline covers the lock, the connection retries and the answer, so the waits do not add
    // up.
    const int64_t deadline = nowMs() + kStartWaitMs;
    FolderLock lock(folder + "/wobblix.lock", deadline);
    if (!lock.held())
        return lock.timedOut() ? Outcome::NotAnswering : Outcome::Unavailable;

    int connectError = 0;
    int client = connectTo(address, &connectError);
    if (client < 0 && connectError == EAGAIN) {
        // A game listens, but its backlog is full: it is busy or stopped.
        lock.release();
        while (client < 0 && connectError == EAGAIN && nowMs() < deadline) {
            ::poll(nullptr, 0, kRetryMs);
            // A full backlog fails with EAGAIN at once on a non-blocking socket, so the attempt is
            // repeated every few milliseconds.
            client = connectTo(address, &connectError);
        }
        // The lock is gone by now, so this start may no longer claim the socket, even if the last
        // attempt found nobody listening.
        if (client < 0)
            return Outcome::NotAnswering;
    }
    if (client >= 0) {
        lock.release();
        const Outcome outcome = ask(client, deadline);
        ::close(client);
        return outcome;
    }
    // Only these two errors show that nobody listens: a file without a listener, or no file at
    // all. After anything else the path is left alone.
    if (connectError != ECONNREFUSED && connectError != ENOENT)
        return Outcome::Unavailable;

    // Nobody listens: whatever lies at the path is left from a crashed run.
    struct stat info{};
    // bind() fails on an existing path, so the leftover has to go first. A symbolic link is itself
    // removed, not its target.
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) || ::unlink(path.c_str()) != 0)
            return Outcome::Unavailable;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0)
        return Outcome::Unavailable;
    // The mask makes the socket file private from the moment bind() creates it. It applies to the
    // whole process, so it is put back at once.
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    // The lock is still held here. Between bind() and listen() a connection is refused, and
    // without the lock another start would take this socket for a leftover and unlink it.
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(server, 4) != 0) {
        if (bound)
            ::unlink(path.c_str());
        ::close(server);
        return Outcome::Unavailable;
    }
    listenFd_ = server;
    socketPath_ = path;
    return Outcome::Claimed;
}

bool SingleInstance::takeRaiseRequest()
{
    if (listenFd_ < 0)
        return false;
    const int64_t now = nowMs();
    // New connections while there is room; the rest wait in the backlog,
    // where a second start gives up on its own.
    for (int tries = 0; tries < kMaxOpen; ++tries) {
        Connection* room = nullptr;
        for (Connection& c : open_)
            if (c.fd < 0 && !room)
                room = &c;
        if (!room)
            break;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // These concern one attempt only, and it still counts as a try, which bounds the loop.
            // Other errors, such as EAGAIN for an empty backlog, end the accepting.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        ucred peer{};
        socklen_t peerSize = sizeof peer;
        // The kernel reports who connected; a process of another user is turned away before it
        // takes up a slot.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        room->fd = fd;
        room->openedMs = now;
        room->got = 0;
    }
    bool raise = false;
    for (Connection& c : open_) {
        if (c.fd < 0)
            continue;
        // serve() may have closed the connection itself, hence the second look at fd. Several
        // requests in one call still yield a single true.
        if (serve(c))
            raise = true;
        else if (c.fd >= 0 && now - c.openedMs > kRequestWaitMs)
            drop(c);
    }
    return raise;
}

// Takes what has arrived; true once a whole request came, which is then
// answered. Anything else that cannot become the request closes the
// connection.
bool SingleInstance::serve(Connection& c)
{
    for (;;) {
        // The loop comes back here with at most 15 bytes held, so the size asked for is never
        // zero, which would make recv() return 0 like a closed connection.
        const ssize_t n = ::recv(c.fd, c.bytes + c.got, sizeof c.bytes - c.got, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (n <= 0) {
            drop(c);
            return false;
        }
        c.got += static_cast<size_t>(n);
        // What has come so far must be a beginning of the request. "wobb" passes and waits for the
        // rest in a later call, while "wobx" or a 17th byte closes the connection.
        if (c.got > kRequestSize || std::memcmp(c.bytes, kRequest, c.got) != 0) {
            drop(c);
            return false;
        }
        if (c.got == kRequestSize) {
            // The buffer had room for one byte more, so nothing follows it.
            ::send(c.fd, kAnswer, kAnswerSize, MSG_NOSIGNAL | MSG_DONTWAIT);
            drop(c);
            return true;
        }
    }
}

// Frees the slot for the next accept; on a slot already free it closes nothing.
void SingleInstance::drop(Connection& c)
{
    if (c.fd >= 0)
        ::close(c.fd);
    c.fd = -1;
    c.got = 0;
}
