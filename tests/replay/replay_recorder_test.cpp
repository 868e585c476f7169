// What the recorder writes for the messages the game is handed: runs, codes,
// the opening lines and the closing checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/replay_recorder.h"

namespace {

// Feeds hand-made messages to a ReplayRecorder and compares the text it gives back, character for
// character. A Delivery pairs a message with a flag for a tick that found no drawing context, and
// record() plays a list of them through a fresh recorder for the table of cases. The later tests
// drive the recorder directly, because they look at it between calls: its counters, a second take,
// or the text that begin and end add. A missing context is reported after its tick has been
// delivered, since the report is about that tick.
struct Delivery {
    Message message;
    bool noContext = false;  // the tick found no drawing context
};

Delivery tick(bool noContext = false)
{
    return Delivery{Message{MsgTimer, 1, 0}, noContext};
}
Delivery nodc()
{
    return tick(true);
}
Delivery of(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    // The flag is left out and takes its default, so a message built here is never reported as
    // lacking a context, even when its code is MsgTimer.
    return Delivery{Message{code, wParam, lParam}};
}

// The recorder lives for one call, so no open run carries over from one case to the next. The
// final take also writes a run that no later message has ended.
std::string record(const std::vector<Delivery>& deliveries)
{
    ReplayRecorder recorder;
    for (const Delivery& d : deliveries) {
        recorder.delivered(d.message);
        if (d.noContext)
            recorder.noDrawingContext();
    }
    return recorder.take();
}

struct Case {
    const char* name;
    std::vector<Delivery> deliveries;
    const char* text;
};

TEST(ReplayRecorder, WritesRunsAndTheCodesTheGameReads)
{
    // A count of one is not written: a single tick is "tick", not "tick 1". Key codes keep two hex
    // digits, so 0x1C1 becomes 0xC1 and 0x0A keeps its zero, and the high bits of lParam leave no
    // trace in the line. The eight messages behind "msg 8" have eight different codes and still
    // form one run.
    const Case cases[] = {
        {"one tick", {tick()}, "tick\n"},
        {"a run of ticks", {tick(), tick(), tick()}, "tick 3\n"},
        {"timer ids are all one tick", {of(MsgTimer, 7), tick()}, "tick 2\n"},
        {"keys keep the low byte the game reads",
         {of(MsgKeyDown, 0x25, 1), of(MsgKeyUp, 0x25, intptr_t{3} << 30), of(MsgKeyDown, 0x1C1), of(MsgKeyUp, 0x0A)},
         "down 0x25\nup 0x25\ndown 0xC1\nup 0x0A\n"},
        {"held keys repeat as downs", {of(MsgKeyDown, 0x27), of(MsgKeyDown, 0x27, intptr_t{1} << 30)},
         "down 0x27\ndown 0x27\n"},
        {"the stylus, the close request and the end",
         {of(MsgClose), tick(), of(MsgStylusDown), of(MsgDestroy)}, "close\ntick\ntap\ndestroy\n"},
        {"whatever the game leaves to default processing is msg",
         {of(MsgPaint), of(MsgPointerMove), of(MsgSysKeyDown, 0x41), of(MsgSysKeyUp, 0x41), of(MsgStylusUp),
          of(MsgWheel), of(MsgSetFocus), of(0x7FFF)},
         "msg 8\n"},
        {"runs of each kind alternate", {tick(), tick(), of(MsgPaint), tick(), of(MsgPaint), of(MsgPaint)},
         "tick 2\nmsg\ntick\nmsg 2\n"},
        {"a key ends a run", {tick(), tick(), of(MsgKeyDown, 0x20), tick()}, "tick 2\ndown 0x20\ntick\n"},
        {"a tick without a drawing context leaves its run", {tick(), tick(), nodc(), tick()},
         "tick 2\nnodc\ntick\n"},
        {"ticks without a context make a run of their own", {nodc(), nodc(), nodc(), tick()}, "nodc 3\ntick\n"},
        {"a context lost between messages", {nodc(), of(MsgPaint), nodc()}, "nodc\nmsg\nnodc\n"},
        {"nothing at all", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record(c.deliveries), c.text) << c.name;
}

// The sim reads at most 10^8 in one count, so the longest run is split
// exactly there.
TEST(ReplayRecorder, ARunLongerThanTheSimCountsGoesOnInANewLine)
{
    constexpr uint64_t kLongest = 100000000;
    const struct {
        const char* name;
        Message message;
        const char* word;
    } kinds[] = {{"ticks", Message{MsgTimer, 1, 0}, "tick"}, {"other messages", Message{MsgPaint, 0, 0}, "msg"}};
    for (const auto& kind : kinds) {
        // Tries both sides of the limit. With 0 extra the full line must stand alone, with no
        // empty run after it; with 1 extra, message 100000001 becomes a plain "tick" or "msg" on a
        // second line.
        for (const uint64_t extra : {uint64_t{0}, uint64_t{1}}) {
            ReplayRecorder recorder;
            // Each message is really delivered, over four hundred million calls in all, so the
            // time this test takes hangs on the cost of delivered().
            for (uint64_t i = 0; i < kLongest + extra; ++i)
                recorder.delivered(kind.message);
            const std::string whole = std::string(kind.word) + " " + std::to_string(kLongest) + "\n";
            EXPECT_EQ(recorder.take(), extra == 0 ? whole : whole + kind.word + "\n") << kind.name << " + " << extra;
        }
    }
}

TEST(ReplayRecorder, CountsEveryMessageAndEveryTimerMessage)
{
    ReplayRecorder recorder;
    for (const Delivery& d : {tick(), nodc(), of(MsgPaint), of(MsgKeyDown, 0x25), tick(), of(MsgStylusDown)}) {
        recorder.delivered(d.message);
        if (d.noContext)
            recorder.noDrawingContext();
    }
    // A tick without a context is still a tick: tick, nodc and tick make 3. The paint, the key and
    // the stylus bring the messages to 6.
    EXPECT_EQ(recorder.ticks(), 3u);
    EXPECT_EQ(recorder.messages(), 6u);
}

TEST(ReplayRecorder, ATakeWritesTheOpenRunAndTheNextTicksStartANewLine)
{
    ReplayRecorder recorder;
    recorder.delivered(Message{MsgTimer, 1, 0});
    recorder.delivered(Message{MsgTimer, 1, 0});
    EXPECT_EQ(recorder.take(), "tick 2\n");
    // A take hands each line out once, so with nothing delivered in between the second is empty.
    EXPECT_EQ(recorder.take(), "");
    recorder.delivered(Message{MsgTimer, 1, 0});
    recorder.noDrawingContext();
    recorder.delivered(Message{MsgTimer, 1, 0});
    EXPECT_EQ(recorder.take(), "nodc\ntick\n");
}

TEST(ReplayRecorder, OpensWithCommentsAndTheTableAndEndsWithChecks)
{
    uint8_t block[kScoreBlockBytes];
    // The low bytes of 0, 37, 74 and 111 are 00, 25, 4a and 6f, the start of the hex expected
    // below. Neighbouring bytes differ, so a swapped or dropped one would show.
    for (int i = 0; i < kScoreBlockBytes; ++i)
        block[i] = static_cast<uint8_t>(i * 37);
    ReplayRecorder recorder;
    recorder.begin("wobblix 9.9.9", "2026-12-18T17:39:46+0100", block);
    const std::string head = recorder.take();

    std::vector<std::string> lines;
    // Counts on text that ends in a newline: the step past the last one brings `at` to head.size()
    // and ends the loop.
    for (size_t at = 0; at < head.size();) {
        const size_t end = head.find('\n', at);
        lines.push_back(head.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << head;
    EXPECT_EQ(lines[0], "# Wobblix replay, format 1");
    EXPECT_EQ(lines[1], "# program: wobblix 9.9.9");
    EXPECT_EQ(lines[2], "# started: 2026-12-18T17:39:46+0100");
    EXPECT_EQ(lines[3], "# new best score: -----");
    EXPECT_EQ(head.substr(recorder.bestScoreOffset(), 5), "-----");
    const std::string hex = blockHex(block);
    // Two digits for each byte, so the block is 199 bytes long.
    ASSERT_EQ(hex.size(), 398u);
    EXPECT_EQ(hex.substr(0, 8), "00254a6f");
    EXPECT_EQ(lines[4], "set highScoreBlock " + hex);

    recorder.delivered(Message{MsgTimer, 1, 0});
    recorder.delivered(Message{MsgTimer, 1, 0});
    recorder.delivered(Message{MsgStylusDown, 0, 0});
    // Changed after begin, so the closing check matches only if it is made from the block given to
    // end.
    block[0] = 0xAB;
    recorder.end(block);
    EXPECT_EQ(recorder.take(), "tick 2\ntap\ncheck highScoreBlock " + blockHex(block) +
                                   "\ncheck ticks 2\ncheck messages 3\n");
}

}  // namespace
