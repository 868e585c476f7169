/*
 * Writes a file by filling a temporary one beside the target and renaming it over the target; a
 * device, pipe or standard stream is written directly instead. open picks the route and sets temp_
 * only for the rename route. The caller then writes through stream(), and commit must follow for
 * the rename to happen. Every other ending, the destructor included, goes through abandon, which
 * removes the temporary file.
 */
#include "platform/desktop/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/desktop/file_writes.h"

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows

// Follows links from `path` to the name the last one points at, which need
// not exist yet. 0, or the errno that stopped it.
int finalName(std::string path, std::string& out)
{
    // The first pass looks at the path itself, so 41 passes allow 40 links; links that form a
    // circle use up the passes and give ELOOP.
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            out = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = path;
            return 0;
        }
        // Some file systems, /proc among them, report a link's size as 0, so PATH_MAX stands in.
        // readlink adds no terminator; n alone gives the length.
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        std::string next(target.data(), static_cast<size_t>(n));
        path = !next.empty() && next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    return ELOOP;
}

// A file already open as standard output or error: written through that
// descriptor, at its place, in its mode, after what went there before.
int sameAsStandardStream(const struct stat& st)
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (::fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino)
            return fd;
    }
    return -1;
}

mode_t newFileMode()
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& why)
{
    abandon();
    int fd = -1;
    int error = 0;
    mode_t mode = 0;
    bool replace = false;
    bool keepOwner = false;
    struct stat st {};
    if (path.empty()) {
        error = ENOENT;
    } else if (::stat(path.c_str(), &st) == 0) {
        const int standard = sameAsStandardStream(st);
        if (standard >= 0) {
            // The duplicate shares the stream's offset, so output carries on from there, and
            // closing it later leaves the standard stream open.
            fd = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
            error = fd < 0 ? errno : 0;
        } else if (S_ISDIR(st.st_mode)) {
            error = EISDIR;
        } else if (S_ISREG(st.st_mode)) {
            replace = true;
            keepOwner = true;
            mode = st.st_mode & 0777;
        } else {
            fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            error = fd < 0 ? errno : 0;
        }
    } else if (errno == ENOENT) {
        replace = true;
        mode = newFileMode();
    } else {
        error = errno;
    }

    if (replace) {
        error = finalName(path, target_);
        if (error == 0) {
            std::string name = folderOf(target_) + "/" + nameOf(target_) + ".partial.XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0) {
                error = errno;
            } else {
                temp_ = name;
                // mkostemp creates the file as 0600, so the wanted mode is set here, before the
                // rename shows it under the target's name.
                if (::fchmod(fd, mode) != 0)
                    error = errno;
                // Only the owner or root may hand it over; anyone else
                // makes a file of their own, as they would by copying.
                if (keepOwner && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
                }
            }
        }
    }
    if (error == 0) {
        file_ = ::fdopen(fd, "wb");
        if (!file_)
            error = errno;
    }
    if (error != 0) {
        if (fd >= 0 && !file_)
            ::close(fd);
        why = std::strerror(error);
        abandon();
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& why)
{
    if (!file_) {
        why = std::strerror(EBADF);
        return false;
    }
    int error = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        error = errno ? errno : EIO;
    if (std::fclose(file_) != 0 && error == 0)
        error = errno;
    file_ = nullptr;
    // Renaming waits for the flush and the close, since a full disk may show only there; after any
    // error the old file stays as it was.
    if (error == 0 && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        why = std::strerror(error);
        abandon();
        return false;
    }
    temp_.clear();
    return true;
}

// Can be called again at any point, as both members are reset. Bytes already sent to a device or
// standard stream stay written.
void OutputFile::abandon()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool writeWholeFile(const std::string& path, const void* bytes, size_t size, std::string& why)
{
    OutputFile out;
    if (!out.open(path, why))
        return false;
    // With a size of 0 nothing is read from bytes. An early return leaves the clean-up to the
    // destructor.
    if (size > 0 && std::fwrite(bytes, 1, size, out.stream()) != size) {
        why = std::strerror(errno ? errno : EIO);
        return false;
    }
    return out.commit(why);
}
