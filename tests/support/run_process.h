// Runs a program of the build for a test and collects what it said.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs argv[0] with the given arguments, feeding `input` on standard input.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});
// The same with standard input opened from `inputPath` (a folder, a pipe),
// and the program killed, answering -1, when it runs past `limitSeconds`.
ProcessResult runProcessFrom(const std::vector<std::string>& argv, const std::filesystem::path& inputPath,
                             unsigned limitSeconds);

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Runs `body` in a forked child and answers its exit code, or 128 + the
// signal that ended it.
int inChild(const std::function<int()>& body);

// Like inChild, but as root the child first becomes the unprivileged user
// 65534: root reads and writes past every permission. What the body puts in
// `said` comes back in the answer's second part; 99 is a child that could not
// change its user.
std::pair<int, std::string> asUser(const std::function<int(std::string& said)>& body);
