#include "platform/desktop/replay_player.h"

#include "game/game_state.h"

namespace {

// How far behind the ticks may fall and still catch up: one tick of the
// game at its own speed.
constexpr uint64_t kCatchUpUs = 40000;

bool isTimer(Op op)
{
    return op == Op::Tick || op == Op::Busy || op == Op::NoDc;
}

}  // namespace

bool ReplayPlayer::load(std::istream& in, std::string& errorLine)
{
    ScriptError error;
    if (!readScript(in, commands_, error)) {
        errorLine = ::errorLine(error);
        return false;
    }
    // A tap or a destroy always ends the program, so what the sim would
    // find only on the way is known here already.
    bool ended = false;
    for (const Command& command : commands_) {
        if (!isEvent(command.op))
            continue;
        if (ended) {
            errorLine = ::errorLine(
                ScriptError{command.line, std::string("'") + commandName(command.op) + "' after the program has ended"});
            return false;
        }
        ended = command.op == Op::Tap || command.op == Op::Destroy;
    }
    return true;
}

uint64_t ReplayPlayer::periodUs() const
{
    return uint64_t{periodMs_} * 1000 / static_cast<uint64_t>(speed_);
}

void ReplayPlayer::setTimer(uint32_t periodMs, uint64_t nowUs)
{
    periodMs_ = periodMs;
    nextTickUs_ = nowUs + periodUs();
}

void ReplayPlayer::setPaused(bool paused, uint64_t nowUs)
{
    if (paused_ && !paused)
        nextTickUs_ = nowUs + periodUs();
    paused_ = paused;
}

void ReplayPlayer::gameEnded(int exitCode)
{
    counters_.ended = true;
    counters_.exitCode = exitCode;
}

bool ReplayPlayer::reachEvent()
{
    while (at_ < commands_.size()) {
        const Command& command = commands_[at_++];
        if (command.op >= Op::Set) {
            applySetup(command);
            continue;
        }
        if (command.op == Op::Check) {
            ++checksRun_;
            const std::string actual = scalarText(*command.field, counters_);
            if (actual == command.text)
                continue;
            // As in the sim, a failed check is the last line that runs.
            failures_.push_back(errorLine(ScriptError{command.line, "check failed: " + std::string(command.field->name) +
                                                                        " is " + actual + ", expected " + command.text}));
            at_ = commands_.size();
            return false;
        }
        if (!isEvent(command.op))
            continue;
        event_ = command;
        remaining_ = command.count;
        return true;
    }
    return false;
}

bool ReplayPlayer::next(uint64_t nowUs, Message& out)
{
    // As in the sim: a refused tick's guard holds until the next message.
    if (busyDelivered_) {
        game.busy = 0;
        busyDelivered_ = false;
    }
    noContext_ = false;
    if (paused_ || counters_.ended)
        return false;
    if (pressUpPending_) {
        pressUpPending_ = false;
        out = eventMessage(event_);
        out.code = MsgKeyUp;
        ++counters_.messages;
        return true;
    }
    while (remaining_ == 0)
        if (!reachEvent())
            return false;
    if (isTimer(event_.op)) {
        if (nowUs < nextTickUs_)
            return false;
        // Ticks a little late catch up, so the pace holds at 16 times
        // however coarse the waits; after a stall they start afresh, with
        // no burst behind them.
        nextTickUs_ += periodUs();
        if (nextTickUs_ + kCatchUpUs <= nowUs)
            nextTickUs_ = nowUs + periodUs();
    }
    --remaining_;
    out = eventMessage(event_);
    ++counters_.messages;
    switch (event_.op) {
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
    return true;
}

int64_t ReplayPlayer::waitUs(uint64_t nowUs)
{
    if (paused_ || over())
        return -1;
    if (pressUpPending_ || !isTimer(event_.op) || nowUs >= nextTickUs_)
        return 0;
    return static_cast<int64_t>(nextTickUs_ - nowUs);
}

bool ReplayPlayer::over()
{
    if (pressUpPending_ || (remaining_ > 0 && !counters_.ended))
        return false;
    while (reachEvent())
        if (!counters_.ended)
            return false;
    return true;
}
