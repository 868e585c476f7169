/*
 * Writes whole buffers to descriptors and replaces a file by way of a temporary one in the same
 * folder. The path version splits its argument into folder and name, makes the folder and opens
 * it; from then on the work is relative to that descriptor, so renaming the folder meanwhile does
 * not redirect it. The replacement clears old leftovers, creates a fresh temporary file, then sets
 * its mode, writes, flushes, closes and renames it, in that order. Failures travel as errno values
 * and become words only at the path level.
 */
#include "platform/desktop/file_writes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr int kTempAttempts = 64;
constexpr char kTempMark[] = ".tmp-";
// isTemporaryName checks for exactly this length, so after a change leftovers with the old length
// are no longer recognised.
constexpr size_t kTempSuffix = 8;
constexpr time_t kStaleSeconds = 60;

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A negative `at` writes at the descriptor's offset.
bool writeLoop(int fd, const char* data, size_t size, off_t at)
{
    // The kernel may take less than asked: if 300 of 1000 bytes go out, the next turn sends the
    // other 700. An empty buffer makes no call and succeeds.
    while (size > 0) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        if (at >= 0)
            at += n;
    }
    return true;
}

// A close interrupted by a signal has still released the descriptor, so it
// is not retried.
int closeFd(int fd)
{
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// A save killed before its rename leaves its temporary file behind. Only
// ours that are old enough that no save can still be writing them go; a
// save of another game running at this moment keeps its own.
void removeStaleTemporaries(int dir, const std::string& name)
{
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // the caller's stays open. A failure here only skips the tidying.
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
        if (!isTemporaryName(entry->d_name, name))
            continue;
        // The age must exceed kStaleSeconds in whole seconds: a file written 60 seconds ago stays,
        // one of 61 goes. A link is judged as itself, not by its target.
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtim.tv_sec < now.tv_sec - kStaleSeconds)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const void* data, size_t size)
{
    return writeLoop(fd, static_cast<const char*>(data), size, -1);
}

bool writeAllAt(int fd, const void* data, size_t size, off_t at)
{
    return writeLoop(fd, static_cast<const char*>(data), size, at);
}

int syncFd(int fd)
{
    while (::fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int makeFolders(const std::string& folder, unsigned mode)
{
    if (folder.empty() || isFolder(folder))
        return 0;
    // Makes each prefix that ends before a slash or at the end: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 passes over a leading slash, which would give an empty prefix.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string prefix = folder.substr(0, at);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    // EEXIST is also the answer when a plain file has the name, so the last word is whether a
    // folder is really there.
    return isFolder(folder) ? 0 : ENOTDIR;
}

std::string temporaryName(const std::string& name)
{
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The counter alters the mix even when two calls read the same clock value. Uniqueness does
    // not rest on this: O_EXCL at the open decides, and a clash draws another name.
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (size_t i = 0; i < kTempSuffix; ++i) {
        suffix += kChars[mix % 36];
        mix /= 36;
    }
    return "." + name + kTempMark + suffix;
}

bool isTemporaryName(const char* entry, const std::string& name)
{
    const std::string prefix = "." + name + kTempMark;
    const size_t length = std::strlen(entry);
    // The length goes first, so that the comparison never reads past the end of a short entry.
    if (length != prefix.size() + kTempSuffix || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
        return false;
    for (const char* c = entry + prefix.size(); *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

ReplaceResult replaceInFolder(int dir, const std::string& name, std::string_view bytes, const ReplaceFaults& faults)
{
    auto fault = [&](ReplaceStep step) { return faults ? faults(step) : 0; };
    removeStaleTemporaries(dir, name);
    if (const int error = fault(ReplaceStep::CreateTemp))
        return {error, true};
    mode_t mode = 0600;
    if (struct stat old {}; ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;
    std::string temp;
    int fd = -1;
    // Only a name already taken is worth another try; any other error would meet the next name as
    // well.
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = temporaryName(name);
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return {errno, true};
    }
    if (fd < 0)
        return {EEXIST, true};

    // The error is passed by value, so errno is read before close and unlinkat can overwrite it.
    auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(dir, temp.c_str(), 0);
        return ReplaceResult{error, false};
    };
    // Set after the open, which the umask would take from.
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (int error = fault(ReplaceStep::Write); error || !writeAll(fd, bytes.data(), bytes.size()))
        return abandon(error ? error : errno);
    if (int error = fault(ReplaceStep::Flush); error || (error = syncFd(fd)))
        return abandon(error);
    // fd becomes -1 before the result is known, so abandon cannot close the same number twice.
    if (const int error = closeFd(std::exchange(fd, -1)))
        return abandon(error);
    if (int error = fault(ReplaceStep::Rename); error || ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
        return abandon(error ? error : errno);
    // The new name is only durable once the folder is flushed too. If that
    // fails the new file is already in place, so the replacement still counts.
    syncFd(dir);
    return {};
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    auto fail = [&](const std::string& where, int code) {
        error = where + ": " + std::strerror(code);
        return false;
    };
    // A path ending in a slash, such as "a/b/", leaves no name to write.
    if (name.empty())
        return fail(path, EISDIR);
    if (const int code = makeFolders(folder, 0700))
        return fail(folder, code);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(folder, errno);
    const ReplaceResult result = replaceInFolder(dir, name, bytes);
    ::close(dir);
    if (result.error != 0)
        return fail(result.creatingTemp ? folder : path, result.error);
    return true;
}
