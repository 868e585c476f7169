/*
 * Writes the new contents under a random temporary name in the target's folder, flushes them, then
 * renames the result over the target. The helpers retry calls interrupted by a signal and pass
 * failures on as errno values, which end up as text in the caller's error string. Once the folder
 * is open, the file steps work relative to its descriptor, so the temporary file and the target
 * stay in one folder.
 */
#include "platform/desktop/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the data, so the next round sends what is left.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int syncFd(int fd)
{
    while (::fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

bool fail(std::string& error, const std::string& where, int code)
{
    error = where + ": " + std::strerror(code);
    return false;
}

}  // namespace

int makeFolders(const std::string& folder, unsigned mode)
{
    if (folder.empty() || isFolder(folder))
        return 0;
    // Starts at 1 so that a leading slash gives no empty prefix: /a/b tries /a, then /a/b.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string prefix = folder.substr(0, at);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    // mkdir answers EEXIST for a plain file too, so the end result is checked once more.
    return isFolder(folder) ? 0 : ENOTDIR;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return fail(error, path, EISDIR);
    if (const int code = makeFolders(folder, 0700))
        return fail(error, folder, code);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(error, folder, errno);

    std::random_device seed;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temp = "." + name + ".tmp-" + std::to_string(seed());
        // O_EXCL refuses a name that is already taken, and the loop then draws another number.
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ::close(dir);
            return fail(error, folder, code);
        }
    }
    if (fd < 0) {
        ::close(dir);
        return fail(error, folder, EEXIST);
    }
    int code = 0;
    if (!writeAll(fd, bytes.data(), bytes.size()))
        code = errno;
    else
        code = syncFd(fd);
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    // The rename runs only after all bytes are written and flushed, so a partial file does not
    // take the target's name.
    if (code == 0 && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return fail(error, path, code);
    }
    // Flushes the folder's entry, so that the rename itself is on disk; the answer stays true
    // either way, as the new file is already in place.
    syncFd(dir);
    ::close(dir);
    return true;
}
