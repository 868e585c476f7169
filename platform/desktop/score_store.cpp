#include "platform/desktop/score_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

constexpr size_t kReadLimit = 199;  // bytes beyond these are never used

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ScoreStore::ScoreStore(std::string path) : path_(std::move(path)) {}

std::string ScoreStore::defaultPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/wobblix/Wobblix.dat";
}

bool ScoreStore::openRead()
{
    mode_ = Mode::Closed;
    if (path_.empty()) {
        error_ = "no best-scores file";
        return false;
    }
    // O_NOFOLLOW: a link planted at the file's place is not followed elsewhere.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error_ = path_ + ": " + std::strerror(errno);
        return false;
    }
    bytes_.clear();
    uint8_t chunk[256];
    while (bytes_.size() < kReadLimit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes_.insert(bytes_.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (bytes_.size() > kReadLimit)
        bytes_.resize(kReadLimit);
    readAt_ = 0;
    mode_ = Mode::Reading;
    return true;
}

int ScoreStore::readByte()
{
    if (mode_ != Mode::Reading || readAt_ >= bytes_.size())
        return -1;
    return bytes_[readAt_++];
}

bool ScoreStore::openWrite()
{
    mode_ = Mode::Closed;
    if (path_.empty()) {
        error_ = "no best-scores file";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(parentOf(path_), ec);
    if (ec) {
        error_ = parentOf(path_) + ": " + ec.message();
        return false;
    }
    bytes_.clear();
    mode_ = Mode::Writing;
    return true;
}

void ScoreStore::writeByte(uint8_t byte)
{
    if (mode_ == Mode::Writing)
        bytes_.push_back(byte);
}

bool ScoreStore::close()
{
    const Mode mode = std::exchange(mode_, Mode::Closed);
    if (mode != Mode::Writing)
        return true;

    const std::string folder = parentOf(path_);
    std::string temp = path_ + ".XXXXXX";
    // mkstemp makes the file exclusively, readable by the owner alone.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error_ = folder + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, bytes_.data(), bytes_.size()) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !written) {
        error_ = path_ + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    // rename replaces a link at the path itself, never what it points to.
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        error_ = path_ + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
