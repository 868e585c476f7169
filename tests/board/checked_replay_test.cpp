/*
 * Pins the text in which the verifier child answers the board. decodeCheck is tried on handwritten
 * good answers, then on malformed ones, and last on what a real child prints, so the writing and
 * reading sides cannot drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include "platform/board/checked_replay.h"
#include "platform/board/verifier_child.h"
#include "tests/support/run_process.h"

namespace {

TEST(BoardCheckedReplay, TheChildsAnswerReadsBack)
{
    CheckedReplay back;
    ASSERT_TRUE(decodeCheck("accepted 123456\ngame 1 classic 2430 3 3061\ngame 2 christmas 10 1 9000\n", back));
    EXPECT_TRUE(back.accepted);
    EXPECT_EQ(back.ticks, 123456u);
    ASSERT_EQ(back.games.size(), 2u);
    EXPECT_EQ(modeOf(back.games[1].type, back.games[1].well), "2-christmas");
    EXPECT_EQ(back.games[0].score, 2430);
    EXPECT_EQ(back.games[1].endTick, 9000u);

    // `back` still holds the accepted answer, so this also checks that decoding a refusal
    // overwrites the flag.
    ASSERT_TRUE(decodeCheck("refused line 3: 'dump' is not allowed\n", back));
    EXPECT_FALSE(back.accepted);
    EXPECT_EQ(back.refusal, "line 3: 'dump' is not allowed");
}

TEST(BoardCheckedReplay, AnythingElseFromTheChildIsNoAnswer)
{
    // The entries without a note cover a tick count that is not a number, a game line one field
    // short or one too long, a refusal with no reason or a second line, and an unknown first word.
    const char* broken[] = {
        "",
        "accepted 10",                              // no newline: cut short
        "accepted ten\n",
        "accepted 10\ngame 3 classic 1 1 1\n",      // no such type
        "accepted 10\ngame 1 lava 1 1 1\n",         // no such well
        "accepted 10\ngame 1 classic 1 1\n",
        "accepted 10\ngame 1 classic 1 1 1 1\n",
        "refused \n",
        "refused why\nmore\n",
        "maybe\n",
    };
    for (const char* text : broken) {
        CheckedReplay out;
        EXPECT_FALSE(decodeCheck(text, out)) << text;
    }
}

TEST(BoardCheckedReplay, TheChildAnswersInThatForm)
{
    const ProcessResult games = runProcess({WOBBLIX_BOARD, kVerifierChildMode}, "tick 3200\n");
    ASSERT_EQ(games.exitCode, 0) << games.err;
    CheckedReplay back;
    ASSERT_TRUE(decodeCheck(games.out, back)) << games.out;
    EXPECT_TRUE(back.accepted);
    EXPECT_EQ(back.ticks, 3200u);
    ASSERT_EQ(back.games.size(), 1u);
    // rfind from position 0 tests for a prefix, so the score itself is left open.
    EXPECT_EQ(verifiedGameLine(1, false, back.games[0].score, back.games[0].level, back.games[0].endTick).rfind(
                  "game type 1, classic well: score ", 0),
              0u);

    const ProcessResult refused = runProcess({WOBBLIX_BOARD, kVerifierChildMode}, "tick 1\ndump -\n");
    ASSERT_EQ(refused.exitCode, 0);
    ASSERT_TRUE(decodeCheck(refused.out, back)) << refused.out;
    EXPECT_FALSE(back.accepted);
    EXPECT_EQ(back.refusal.rfind("line 2: ", 0), 0u) << back.refusal;
}

}  // namespace
