/*
 * Turns script lines into messages, one at a time, for a caller that alternates upcoming() and
 * deliver(). upcoming() runs the lines in between until it has an event; deliver() hands out that
 * event's next message and sets up the conditions the game meets while handling it, which
 * release() undoes before the next one. Lines come through nextCommand(), from a reader or from a
 * vector. A stop is final until start() resets the runner.
 */
#include "replay/runner.h"

#include "game/game_state.h"

ScriptError eventAfterTheEnd(const Command& event)
{
    return ScriptError{event.line, std::string("'") + commandName(event.op) + "' after the program has ended"};
}

void ScriptRunner::start(ScriptReader& reader, InspectLine inspect, void* context)
{
    *this = ScriptRunner{};
    reader_ = &reader;
    inspect_ = inspect;
    context_ = context;
}

void ScriptRunner::start(const std::vector<Command>& commands, InspectLine inspect, void* context)
{
    *this = ScriptRunner{};
    commands_ = &commands;
    inspect_ = inspect;
    context_ = context;
}

long ScriptRunner::line() const
{
    return reader_ ? reader_->line() : lastLine_;
}

void ScriptRunner::release()
{
    // Only a guard that deliver() raised is lowered here; a game.busy set in another way stays as
    // it is.
    if (busyDelivered_) {
        game.busy = 0;
        busyDelivered_ = false;
    }
    noContext_ = false;
}

void ScriptRunner::gameEnded(int exitCode)
{
    counters_.ended = true;
    counters_.exitCode = exitCode;
}

void ScriptRunner::stop(RunStop why, long line, std::string what)
{
    stop_ = why;
    error_ = ScriptError{line, std::move(what)};
}

// `out` points at read_ or into the vector; with a reader, the next call overwrites what it points
// at.
bool ScriptRunner::nextCommand(const Command*& out)
{
    if (stop_ != RunStop::None)
        return false;
    if (reader_) {
        if (reader_->next(read_)) {
            out = &read_;
            return true;
        }
        if (const ScriptError* error = reader_->error())
            stop(RunStop::ScriptError, error->line, error->what);
        return false;
    }
    if (!commands_ || at_ >= commands_->size())
        return false;
    out = &(*commands_)[at_++];
    lastLine_ = out->line;
    return true;
}

bool ScriptRunner::runLine(const Command& command)
{
    switch (commandInfo(command.op).kind) {
    case OpClass::Setup:
        applySetup(command);
        break;
    case OpClass::Check: {
        ++checksRun_;
        std::string actual = scalarText(*command.field, counters_);
        // Values are compared as text, so the parser writes the expected one in a single form
        // first: a check against 007 expects "7".
        if (actual != command.text)
            stop(RunStop::CheckFailed, command.line,
                 "check failed: " + std::string(command.field->name) + " is " + actual + ", expected " + command.text);
        break;
    }
    case OpClass::Inspection:
        if (inspect_)
            inspect_(command, context_);
        break;
    case OpClass::Event:
        break;
    }
    return stop_ == RunStop::None;
}

NextMessage ScriptRunner::upcoming()
{
    if (stop_ != RunStop::None || counters_.ended)
        return NextMessage::None;
    if (pressUpPending_)
        return NextMessage::Other;
    // While an event has messages left no line is read, so asking again changes nothing: `tick 3`
    // is read once and serves three deliveries.
    while (remaining_ == 0) {
        const Command* command = nullptr;
        if (!nextCommand(command))
            return NextMessage::None;
        if (!isEvent(command->op)) {
            if (!runLine(*command))
                return NextMessage::None;
            continue;
        }
        op_ = command->op;
        message_ = eventMessage(*command);
        remaining_ = command->count;
    }
    return message_.code == MsgTimer ? NextMessage::Timer : NextMessage::Other;
}

Message ScriptRunner::deliver()
{
    ++counters_.messages;
    // A press is one event with two messages: the key-down is taken from remaining_, and the
    // key-up follows with the same key before any further line runs.
    if (pressUpPending_) {
        pressUpPending_ = false;
        return Message{MsgKeyUp, message_.wParam, message_.lParam};
    }
    --remaining_;
    switch (op_) {
    case Op::Tick:
        ++counters_.ticks;
        break;
    case Op::Busy:
        ++counters_.ticks;
        game.busy = 1;
        busyDelivered_ = true;
        break;
    case Op::NoDc:
        ++counters_.ticks;
        noContext_ = true;
        break;
    case Op::Press:
        pressUpPending_ = true;
        break;
    default:
        break;
    }
    return message_;
}

void ScriptRunner::finish()
{
    const Command* command = nullptr;
    // Calling this again does nothing more, since nextCommand() gives no line once they are used
    // up or the run has stopped.
    while (nextCommand(command)) {
        if (isEvent(command->op)) {
            const ScriptError error = eventAfterTheEnd(*command);
            stop(RunStop::ScriptError, error.line, error.what);
            return;
        }
        if (!runLine(*command))
            return;
    }
}
