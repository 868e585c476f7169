// Scripts: what wobblix-sim runs and what the desktop program replays. One
// command a line; `#` starts a comment; words are separated by spaces or tabs.
//
// The reader checks everything a line can get wrong by itself (the command,
// its arguments, every name, number and range) and answers the first bad line
// with the very words the sim prints. What depends on the run (an event after
// the end, a file that cannot be written) is the runner's to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "replay/state_keys.h"
#include "seam/host.h"

enum class Op : uint8_t {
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
    Dump,     // `text` is the path, "-" for standard output where allowed
    Shot,
    Buffer,
    Raw,
    Gif,           // starts a GIF at `text`: a frame every `count` timer messages, scaled by `index`
    GifEnd,        // finishes it
    Check,         // compares `field` with `text`, the value as the dump would write it
    Set,           // `field` = `value`; for highScoreBlock, the hex digits `text`
    SetCell,       // playfield[`index`] = `value`
    SetSnowDepth,  // snowDepth[`index`] = `value`
    SetScore,      // the five score digits `text`
    SetLevel,      // the two level digits `text`
};

enum class OpClass : uint8_t {
    Event,       // delivers window messages through the game's event handler
    Inspection,  // writes what the game shows; changes nothing
    Check,       // compares the state with the script's word for it
    Setup,       // changes the game where it stands
};

struct CommandInfo {
    std::string_view word;  // what starts the line
    Op op;
    OpClass kind;
    // The desktop recorder writes it, so a replay from someone else may hold
    // it (of the settings, highScoreBlock alone: kRecordedSetting).
    bool recorded;
};

// One row an Op, in the order of Op. A word that starts several rows reads
// as the first of them; its arguments tell the others apart.
inline constexpr CommandInfo kCommandTable[] = {
    {"tick", Op::Tick, OpClass::Event, true},
    {"busy", Op::Busy, OpClass::Event, false},
    {"nodc", Op::NoDc, OpClass::Event, true},
    {"msg", Op::Msg, OpClass::Event, true},
    {"down", Op::Down, OpClass::Event, true},
    {"up", Op::Up, OpClass::Event, true},
    {"press", Op::Press, OpClass::Event, false},
    {"tap", Op::Tap, OpClass::Event, true},
    {"close", Op::Close, OpClass::Event, true},
    {"destroy", Op::Destroy, OpClass::Event, true},
    {"dump", Op::Dump, OpClass::Inspection, false},
    {"shot", Op::Shot, OpClass::Inspection, false},
    {"buffer", Op::Buffer, OpClass::Inspection, false},
    {"raw", Op::Raw, OpClass::Inspection, false},
    {"gif", Op::Gif, OpClass::Inspection, false},
    {"gif", Op::GifEnd, OpClass::Inspection, false},
    {"check", Op::Check, OpClass::Check, true},
    {"set", Op::Set, OpClass::Setup, true},
    {"set", Op::SetCell, OpClass::Setup, false},
    {"set", Op::SetSnowDepth, OpClass::Setup, false},
    {"set", Op::SetScore, OpClass::Setup, false},
    {"set", Op::SetLevel, OpClass::Setup, false},
};

constexpr const CommandInfo& commandInfo(Op op)
{
    return kCommandTable[static_cast<size_t>(op)];
}

constexpr bool commandTableInOrder()
{
    for (size_t i = 0; i < std::size(kCommandTable); ++i)
        if (static_cast<size_t>(kCommandTable[i].op) != i)
            return false;
    return std::size(kCommandTable) == static_cast<size_t>(Op::SetLevel) + 1;
}
static_assert(commandTableInOrder());

// The only field a recorded run sets: the table it starts from.
inline constexpr std::string_view kRecordedSetting = "highScoreBlock";

// The word of a command the recorder writes; a command that replays may not
// hold does not compile here.
template <Op kOp>
constexpr std::string_view recordedWord()
{
    static_assert(commandInfo(kOp).recorded, "replays may not hold this command");
    return commandInfo(kOp).word;
}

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

inline bool isEvent(Op op)
{
    return commandInfo(op).kind == OpClass::Event;
}
// The word that starts the command's line.
inline const char* commandName(Op op)
{
    return commandInfo(op).word.data();
}

// The message an event delivers: for a press, the key-down (its key-up has
// the code MsgKeyUp and the same key).
Message eventMessage(const Command& command);

struct ScriptError {
    long line = 0;
    std::string what;
};

// "line L: what is wrong"; line 0 is the script as a whole, and shows none.
std::string lineAndReason(const ScriptError& error);
// The same as the sim prints it, "wobblix-sim: line L: ...", without the
// newline.
std::string errorLine(const ScriptError& error);

// A word from the script as an error message shows it: cut to 60
// characters ("..." after), control bytes, stray bytes and backslashes as
// escapes (\x1b, \\).
std::string shown(std::string_view word);

// No command comes near it; a longer line is a bad one.
constexpr size_t kLongestScriptLine = size_t{1} << 20;

// Reads a script line by line, so a runner can act on each command before the
// next line is read.
class ScriptReader {
public:
    explicit ScriptReader(std::istream& in) : in_(in) {}

    // The next command; false at the end of the script, at a bad line and
    // when the input cannot be read, and then error() says which.
    bool next(Command& out);
    const ScriptError* error() const { return failed_ ? &error_ : nullptr; }
    // The line read last, or being read.
    long line() const { return line_; }

private:
    enum class LineRead { Line, End, TooLong, Failed };
    LineRead readLine();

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
