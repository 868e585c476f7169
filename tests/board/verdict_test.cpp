#include <gtest/gtest.h>

#include "platform/board/verdict.h"

namespace {

TEST(BoardVerdict, CodecRoundTrips)
{
    const Verdict accepted{.accepted = true,
                           .refusal = "",
                           .ticks = 123456,
                           .games = {{.type = 1, .well = "classic", .score = 2430, .level = 3, .endTick = 3061},
                                     {.type = 2, .well = "christmas", .score = 10, .level = 1, .endTick = 9000}}};
    Verdict back;
    ASSERT_TRUE(decodeVerdict(encodeVerdict(accepted), back));
    EXPECT_TRUE(back.accepted);
    EXPECT_EQ(back.ticks, 123456);
    ASSERT_EQ(back.games.size(), 2u);
    EXPECT_EQ(back.games[1].mode(), "2-christmas");
    EXPECT_EQ(back.games[1].endTick, 9000);

    const Verdict refused{.accepted = false, .refusal = "line 3: 'dump' is not\nallowed", .ticks = 0, .games = {}};
    ASSERT_TRUE(decodeVerdict(encodeVerdict(refused), back));
    EXPECT_FALSE(back.accepted);
    EXPECT_EQ(back.refusal, "line 3: 'dump' is not allowed");
}

TEST(BoardVerdict, AnythingElseFromTheChildIsNoVerdict)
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
        Verdict out;
        EXPECT_FALSE(decodeVerdict(text, out)) << text;
    }
}

TEST(BoardVerdict, GameLineReadsAsTheBoardPrintsIt)
{
    EXPECT_EQ(gameLine({.type = 1, .well = "classic", .score = 2430, .level = 3, .endTick = 3061}),
              "game type 1, classic well: score 2430, level 3, ended at tick 3061");
}

}  // namespace
