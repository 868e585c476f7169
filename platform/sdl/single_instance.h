// One running game per user. The running game listens on a socket in the
// user's private runtime folder; a second start connects, asks it to raise
// its window, and ends. A lock file makes the test-and-claim atomic, so two
// starts at the same moment never both become the running game, and a socket
// left behind by a crashed run (nobody listening) is taken over.
#pragma once

#include <string>

class SingleInstance {
public:
    enum class Outcome {
        Claimed,      // this process is the running game now
        Signalled,    // another one runs and was asked to show itself
        Unavailable,  // no usable folder or socket: run without the guard
    };

    // The exact bytes of the one request the socket accepts, and its answer.
    static constexpr char kRequest[] = "wobblix raise 1\n";
    static constexpr char kAnswer[] = "ok\n";

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome start(const std::string& folder);

    // Serves whatever connections are waiting, without blocking; true when
    // one of them asked for the window.
    bool takeRaiseRequest();

    // $XDG_RUNTIME_DIR when set and absolute, else a private folder of this
    // user under the system's temporary directory (made 0700 if missing and
    // refused unless it is ours alone). Empty when there is none.
    static std::string defaultFolder();

    const std::string& socketPath() const { return socketPath_; }

private:
    int listenFd_ = -1;
    std::string socketPath_;
};
