/*
 * Plays each replay in a forked child of this program and turns its output and exit status into a
 * result. `verify` takes one of a limited number of places, waiting for it a bounded time, and
 * `runChild` does the rest: pipes, fork, limits, one loop that feeds and reads the child, then
 * reaping. Only `running_` is shared between calls, under the mutex; the child runs with the mutex
 * released.
 */
#include "platform/board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// More than any verdict can hold: a child that writes more is broken.
constexpr size_t kMaxVerdictBytes = 64 * 1024;

void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// Closes its descriptor when it goes.
struct Fd {
    // -1 stands for no descriptor, so `reset` can be called again without closing a number twice;
    // the exchange loop below also uses it to see which ends are still open.
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

}  // namespace

std::string selfProgram()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // `readlink` writes no terminating zero, so the length it answers marks the end of the path.
    if (length <= 0)
        return "wobblix-board";
    return std::string(path, static_cast<size_t>(length));
}

bool Verifier::verify(std::string_view replay, CheckedReplay& out, std::string& why, bool& busy)
{
    busy = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A post that gives up here has not been counted in `running_`, so it leaves without
        // lowering it. This is the one place that sets `busy`.
        if (!freed_.wait_for(lock, limits_.queueWait, [this] { return running_ < limits_.atOnce; })) {
            busy = true;
            why = "every verifier is busy";
            return false;
        }
        ++running_;
    }
    const bool done = runChild(replay, out, why);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }
    freed_.notify_one();
    return done;
}

bool Verifier::runChild(std::string_view replay, CheckedReplay& out, std::string& why)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these ends out of programs started by other threads, where a stray write
    // end would hold back the end of file. The copies `dup2` makes do not carry the flag, so the
    // child's standard streams survive its exec.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    Fd writeEnd, childIn;
    childIn.fd = toChild[0];
    writeEnd.fd = toChild[1];
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    Fd readEnd, childOut;
    readEnd.fd = fromChild[0];
    childOut.fd = fromChild[1];
    Fd devNull;
    devNull.fd = open("/dev/null", O_WRONLY | O_CLOEXEC);

    const char* argv[] = {program_.c_str(), kVerifierChildMode, nullptr};
    // The child starts with an empty environment, so it inherits no settings or secrets from the
    // server's.
    const char* envp[] = {nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start a verifier: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec: other threads may
        // hold locks in this copy of the process.
        dup2(childIn.fd, 0);
        dup2(childOut.fd, 1);
        dup2(devNull.fd >= 0 ? devNull.fd : childOut.fd, 2);
        close_range(3, ~0U, 0);
        // The signal mask outlives exec, so signals blocked in the calling thread would otherwise
        // stay blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The soft and the hard limit are equal, so an overrun may end in SIGXCPU or SIGKILL; the
        // status check below takes both.
        setLimit(RLIMIT_CPU, static_cast<rlim_t>(limits_.cpuSeconds));
        setLimit(RLIMIT_AS, limits_.memoryBytes);
        setLimit(RLIMIT_CORE, 0);
        setLimit(RLIMIT_FSIZE, 0);
        // Below the server's own threads, so answers to readers come first.
        setpriority(PRIO_PROCESS, 0, 10);
        execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        // Reached only when exec failed. `_exit` skips the exit handlers and stream buffers copied
        // from the parent, and the nonzero status becomes a failed verdict.
        _exit(127);
    }
    // While the parent held its own copy of the child's output end, reading would not reach end of
    // file after the child's exit.
    childIn.reset();
    childOut.reset();
    // With blocking ends, a child that stops reading could hold the parent in `write` past the
    // deadline.
    fcntl(writeEnd.fd, F_SETFL, O_NONBLOCK);
    fcntl(readEnd.fd, F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + limits_.deadline;
    size_t written = 0;
    if (replay.empty())
        writeEnd.reset();
    std::string answer;
    bool overran = false;
    bool tooMuch = false;
    while (readEnd.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left counts as none. The check also keeps negative timeouts from
        // `poll`, which would wait without limit.
        if (left.count() <= 0) {
            overran = true;
            break;
        }
        pollfd fds[2] = {{.fd = readEnd.fd, .events = POLLIN, .revents = 0},
                         {.fd = writeEnd.fd, .events = POLLOUT, .revents = 0}};
        const int ready = poll(fds, writeEnd.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        if (writeEnd.fd >= 0 && fds[1].revents) {
            const ssize_t n = write(writeEnd.fd, replay.data() + written, replay.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // Closing the pipe is what tells the child the replay is complete, since it reads to
            // end of input.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == replay.size())
                writeEnd.reset();
        }
        if (fds[0].revents) {
            char buffer[4096];
            const ssize_t n = read(readEnd.fd, buffer, sizeof buffer);
            if (n > 0) {
                answer.append(buffer, static_cast<size_t>(n));
                if (answer.size() > kMaxVerdictBytes) {
                    tooMuch = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                readEnd.reset();
            }
        }
    }
    if (overran || tooMuch)
        kill(pid, SIGKILL);
    int status = 0;
    // Waiting also follows the kill, so a child cut off early does not stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (overran) {
        why = "the replay took too long to play";
        return false;
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        why = signal == SIGXCPU || signal == SIGKILL ? "the replay took too long to play"
                                                     : std::string("the replay could not be played (") +
                                                           strsignal(signal) + ")";
        return false;
    }
    // The answer is decoded only after a clean exit, so output cut short by a crash is not taken
    // for a verdict.
    if (tooMuch || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decodeCheck(answer, out)) {
        why = "the replay could not be played";
        return false;
    }
    return true;
}
