#include <gtest/gtest.h>

#include "platform/board/checked_replay.h"

namespace {

TEST(BoardCheckedReplay, CodecRoundTrips)
{
    const CheckedReplay accepted{.accepted = true,
                           .refusal = "",
                           .ticks = 123456,
                           .games = {{.type = 1, .well = "classic", .score = 2430, .level = 3, .endTick = 3061, .rank = 0, .of = 0},
                                     {.type = 2, .well = "christmas", .score = 10, .level = 1, .endTick = 9000, .rank = 0, .of = 0}}};
    CheckedReplay back;
    ASSERT_TRUE(decodeCheck(encodeCheck(accepted), back));
    EXPECT_TRUE(back.accepted);
    EXPECT_EQ(back.ticks, 123456);
    ASSERT_EQ(back.games.size(), 2u);
    EXPECT_EQ(modeOf(back.games[1].type, back.games[1].well), "2-christmas");
    EXPECT_EQ(back.games[1].endTick, 9000);

    const CheckedReplay refused{.accepted = false, .refusal = "line 3: 'dump' is not\nallowed", .ticks = 0, .games = {}};
    ASSERT_TRUE(decodeCheck(encodeCheck(refused), back));
    EXPECT_FALSE(back.accepted);
    EXPECT_EQ(back.refusal, "line 3: 'dump' is not allowed");
}

TEST(BoardCheckedReplay, AnythingElseFromTheChildIsNoVerdict)
{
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

TEST(BoardCheckedReplay, GameLineReadsAsTheBoardPrintsIt)
{
    EXPECT_EQ(gameLine({.type = 1, .well = "classic", .score = 2430, .level = 3, .endTick = 3061, .rank = 0, .of = 0}),
              "game type 1, classic well: score 2430, level 3, ended at tick 3061");
}

}  // namespace
