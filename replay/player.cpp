#include "replay/player.h"

#include "replay/rule.h"

namespace {

// How far behind the ticks may fall and still catch up: one tick of the
// game at its own speed.
constexpr uint64_t kCatchUpUs = 40000;

}  // namespace

bool ReplayPlayer::load(std::istream& in, std::string& errorLine)
{
    ScriptError error;
    commands_.clear();
    if (!readReplay(in, commands_, error)) {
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
            errorLine = ::errorLine(eventAfterTheEnd(command));
            return false;
        }
        ended = command.op == Op::Tap || command.op == Op::Destroy;
    }
    runner_.start(commands_);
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

bool ReplayPlayer::next(uint64_t nowUs, Message& out)
{
    runner_.release();
    if (paused_)
        return false;
    const NextMessage next = runner_.upcoming();
    if (next == NextMessage::None)
        return false;
    if (next == NextMessage::Timer) {
        if (nowUs < nextTickUs_)
            return false;
        // Ticks a little late catch up, so the pace holds at 16 times
        // however coarse the waits; after a stall they start afresh, with
        // no burst behind them.
        nextTickUs_ += periodUs();
        if (nextTickUs_ + kCatchUpUs <= nowUs)
            nextTickUs_ = nowUs + periodUs();
    }
    out = runner_.deliver();
    return true;
}

int64_t ReplayPlayer::waitUs(uint64_t nowUs)
{
    if (paused_ || over())
        return -1;
    if (runner_.upcoming() != NextMessage::Timer || nowUs >= nextTickUs_)
        return 0;
    return static_cast<int64_t>(nextTickUs_ - nowUs);
}

bool ReplayPlayer::over()
{
    if (runner_.counters().ended) {
        runner_.finish();
        return true;
    }
    return runner_.upcoming() == NextMessage::None;
}

std::string ReplayPlayer::failure() const
{
    return failed() ? errorLine(runner_.error()) : std::string();
}
