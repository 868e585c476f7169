// One running game per user. The running game listens on a socket in the
// user's private runtime folder; a second start connects, asks it to raise
// its window, and ends. A lock file makes the test-and-claim atomic, so two
// starts at the same moment never both become the running game, and a socket
// left behind by a crashed run (nobody listening) is taken over.
//
// Neither side ever waits on the other for long: the running game looks at
// its socket between ticks without blocking, and a second start gives up
// after about two seconds in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SingleInstance {
public:
    enum class Outcome {
        Claimed,       // this process is the running game now
        Signalled,     // another one runs and was asked to show itself
        NotAnswering,  // another one seems to run but did not answer in time
        Unavailable,   // no usable folder or socket: run without the guard
    };

    // The exact bytes of the one request the socket accepts, and its answer.
    static constexpr char kRequest[] = "wobblix raise 1\n";
    static constexpr char kAnswer[] = "ok\n";

    // How long a second start waits, for the lock and the answer together.
    static constexpr int kStartWaitMs = 2000;
    // The running game keeps this many connections at once, each for this
    // long at most: room for a second start, none for a client to hold up
    // the game.
    static constexpr int kMaxOpen = 4;
    static constexpr int kRequestWaitMs = 500;

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome start(const std::string& folder);

    // Called between ticks: takes what has arrived on the socket and answers
    // a whole request, never waiting for anything; true when a request asked
    // for the window.
    bool takeRaiseRequest();

    // $XDG_RUNTIME_DIR when set and absolute, else a private folder of this
    // user under the system's temporary directory (made 0700 if missing and
    // refused unless it is ours alone). Empty when there is none.
    static std::string defaultFolder();

    const std::string& socketPath() const { return socketPath_; }

private:
    struct Connection {
        int fd = -1;
        int64_t openedMs = 0;
        size_t got = 0;
        char bytes[sizeof kRequest] = {};  // room for one byte too many
    };
    bool serve(Connection& c);
    void drop(Connection& c);

    int listenFd_ = -1;
    std::string socketPath_;
    Connection open_[kMaxOpen];
};
