#include "platform/desktop/score_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/xdg_dirs.h"

namespace {

constexpr size_t kReadLimit = 199;  // bytes beyond these are never used

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ScoreStore::ScoreStore(std::string path) : path_(std::move(path)) {}

std::string ScoreStore::defaultPath()
{
    const std::string base = xdgFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base + "/wobblix/Wobblix.dat";
}

bool ScoreStore::fail(const std::string& where, int error)
{
    error_ = where + ": " + std::strerror(error);
    return false;
}

bool ScoreStore::cannotRead(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return fail(path_, error);  // nothing there: the first save makes it
    // Something is there that the game cannot use. It may hold the scores of
    // earlier runs, so this run's defaults never go over it.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        refusal_ = path_ + " is not a regular file";
    else
        refusal_ = path_ + " cannot be read: " + std::strerror(error);
    error_ = refusal_;
    return false;
}

bool ScoreStore::openRead()
{
    mode_ = Mode::Closed;
    bytes_.clear();
    if (path_.empty()) {
        error_ = "no best-scores file";
        return false;
    }
    // O_NOFOLLOW: a link planted at the file's place is not followed
    // elsewhere. O_NONBLOCK: a pipe planted there cannot stall start-up.
    Fd fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return cannotRead(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return cannotRead(errno);
    // A folder or a device is no best-scores file: keep the defaults rather
    // than read it as an empty one.
    if (!S_ISREG(st.st_mode))
        return cannotRead(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    uint8_t chunk[kReadLimit];
    while (bytes_.size() < kReadLimit) {
        const ssize_t n = ::read(fd.get(), chunk, kReadLimit - bytes_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            bytes_.clear();
            return cannotRead(error);
        }
        if (n == 0)
            break;
        bytes_.insert(bytes_.end(), chunk, chunk + n);
    }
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
    bytes_.clear();
    if (path_.empty()) {
        error_ = "no best-scores file";
        return false;
    }
    // Everything that can go wrong waits for close, so the one result a host
    // looks at tells of every failure.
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
    const bool done = mode != Mode::Writing || commit();
    bytes_.clear();
    return done;
}

bool ScoreStore::commit()
{
    // Everything happens relative to the folder opened once here, so the
    // temporary file and the rename stay in the one folder even if a link on
    // the way is changed meanwhile.
    if (!refusal_.empty()) {
        error_ = refusal_;
        return false;
    }
    const std::string folder = folderOf(path_);
    const std::string name = nameOf(path_);
    if (name.empty())
        return fail(path_, EISDIR);
    if (const int error = makeFolders(folder, 0700))
        return fail(folder, error);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return fail(folder, errno);
    // Only a regular file is ever replaced; whatever else appeared at the
    // file's place since the load is left alone too.
    struct stat there {};
    if (::fstatat(dir.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode)) {
        error_ = path_ + " is not a regular file";
        return false;
    }

    const std::string_view bytes(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    const ReplaceResult result = replaceInFolder(dir.get(), name, bytes, faultHook_);
    if (result.error != 0)
        return fail(result.creatingTemp ? folder : path_, result.error);
    return true;
}
