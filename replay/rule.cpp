/*
 * Reads a replay one command at a time and stops at the first line that is malformed or that the
 * rule refuses. readReplay takes each command from a ScriptReader and passes it through one
 * ReplayRule, whose flags and tick total carry over from line to line. Commands must therefore be
 * admitted in file order, with a fresh rule for each replay.
 */
#include "replay/rule.h"

#include <string>

namespace {

// The command as its line starts: `set` with what it sets.
std::string named(const Command& command)
{
    std::string name = commandName(command.op);
    switch (command.op) {
    case Op::Set:
        return name + " " + command.field->name;
    case Op::SetCell:
        return name + " cell";
    case Op::SetSnowDepth:
        return name + " snowDepth";
    case Op::SetScore:
        return name + " score";
    case Op::SetLevel:
        return name + " level";
    case Op::GifEnd:
        return name + " end";
    default:
        return name;
    }
}

}  // namespace

bool ReplayRule::admit(const Command& command, ScriptError& error)
{
    const auto refuse = [&](std::string what) {
        error = ScriptError{command.line, std::move(what)};
        return false;
    };
    const CommandInfo& info = commandInfo(command.op);
    // `field` is read only once the op is known to be Set, because the parser fills it in for Set
    // and Check alone.
    const bool recorded =
        info.recorded && (command.op != Op::Set || command.field->name == kRecordedSetting);
    if (!recorded) {
        std::string what(1, '\'');
        what += named(command);
        what += "' is not a line the recorder writes, and a replay holds no other";
        return refuse(std::move(what));
    }
    if (command.op == Op::Set) {
        if (tableSet)
            return refuse("a replay sets " + std::string(kRecordedSetting) + " once");
        if (eventSeen)
            return refuse("a replay sets " + std::string(kRecordedSetting) + " before its first event");
        tableSet = true;
    }
    if (info.kind != OpClass::Event)
        return true;
    eventSeen = true;
    if (command.op == Op::Tick || command.op == Op::NoDc) {
        // The total is checked after each line, so it stays far from overflow: 600000 ticks and
        // 400000 nodc make exactly 1000000 and pass, and one more of either is refused.
        ticks += command.count;
        if (ticks > kMostReplayTicks)
            return refuse("a replay holds at most " + std::to_string(kMostReplayTicks) + " ticks");
    }
    return true;
}

// On false, the commands admitted before the bad line are still in `commands`.
bool readReplay(std::istream& in, std::vector<Command>& commands, ScriptError& error)
{
    ScriptReader reader(in);
    ReplayRule rule;
    Command command;
    while (reader.next(command)) {
        if (!rule.admit(command, error))
            return false;
        commands.push_back(std::move(command));
    }
    if (reader.error()) {
        error = *reader.error();
        return false;
    }
    return true;
}
