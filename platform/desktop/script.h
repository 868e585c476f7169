// Scripts: what wobblix-sim runs and what the desktop program replays. One
// command a line; `#` starts a comment; words are separated by spaces or tabs.
//
// The reader checks everything a line can get wrong by itself (the command,
// its arguments, every name, number and range) and answers the first bad line
// with the very words the sim prints. What depends on the run (an event after
// the end, a file that cannot be written) is the runner's to judge.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/state_keys.h"
#include "seam/host.h"

enum class Op : uint8_t {
    // Events: each delivers window messages through the game's event handler.
    Tick,     // `count` timer messages
    Busy,     // `count` timer messages refused by the frame-in-progress guard
    NoDc,     // `count` timer messages without a drawing context
    Msg,      // `count` messages the game leaves to default processing
    Down,     // a key-down of `key`
    Up,       // a key-up of `key`
    Press,    // a key-down of `key`, then its key-up
    Tap,      // a stylus-down
    Close,    // a close request
    Destroy,  // a destroy message
    // Inspection: `text` is the path, "-" for standard output where allowed.
    Dump,
    Shot,
    Buffer,
    Raw,
    Gif,     // starts a GIF at `text`: a frame every `count` timer messages, scaled by `index`
    GifEnd,  // finishes it
    Check,   // compares `field` with `text`, the value as the dump would write it
    // Setup.
    Set,           // `field` = `value`; for highScoreBlock, the hex digits `text`
    SetCell,       // playfield[`index`] = `value`
    SetSnowDepth,  // snowDepth[`index`] = `value`
    SetScore,      // the five score digits `text`
    SetLevel,      // the two level digits `text`
};

struct Command {
    Op op = Op::Tick;
    long line = 0;
    uint64_t count = 1;
    uint8_t key = 0;
    const StateKey* field = nullptr;
    long long value = 0;
    int index = 0;
    std::string text;
};

bool isEvent(Op op);
// The word that starts the command's line.
const char* commandName(Op op);

// The message an event delivers: for a press, the key-down (its key-up has
// the code MsgKeyUp and the same key).
Message eventMessage(const Command& command);

struct ScriptError {
    long line = 0;
    std::string what;
};

// "wobblix-sim: line L: what is wrong", without the newline.
std::string errorLine(const ScriptError& error);

// A word from the script as an error message shows it: cut to 60
// characters ("..." after), control bytes, stray bytes and backslashes as
// escapes (\x1b, \\).
std::string shown(std::string_view word);

// Reads a script line by line, so a runner can act on each command before the
// next line is read.
class ScriptReader {
public:
    explicit ScriptReader(std::istream& in) : in_(in) {}

    // The next command; false at the end of the script or at a bad line, and
    // then error() says which.
    bool next(Command& out);
    const ScriptError* error() const { return failed_ ? &error_ : nullptr; }
    // The line read last, or being read.
    long line() const { return line_; }

private:
    std::istream& in_;
    std::string text_;
    long line_ = 0;
    bool failed_ = false;
    ScriptError error_;
};

// A whole script at once: every command in order, or false and the first
// bad line.
bool readScript(std::istream& in, std::vector<Command>& commands, ScriptError& error);

// One line by itself. False with `what` for a bad line; true otherwise, with
// `empty` set when the line holds no command.
bool parseScriptLine(std::string_view text, Command& out, bool& empty, std::string& what);
