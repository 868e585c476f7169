// Each replay is played in a child process of its own: this program again,
// in its hidden child mode, with the replay on standard input and the
// verdict on standard output. The child has a CPU-time and a memory limit,
// can open no file, and is killed at a wall-clock deadline; only so many run
// at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/board/checked_replay.h"
#include "platform/board/verifier_child.h"

struct VerifierLimits {
    int cpuSeconds = 10;
    size_t memoryBytes = size_t{512} << 20;
    std::chrono::milliseconds deadline{20000};
    int atOnce = 4;
    // How long a post waits for a free verifier before it is turned away.
    std::chrono::milliseconds queueWait{10000};
};

class Verifier {
public:
    Verifier(std::string program, VerifierLimits limits) : program_(std::move(program)), limits_(limits) {}

    // False, with `why`, when no verdict could be had: every verifier busy
    // (`busy` set), or the child failed or ran out of its limits (then the
    // replay itself is to blame, and `why` says how).
    bool verify(std::string_view replay, CheckedReplay& out, std::string& why, bool& busy);

private:
    bool runChild(std::string_view replay, CheckedReplay& out, std::string& why);

    std::string program_;
    VerifierLimits limits_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int running_ = 0;
};

// The path of this very program, for the child to be started from.
std::string selfProgram();
