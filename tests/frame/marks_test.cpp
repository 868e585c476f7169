// The colour-blind marks: they change the picture only inside creatures, they
// are never covered by a neighbour, and they leave the game's state alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "tests/support/fake_host.h"

namespace {

// Draws one playing picture with the marks off and on and compares the back buffers byte by byte.
// creaturesOf works out from a saved starting state where each creature lands, and the tests use
// that list to tell which pixels may differ and which must hold a mark. Each draw runs
// setUpFullWell again first, so the pictures start from the same well and clocks.
struct Placed {
    int colour, x, y;
};

// A full well of every colour side by side and on top of each other, a few
// cells vanishing, the piece falling over it and the next one.
void setUpFullWell()
{
    installFakeHost();
    // Seven cells further on adds 35 + 1 = 36, a multiple of 6, so each column keeps one colour:
    // 0, 5, 4, 3, 2, 1, 0 from left to right.
    for (int j = 0; j < kPlayfieldCells; ++j)
        game.playfield[j] = j < 63 ? static_cast<CellCode>((j * 5 + j / 7) % 6) : kEmpty;
    for (int j : {9, 30, 44})
        game.playfield[j] = 241;
    // Comes after the fills above, so rows 0 and 1 end up empty whatever they held.
    for (int j = 0; j < 14; ++j)
        game.playfield[j] = kEmpty;
    game.fallingPiece = FallingPiece{3, 1, 2, 17};
    game.nextColour = 5;
    game.bobClock = 1001;
    game.idleClock = 125;  // speech bubbles too
    game.screenState = Playing;
    game.christmas = 0;
    game.backdropIndex = 1;
}

// Where the frame drawing below puts each creature, worked out from the
// state it starts from.
std::vector<Placed> creaturesOf(const GameState& start)
{
    std::vector<Placed> placed;
    // Empty and vanishing cells fall outside 0..5 and get no entry. Cell 14 with bobClock 1001
    // lands at x = 8, y = 19 + 48 + (1015 & 3) = 70.
    for (int j = 0; j <= 62; ++j)
        if (start.playfield[j] >= 0 && start.playfield[j] <= 5)
            placed.push_back({start.playfield[j], 8 + 24 * (j % 7),
                              19 + 24 * (j / 7) + static_cast<int>((static_cast<uint32_t>(start.bobClock) + j) & 3)});
    const FallingPiece& p = start.fallingPiece;
    placed.push_back({p.colour, 8 + 24 * p.column, 24 * p.row + p.dropOffset - 5});
    placed.push_back({start.nextColour, 200, 16});
    return placed;
}

void drawPlayingPicture()
{
    drawBackdropAndCells();
    drawFallingPiece();
    drawPreview();
}

struct Drawn {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> state;
};

Drawn drawWith(bool marks)
{
    setUpFullWell();
    showMarks(marks);
    drawPlayingPicture();
    showMarks(false);
    const auto* s = reinterpret_cast<const uint8_t*>(&game);
    return {std::vector<uint8_t>(backBuffer, backBuffer + kBufferBytes), std::vector<uint8_t>(s, s + sizeof game)};
}

bool insideACreature(const std::vector<Placed>& placed, int x, int y)
{
    for (const Placed& c : placed) {
        const int sx = x - c.x, sy = y - c.y;
        if (sx >= 0 && sx < kSpriteWidth && sy >= 0 && sy < kSpriteHeight &&
            sprite(c.colour)[sy * kSpriteWidth + sx] != 0)
            return true;
    }
    return false;
}

class Marks : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&game, 0, sizeof game);
        setUpFullWell();
        std::memcpy(&start, &game, sizeof game);
    }
    void TearDown() override { showMarks(false); }
    GameState start;
};

}  // namespace

TEST_F(Marks, ChangeNothingButPixelsInsideCreatures)
{
    const Drawn plain = drawWith(false);
    const Drawn marked = drawWith(true);
    EXPECT_EQ(plain.state, marked.state) << "the game's state must not see the marks";

    const std::vector<Placed> placed = creaturesOf(start);
    int changed = 0;
    for (int y = 0; y < kBufferHeight; ++y)
        for (int x = 0; x < kBufferWidth; ++x) {
            // Rows are stored bottom up: y = 0 is the last row in memory.
            const int at = (kBufferHeight - 1 - y) * kBufferWidth + x;
            if (plain.buffer[at] == marked.buffer[at])
                continue;
            ++changed;
            ASSERT_TRUE(insideACreature(placed, x, y)) << "pixel (" << x << ", " << y << ") changed outside";
        }
    // 47 cells, the piece and the next one make 49 creatures, so over 2450 pixels must change;
    // without this, marks that never show would pass.
    EXPECT_GT(changed, 50 * int(placed.size()));
}

TEST_F(Marks, EveryCreatureShowsItsWholeMark)
{
    drawWith(true);
    // Cells sit 24 rows apart but a sprite is 36 tall, so vertical neighbours overlap and a later
    // one could cover a mark.
    for (const Placed& c : creaturesOf(start)) {
        const uint8_t* m = mark(c.colour);
        for (int p = 0; p < kSpriteBytes; ++p) {
            if (m[p] == 0)
                continue;
            ASSERT_EQ(bufferPixel(c.x + p % kSpriteWidth, c.y + p / kSpriteWidth), m[p])
                << "the mark of colour " << c.colour << " at (" << c.x << ", " << c.y << ") is covered";
        }
    }
}

TEST_F(Marks, OffAgainIsThePlainPicture)
{
    const Drawn plain = drawWith(false);
    drawWith(true);
    EXPECT_EQ(drawWith(false).buffer, plain.buffer);
}
