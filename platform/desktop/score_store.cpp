#include "platform/desktop/score_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kReadLimit = 199;  // bytes beyond these are never used
constexpr int kTempAttempts = 64;

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p, with every folder it makes private to the user as the XDG rules
// ask. Answers 0 or the errno of the step that failed.
int makeFolders(const std::string& folder)
{
    if (isFolder(folder))
        return 0;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string prefix = folder.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return isFolder(folder) ? 0 : ENOTDIR;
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

int syncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

constexpr char kTempMark[] = ".tmp-";
constexpr size_t kTempSuffix = 8;
constexpr time_t kStaleSeconds = 60;

std::string tempName(const std::string& name)
{
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (size_t i = 0; i < kTempSuffix; ++i) {
        suffix += kChars[mix % 36];
        mix /= 36;
    }
    // Hidden, and never the name a load looks for.
    return "." + name + kTempMark + suffix;
}

bool isTempName(const char* entry, const std::string& name)
{
    const std::string prefix = "." + name + kTempMark;
    const size_t length = std::strlen(entry);
    if (length != prefix.size() + kTempSuffix || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
        return false;
    for (const char* c = entry + prefix.size(); *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

// A save killed before its rename leaves its temporary file behind. Removes
// ours that are old enough that no save can still be writing them; a save
// of another game running at this moment keeps its own.
void removeStaleTemps(int dir, const std::string& name)
{
    const int copy = ::dup(dir);
    if (copy < 0)
        return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTempName(entry->d_name, name))
            continue;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtim.tv_sec < now.tv_sec - kStaleSeconds)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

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
    // Closes now and answers 0 or the errno of the close. A close interrupted
    // by a signal has still released the descriptor, so it is not retried.
    int close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
    }

private:
    int fd_;
};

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
        if (!home || home[0] != '/') {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/wobblix/Wobblix.dat";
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
    if (const int error = makeFolders(folder))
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
    removeStaleTemps(dir.get(), name);

    std::string temp;
    int fdValue = -1;
    if (const int error = fault(Step::CreateTemp))
        return fail(folder, error);
    for (int attempt = 0; attempt < kTempAttempts && fdValue < 0; ++attempt) {
        temp = tempName(name);
        // O_EXCL with O_NOFOLLOW: a new file of our own, never an existing
        // one or a link; mode 0600 keeps it private.
        fdValue = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fdValue < 0 && errno != EEXIST)
            return fail(folder, errno);
    }
    if (fdValue < 0)
        return fail(folder, EEXIST);
    Fd file(fdValue);

    auto abandon = [&](int error) {
        file.close();
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return fail(path_, error);
    };
    if (int error = fault(Step::Write); error || !writeAll(file.get(), bytes_.data(), bytes_.size()))
        return abandon(error ? error : errno);
    if (int error = fault(Step::Flush); error || (error = syncFile(file.get())))
        return abandon(error);
    if (const int error = file.close())
        return abandon(error);
    // renameat replaces whatever has the file's name without following it,
    // should a link have slipped in since the test above.
    if (int error = fault(Step::Rename);
        error || ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0)
        return abandon(error ? error : errno);
    // The new name is only durable once the folder is flushed too. If that
    // fails the new file is already in place, so the save still counts.
    syncFile(dir.get());
    return true;
}
