/*
 * Turns the messages of a run into script text. Ticks and messages without a line kind of their
 * own are counted in an open run, which becomes one line when another kind follows; keys, taps,
 * closes and destroys become a line at once. A tick stays pending until the next message, take()
 * or end(), since noDrawingContext() may still change its kind. begin() comes first, so that the
 * header leads the text.
 */
#include "platform/desktop/replay_recorder.h"

#include "replay/script.h"

namespace {

constexpr uint64_t kMaxRun = 100000000;

std::string keyCode(uintptr_t wParam)
{
    // Only the low byte is kept: 0x10D and 0x0D both give "0x0D", the high four bits picking '0'
    // and the low four 'D'.
    static const char kDigits[] = "0123456789ABCDEF";
    const unsigned code = static_cast<unsigned>(wParam & 0xFF);
    return std::string("0x") + kDigits[code >> 4] + kDigits[code & 15];
}

}  // namespace

void ReplayRecorder::begin(const std::string& program, const std::string& startedAt,
                           const uint8_t (&block)[kScoreBlockBytes])
{
    line("# Wobblix replay, format " + std::to_string(kFormat));
    line("# program: " + program);
    line(kStartedLabel + startedAt);
    // Measured before the line is added, so the size is where the line starts and the label's 18
    // characters lead to the value. It counts from the start of the text, so it holds as a place
    // in the output only while the header goes out first.
    bestScoreOffset_ = text_.size() + std::char_traits<char>::length(kBestScoreLabel);
    line(std::string(kBestScoreLabel) + kNoBestScore);
    line(std::string(recordedWord<Op::Set>()) + " " + std::string(kRecordedSetting) + " " + blockHex(block));
}

void ReplayRecorder::delivered(const Message& message)
{
    // The message before was a tick that nobody reported as lacking a context, so it counts as a
    // plain one, ahead of the new message.
    settleTick();
    ++messages_;
    switch (message.code) {
    case MsgTimer:
        // A tick is a tick or a nodc by what it finds when it draws.
        ++ticks_;
        tickPending_ = true;
        return;
    case MsgKeyDown:
        closeRun();
        line(std::string(recordedWord<Op::Down>()) + " " + keyCode(message.wParam));
        return;
    case MsgKeyUp:
        closeRun();
        line(std::string(recordedWord<Op::Up>()) + " " + keyCode(message.wParam));
        return;
    case MsgStylusDown:
        closeRun();
        line(std::string(recordedWord<Op::Tap>()));
        return;
    case MsgClose:
        closeRun();
        line(std::string(recordedWord<Op::Close>()));
        return;
    case MsgDestroy:
        closeRun();
        line(std::string(recordedWord<Op::Destroy>()));
        return;
    default:
        extendRun(Run::Msg);
        return;
    }
}

void ReplayRecorder::noDrawingContext()
{
    // With the flag cleared here, a second call for the same tick adds nothing.
    if (!tickPending_)
        return;
    tickPending_ = false;
    extendRun(Run::NoDc);
}

void ReplayRecorder::end(const uint8_t (&block)[kScoreBlockBytes])
{
    // The last run must be out before the checks, which compare the totals reached at their place
    // in the script.
    settleTick();
    closeRun();
    const std::string check = std::string(recordedWord<Op::Check>()) + " ";
    line(check + "highScoreBlock " + blockHex(block));
    line(check + "ticks " + std::to_string(ticks_));
    line(check + "messages " + std::to_string(messages_));
}

std::string ReplayRecorder::take()
{
    settleTick();
    closeRun();
    std::string out;
    out.swap(text_);
    return out;
}

void ReplayRecorder::settleTick()
{
    if (!tickPending_)
        return;
    tickPending_ = false;
    extendRun(Run::Tick);
}

void ReplayRecorder::extendRun(Run kind)
{
    // The sim counts at most this many in one line.
    if (run_ != kind || runLength_ == kMaxRun)
        closeRun();
    run_ = kind;
    ++runLength_;
}

void ReplayRecorder::closeRun()
{
    if (run_ != Run::None && runLength_ > 0) {
        const std::string name = std::string(run_ == Run::Tick   ? recordedWord<Op::Tick>()
                                      : run_ == Run::NoDc ? recordedWord<Op::NoDc>()
                                                          : recordedWord<Op::Msg>());
        // Three ticks give "tick 3", a single one just "tick".
        line(runLength_ == 1 ? name : name + " " + std::to_string(runLength_));
    }
    run_ = Run::None;
    runLength_ = 0;
}

void ReplayRecorder::line(const std::string& text)
{
    text_ += text;
    text_ += '\n';
}
