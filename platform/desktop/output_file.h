// Writing a file at a path the way a user expects of "write it to PATH":
//
// - nothing there: a new file, which appears whole or not at all;
// - a regular file: replaced whole, in one rename, keeping its permissions;
//   a reader sees the old file or the new one, never half of it;
// - a symbolic link: followed, and its target written by these same rules,
//   in the target's own folder (a link to nothing creates its target);
// - anything else (a device such as /dev/null, a FIFO, a terminal, standard
//   output by /dev/stdout): written in place, as a shell redirection would;
// - a folder: refused.
//
// Shared by every program that writes a picture or a file of its own:
// wobblix-sim, the asset compiler and the art tools.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with the reason ("Permission denied") when the path cannot be
    // written at all.
    bool open(const std::string& path, std::string& why);
    std::FILE* stream() const { return file_; }
    // Flushes and closes the stream, and puts a new file in place. False with
    // the reason when any write failed; a new file is then not put in place.
    bool commit(std::string& why);
    // Closes the stream and leaves no new file behind.
    void abandon();

private:
    std::FILE* file_ = nullptr;
    std::string temp_;    // the new file while it is written, empty in place
    std::string target_;  // the name it takes
};

// The whole of `bytes` as the file at `path`.
bool writeWholeFile(const std::string& path, const void* bytes, size_t size, std::string& why);
