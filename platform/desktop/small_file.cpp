/*
 * Opens a path, checks on the open descriptor that it is a regular file, and reads it in chunks up
 * to a bound; as fstat asks the descriptor and not the path, the answer holds for the very file
 * that is read.
 */
#include "platform/desktop/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int openRegularFile(const std::string& path, int& fd)
{
    // O_NONBLOCK: opening a pipe with no writer does not wait for one.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

int readSmallFile(const std::string& path, size_t limit, std::string& text)
{
    text.clear();
    int fd = -1;
    int error = openRegularFile(path, fd);
    if (error)
        return error;
    // The loop goes on at exactly `limit` bytes to see whether one more follows. With a limit of
    // 10, a 25-byte file comes in one chunk and is cut to 11.
    while (!error && text.size() <= limit) {
        char chunk[16384];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (error)
        text.clear();
    else if (text.size() > limit + 1)
        text.resize(limit + 1);
    return error;
}
