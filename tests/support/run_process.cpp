/*
 * Runs work in forked children for tests and hands back how it ended and what it wrote. Both
 * program runners meet in one helper that forks, points the standard streams at files, execs,
 * waits and reads the files back. The other path runs a callable in the fork without exec, and
 * asUser adds a pipe and a change of user to it.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

// create_directory answers false when the folder already exists, so a clashing name costs one of
// the hundred attempts; a real error throws at once.
TempDir::TempDir()
{
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("wobblix-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken away its own rights to the folder, and remove_all could not empty it
    // without them. The error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string readFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

ProcessResult runFrom(const std::vector<std::string>& argv, const fs::path& inputPath, unsigned limitSeconds)
{
    // Files rather than pipes: no deadlock however much either side writes.
    TempDir io;
    // The child leaves only through execv or _exit, so `io` is destroyed, and its folder removed,
    // in the parent alone.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        const int in = ::open(inputPath.c_str(), O_RDONLY);
        ::dup2(in, 0);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The alarm outlives exec: a program that hangs is ended by it.
        ::alarm(limitSeconds);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // Death by a signal, the alarm's included, leaves exitCode at -1; a failed execv shows as 127.
    // A limit of 0 sets no alarm.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = readFileBytes(io / "out");
    result.err = readFileBytes(io / "err");
    return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input)
{
    TempDir in;
    writeFileBytes(in / "in", input);
    return runFrom(argv, in / "in", 0);
}

ProcessResult runProcessFrom(const std::vector<std::string>& argv, const fs::path& inputPath, unsigned limitSeconds)
{
    return runFrom(argv, inputPath, limitSeconds);
}

int inChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by SIGKILL, signal 9, answers 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::pair<int, std::string> asUser(const std::function<int(std::string& said)>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, std::strerror(errno)};
    const int status = inChild([&] {
        ::close(pipeFds[0]);
        // The groups go first and the user id last: once the child is no longer root, the other
        // two calls would be refused.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            return 99;
        std::string said;
        const int code = body(said);
        if (::write(pipeFds[1], said.data(), said.size()) < 0)
            return 98;
        return code;
    });
    ::close(pipeFds[1]);
    std::string said;
    char chunk[256];
    // read answers 0 only when no write end is open, so the parent had to close its own copy
    // first.
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    return {status, said};
}
