// Reading a file that ought to be small: a settings file, a replay to post.
#pragma once

#include <cstddef>
#include <string>

// Opens a regular file to read; a pipe or device in the file's place cannot
// stall the opener. Answers 0 with the descriptor in `fd`, or the errno of the
// failure: EISDIR for a folder, EINVAL for anything else that is no regular
// file.
int openRegularFile(const std::string& path, int& fd);

// Reads a regular file whole, but never more than `limit` + 1 bytes, so the
// caller can tell one that is too large. A pipe or device in the file's place
// cannot stall the reader. Answers 0, or the errno of the failure: EISDIR for
// a folder, EINVAL for anything else that is no regular file.
int readSmallFile(const std::string& path, size_t limit, std::string& text);
