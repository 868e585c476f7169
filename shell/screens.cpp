#include "shell/screens.h"

#include "game/game_state.h"
#include "game/playfield.h"
#include "game/scoring.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "seam/host.h"
#include "shell/frame_cycle.h"
#include "shell/score_file.h"

namespace {

constexpr uint32_t kShortLimit = 100;
constexpr uint32_t kMenuLimit = 400;
constexpr uint32_t kKeyGuard = 20;
constexpr uint32_t kThemeKeyGuard = 25;

void toNextScreen()
{
    game.screenState += 1;
    game.stateTicks = 0;
}

void runPictureScreen(int pictureId)
{
    drawPicture(picture(pictureId));
    if (game.stateTicks > kShortLimit)
        toNextScreen();
}

void startLevelOne()
{
    game.levelNumber = 1;
    setLevelUnitsDigitOne();
}

void runGameTypeMenu()
{
    drawPicture(picture(GameTypeMenuPicture));
    if (game.stateTicks > kMenuLimit) {
        game.screenState = ThemeMenu;
        game.stateTicks = 0;
        game.gameType = 1;
    }
    startLevelOne();
}

void runThemeMenu()
{
    drawPicture(picture(ThemeMenuPicture));
    if (game.stateTicks > kMenuLimit) {
        game.screenState = Playing;
        game.stateTicks = 0;
        game.christmas = 0;
    }
}

void runGameOver()
{
    overlayPicture(picture(GameOverPicture));
    if (game.stateTicks > kShortLimit)
        toNextScreen();
}

// Only the well, the screen clock, the piece's place and the score text are
// reset: colours, the sequence position, a pending sideways move, the points
// towards the next level and the clocks carry into the next game.
void runRestart()
{
    for (CellCode& cell : game.playfield)
        cell = kEmpty;
    game.stateTicks = 0;
    game.fallingPiece.dropOffset = 0;
    game.fallingPiece.column = 3;
    game.gameOver = 0;
    game.screenState = Splash;
    clearScoreAndLevelDigits();
}

void runFinalScores()
{
    drawBestScores();
    saveHighScores();
}

// Reads screenState afresh before each test, so a screen that hands over runs
// the screen it entered in the same tick, which draws over it.
void dispatchScreens()
{
    if (game.screenState == Splash)
        runPictureScreen(SplashPicture);
    if (game.screenState == Title)
        runPictureScreen(TitlePicture);
    if (game.screenState == BestScores)
        drawBestScores();
    if (game.screenState == GameTypeMenu)
        runGameTypeMenu();
    if (game.screenState == ThemeMenu)
        runThemeMenu();
    if (game.screenState == Playing)
        runGameFrame();
    if (game.screenState == GameOver)
        runGameOver();
    if (game.screenState == FinalScores)
        runFinalScores();
    if (game.screenState == Credits)
        runPictureScreen(CreditsPicture);
    if (game.screenState == Restart)
        runRestart();
}

}  // namespace

void initGameState()
{
    for (CellCode& cell : game.playfield)
        cell = kEmpty;
    startLevelOne();
    game.gameOver = 0;
    game.backdropIndex = 0;
    loadHighScores();
    game.fallingPiece.colour = 0;
    game.nextColour = 1;
    game.screenState = Splash;
    game.stateTicks = 0;
    game.christmas = 0;
}

bool isLeftKey(uint8_t code)
{
    const int low = code & 7;
    return code == 0x25 || low == 1 || low == 2;
}

bool isRightKey(uint8_t code)
{
    const int low = code & 7;
    return code == 0x27 || low == 3 || low == 4;
}

void applySpeedTable()
{
    game.moveDelay = 5;
    game.fallStep = 3;
    const uint32_t period = game.tickPeriodMs;
    if (period <= 40) {
        game.moveDelay = 5;
        game.fallStep = 3;
    }
    if (period > 40) {
        game.moveDelay = 4;
        game.fallStep = 3;
    }
    if (period > 50) {
        game.moveDelay = 3;
        game.fallStep = 4;
    }
    if (period > 66) {
        game.moveDelay = 2;
        game.fallStep = 5;
    }
    if (period > 100) {
        game.moveDelay = 1;
        game.fallStep = 6;
    }
}

void drawBestScores()
{
    drawPicture(picture(BestScoresPicture));
    recordBestScore();
    drawBestScoreLines();
    if (game.stateTicks > kShortLimit)
        toNextScreen();
}

void runGameFrame()
{
    drawBackdropAndCells();
    advanceFrameClocks();
    if (game.gameOver == 0) {
        advanceFall();
        drawFallingPiece();
        drawPreview();
    }
    settleDiagonally();
    clearTriples();
    applySideMoves();
    drawScoreLine();
    if (game.christmas != 0)
        moveAndDrawSnow();
}

void TickDriver()
{
    // Two state ticks to every timer tick: every screen's limits were set in
    // these half-ticks, so a limit of 100 is about 50 timer ticks, two seconds.
    game.stateTicks += 2;
    checkLevelUp();
    if (frameGuardRefuses())
        return;
    applySpeedTable();
    if (!beginFrame())
        return;
    dispatchScreens();
    presentFrame();
    endFrame();
}

void handleKey(uint8_t code)
{
    // The steps run in turn, each seeing the screen the previous one left, so
    // the key that picks the theme also arms a sideways move in the new game.
    if (game.screenState == Splash || game.screenState == Title || game.screenState == BestScores) {
        if (game.stateTicks > kKeyGuard) {
            toNextScreen();
            host().playSound("SOUND01", true);
        }
    }

    if (game.screenState == GameTypeMenu) {
        if (game.stateTicks <= kKeyGuard)
            return;
        if (isLeftKey(code) || isRightKey(code)) {
            game.stateTicks = 0;
            startLevelOne();
            game.screenState = ThemeMenu;
            game.gameType = isLeftKey(code) ? 1 : 2;
        }
        host().playSound("SOUND01", true);
    }

    if (game.screenState == ThemeMenu) {
        if (game.stateTicks <= kThemeKeyGuard)
            return;
        // stateTicks runs on from here, so a game picked by key starts on
        // partial copies until the next multiple of 32.
        if (isLeftKey(code) || isRightKey(code)) {
            game.screenState = Playing;
            game.christmas = isLeftKey(code) ? 0 : 1;
            host().playSound("SOUND01", true);
        }
    }

    if (game.screenState == Playing && game.leftCountdown == 0 && game.rightCountdown == 0) {
        if (isLeftKey(code))
            game.leftCountdown = game.moveDelay;
        else if (isRightKey(code))
            game.rightCountdown = game.moveDelay;
    }
}

void handleTap()
{
    if (game.screenState != Playing)
        return;
    game.stateTicks = 0;
    game.screenState = GameOver;
    drawBestScores();
    saveHighScores();
}
