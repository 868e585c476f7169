#include "platform/sdl/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kRequestSize = sizeof SingleInstance::kRequest - 1;
constexpr int kAnswerWaitMs = 2000;
constexpr int kRequestWaitMs = 20;

bool fillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Releases the lock when the claim is decided, whichever way.
class FolderLock {
public:
    explicit FolderLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to `size` bytes, up to and including a newline, waiting at most
// `waitMs` for each piece.
size_t readLine(int fd, char* out, size_t size, int waitMs)
{
    size_t got = 0;
    while (got < size && (got == 0 || out[got - 1] != '\n')) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

}  // namespace

SingleInstance::~SingleInstance()
{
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
    FolderLock lock(folder + "/wobblix.lock");
    if (!lock.held())
        return Outcome::Unavailable;

    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return Outcome::Unavailable;
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // Whether or not it answers in time, a game is running there.
        if (writeAll(client, kRequest, kRequestSize)) {
            char answer[sizeof kAnswer] = {};
            readLine(client, answer, sizeof kAnswer - 1, kAnswerWaitMs);
        }
        ::close(client);
        return Outcome::Signalled;
    }
    const int connectError = errno;
    ::close(client);
    if (connectError != ECONNREFUSED && connectError != ENOENT)
        return Outcome::Unavailable;

    // Nobody listens: whatever lies at the path is left from a crashed run.
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) || ::unlink(path.c_str()) != 0)
            return Outcome::Unavailable;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0)
        return Outcome::Unavailable;
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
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
    bool raise = false;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        ucred peer{};
        socklen_t peerSize = sizeof peer;
        const bool sameUser =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.uid == ::getuid();
        if (sameUser) {
            char request[kRequestSize] = {};
            const size_t got = readLine(fd, request, kRequestSize, kRequestWaitMs);
            char extra;
            const bool more = ::recv(fd, &extra, 1, MSG_DONTWAIT | MSG_PEEK) > 0;
            if (got == kRequestSize && !more && std::memcmp(request, kRequest, kRequestSize) == 0) {
                writeAll(fd, kAnswer, sizeof kAnswer - 1);
                raise = true;
            }
        }
        ::close(fd);
    }
    return raise;
}
