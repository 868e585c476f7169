// A recording host for tests: everything the game asks of the platform is
// written down, and the platform's answers can be set per test.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "seam/host.h"

struct FakeHost {
    // Answers.
    bool runningInstance = false;
    bool classRegisters = true;
    bool windowCreates = true;
    int windowCheck = 1;
    bool drawingContext = true;
    std::deque<Message> queue;  // what getMessage hands out; empty ends the loop

    // The saved file: nullopt when there is none. `failWrites` makes every
    // open for writing fail.
    std::optional<std::vector<uint8_t>> file;
    bool failWrites = false;

    // What the game did.
    struct Sound {
        std::string name;
        bool dropIfBusy;
    };
    struct Present {
        int destX, destY, width, height;
    };
    std::vector<Sound> sounds;
    std::vector<Present> presents;
    std::vector<uint32_t> timerPeriods;
    std::vector<std::string> calls;  // start-up calls, in order
    int quitCode = -1;
    int saves = 0;
    int contextsHeld = 0;

    // Window pixels as copyToWindow left them (palette indices, top row first).
    std::vector<uint8_t> window;
};

// Resets the fake, loads the program's load-time values and installs the fake.
FakeHost& installFakeHost();
FakeHost& fakeHost();
