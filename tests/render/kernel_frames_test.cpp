// Whole game frames drawn on every set of blit loops come out byte for byte
// the same: crowded wells with eyes, bubbles, vanishing cells, the falling
// piece, the score and snow, then the game-over picture laid over them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "shell/screens.h"
#include "tests/support/fake_host.h"
#include "tests/support/kernel_sets.h"

namespace {

// Random wells, mostly full, with a few vanishing cells; every frame's bytes
// one after the other.
std::string drawFrames()
{
    installFakeHost();
    std::mt19937 rng(11);
    std::string frames;
    for (int well = 0; well < 6; ++well) {
        for (int j = 0; j < kPlayfieldCells; ++j) {
            const unsigned roll = rng() % 20;
            game.playfield[j] = j < 7 || j >= 63 || roll == 0 ? kEmpty : roll == 1 ? kVanishStart : static_cast<CellCode>(roll % 6);
        }
        game.screenState = Playing;
        game.christmas = static_cast<uint8_t>(well % 2);
        game.backdropIndex = static_cast<uint8_t>(well % 4);
        game.gameOver = 0;
        game.fallStep = 3;
        game.fallingPiece = FallingPiece{static_cast<int8_t>(well % 6), 0, static_cast<int32_t>(well), 0};
        game.nextColour = static_cast<int8_t>((well + 1) % 6);
        game.idleClock = static_cast<int32_t>(rng());
        game.bobClock = static_cast<int32_t>(rng());
        for (int i = 0; i < kSnowFlakes; ++i)
            game.snowDepth[i] = static_cast<int32_t>(rng() % 224);
        createBackBuffer();
        for (int frame = 0; frame < 40; ++frame) {
            runGameFrame();
            frames.append(reinterpret_cast<const char*>(backBuffer), kBufferBytes);
        }
        overlayPicture(picture(GameOverPicture));
        frames.append(reinterpret_cast<const char*>(backBuffer), kBufferBytes);
    }
    return frames;
}

class KernelFrames : public EachKernelSet {};

}  // namespace

TEST_P(KernelFrames, AreTheBytesThePlainLoopsDraw)
{
    static const std::string plain = [] {
        const std::string now = blitKernelsName();
        useBlitKernels("plain");
        std::string frames = drawFrames();
        useBlitKernels(now.c_str());
        return frames;
    }();
    const std::string frames = drawFrames();
    ASSERT_EQ(frames.size(), plain.size());
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], plain[i]) << "frame " << i / kBufferBytes << ", byte " << i % kBufferBytes;
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelFrames, ::testing::Values("vector", "ssse3", "avx2"), kernelSetName);

// The backdrop and the cell pass in one banded pass leave the buffer, the
// game's state and the sounds just as the two steps one after the other do.
class FusedCellPass : public EachKernelSet {};

TEST_P(FusedCellPass, EqualsTheBackdropThenTheCells)
{
    std::mt19937 rng(3);
    for (int well = 0; well < 40; ++well) {
        installFakeHost();
        for (int j = 0; j < kPlayfieldCells; ++j) {
            const unsigned roll = rng() % 12;
            game.playfield[j] = roll < 6 ? static_cast<CellCode>(roll) : roll < 9 ? kEmpty : static_cast<CellCode>(6 + rng() % 249);
        }
        game.christmas = static_cast<uint8_t>(rng() % 2);
        game.backdropIndex = static_cast<uint8_t>(rng() % 5);
        game.idleClock = static_cast<int32_t>(rng());
        game.bobClock = static_cast<int32_t>(rng());
        game.vanishClock = static_cast<int32_t>(rng() % 34);
        const GameState start = game;
        std::memset(backBuffer, 9, kBufferBytes);
        drawFrameBackdrop();
        drawAndAdvanceCells();
        const std::string apart(reinterpret_cast<const char*>(backBuffer), kBufferBytes);
        const GameState after = game;
        const size_t sounds = fakeHost().sounds.size();

        installFakeHost();
        game = start;
        std::memset(backBuffer, 9, kBufferBytes);
        drawBackdropAndCells();
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(backBuffer), kBufferBytes), apart) << "well " << well;
        ASSERT_EQ(std::memcmp(&game, &after, sizeof game), 0) << "well " << well;
        ASSERT_EQ(fakeHost().sounds.size(), sounds) << "well " << well;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FusedCellPass, everyKernelSet(), kernelSetName);
