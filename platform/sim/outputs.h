// What the sim writes to files: dumps, pictures of the window and the back
// buffer, the raw buffer, and the exported catalogue.
#pragma once

#include <cstdio>
#include <string>

#include "platform/desktop/script.h"

// A file written whole or not at all: the bytes go to PATH.partial, which is
// renamed over PATH once everything is written.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, std::string& error);
    std::FILE* stream() const { return file_; }
    // Closes the stream and puts the file in place.
    bool commit(std::string& error);
    void abandon();

private:
    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};

bool writeWholeFile(const std::string& path, const void* bytes, size_t size, std::string& error);

// Runs `dump`, `shot`, `buffer`, `raw` or `gif`.
void runInspection(const Command& command);

// --export-assets: the exit status.
int exportAssets(const std::string& folder);
