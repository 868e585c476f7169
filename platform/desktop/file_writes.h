// The pieces every writer of a file is built from: the whole of a buffer
// written however the kernel splits it, a flush to the disk, folders made
// on the way, and a file replaced through a private temporary one beside it
// so that a crash, a kill or a full disk at any moment leaves either the old
// file or the new one, whole. Each writer keeps its own rules on top: which
// paths it follows, what it refuses, what it does when a write fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// "." for a bare name, "/" for a name at the root.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// False with errno set when a write fails; a signal is no failure.
bool writeAll(int fd, const void* data, size_t size);
// The same at offset `at` (not negative) by pwrite, leaving the
// descriptor's own offset alone.
bool writeAllAt(int fd, const void* data, size_t size, off_t at);
// fsync until it is not interrupted: 0 or the errno.
int syncFd(int fd);

// mkdir -p; folders it makes get `mode`. 0, or the errno that stopped it.
int makeFolders(const std::string& folder, unsigned mode);

// The temporary files of a replacement: hidden, never the name a reader
// looks for, and recognisable again so that leftovers can be cleared.
std::string temporaryName(const std::string& name);
bool isTemporaryName(const char* entry, const std::string& name);

// The steps of a replacement, for tests that make one of them fail or stop
// the process there. A hook answers 0 to go on, or an errno value that the
// step then fails with.
enum class ReplaceStep { CreateTemp, Write, Flush, Rename };
using ReplaceFaults = std::function<int(ReplaceStep)>;

struct ReplaceResult {
    int error = 0;              // 0 when the new file is in place
    bool creatingTemp = false;  // the failure was the folder's, not the file's
};

// In the folder open as `dir`: a new file of our own (O_EXCL, O_NOFOLLOW)
// gets `bytes`, is flushed and renamed to `name`, then the folder is
// flushed. renameat replaces whatever has that name without following it.
// The new file has the mode of the regular file it replaces (the player may
// have opened it to others), else 0600. Temporary files of `name` that a
// killed save left, ours and a minute old, go first. On failure the temporary file is gone and the old file untouched.
ReplaceResult replaceInFolder(int dir, const std::string& name, std::string_view bytes,
                              const ReplaceFaults& faults = {});

// The same for a path: makes the file's folder first if need be (private to
// the user). A link at the file's place is replaced, never followed. On
// failure answers false with `error` naming the path and the reason.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
