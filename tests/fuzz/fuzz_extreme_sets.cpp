// Scripts of ticks, keys and field settings at the limits of each field's
// type, as a test host may set them, run through the game's own tick. The
// game only ever produces a narrow range of values, but nothing it does with
// any value may be undefined: the sanitizers stop at the first overflow,
// out-of-bounds index or bad shift.
//
// Every run first sweeps each field through its extreme values in every
// screen, so the known hard cases are always tried, whatever the fuzzer's
// time; then each input is a script (see runScript).
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>

#include "game/game_state.h"
#include "seam/host.h"
#include "shell/app.h"
#include "shell/window.h"

namespace {

// --- A host that shows nothing ----------------------------------------------

uint8_t window[kWindowPixels];
bool drawingContext = true;
bool quitPosted = false;

bool no()
{
    return false;
}
bool yes()
{
    return true;
}
int one()
{
    return 1;
}
void nothing() {}
void setTimer(uint32_t) {}
int getMessage(Message*)
{
    return 0;
}
intptr_t defaultProcessing(const Message&)
{
    return 0;
}
void postQuit(int)
{
    quitPosted = true;
}
bool getDrawingContext()
{
    return drawingContext;
}
void copyToWindow(const uint8_t* buffer, int x, int y, int w, int h)
{
    copyBufferToWindow(window, buffer, x, y, w, h);
}
void playSound(const char*, bool) {}
bool openScore(ScoreFileMode mode)
{
    return mode == ScoreFileMode::Write;  // no file to load; saves go nowhere
}
int readScore()
{
    return -1;
}
void writeScore(uint8_t) {}

const Host kHost = {
    .findRunningInstance = no,
    .registerWindowClass = yes,
    .createWindow = yes,
    .checkWindow = one,
    .showWindow = nothing,
    .updateWindow = nothing,
    .setTimer = setTimer,
    .getMessage = getMessage,
    .defaultProcessing = defaultProcessing,
    .postQuit = postQuit,
    .getDrawingContext = getDrawingContext,
    .releaseDrawingContext = nothing,
    .copyToWindow = copyToWindow,
    .playSound = playSound,
    .openScoreFile = openScore,
    .readScoreByte = readScore,
    .writeScoreByte = writeScore,
    .closeScoreFile = nothing,
};

// --- The fields and their extremes --------------------------------------------

enum class Type { I8, U8, I32, U32 };
struct Field {
    const char* name;
    void* where;
    Type type;
};

// Every scalar field of the state; the arrays follow below.
const Field kFields[] = {
    {"screenState", &game.screenState, Type::I32},
    {"stateTicks", &game.stateTicks, Type::U32},
    {"gameType", &game.gameType, Type::U8},
    {"christmas", &game.christmas, Type::U8},
    {"moveDelay", &game.moveDelay, Type::U8},
    {"fallStep", &game.fallStep, Type::U8},
    {"colour", &game.fallingPiece.colour, Type::I8},
    {"row", &game.fallingPiece.row, Type::I8},
    {"column", &game.fallingPiece.column, Type::I32},
    {"dropOffset", &game.fallingPiece.dropOffset, Type::I32},
    {"nextColour", &game.nextColour, Type::I8},
    {"sequencePos", &game.sequencePos, Type::I32},
    {"leftCountdown", &game.leftCountdown, Type::U8},
    {"rightCountdown", &game.rightCountdown, Type::U8},
    {"gameOver", &game.gameOver, Type::I32},
    {"levelNumber", &game.levelNumber, Type::U8},
    {"backdropIndex", &game.backdropIndex, Type::U8},
    {"pointsSinceLevel", &game.pointsSinceLevel, Type::U32},
    {"scoreDirty", &game.scoreDirty, Type::I32},
    {"idleClock", &game.idleClock, Type::I32},
    {"bobClock", &game.bobClock, Type::I32},
    {"vanishClock", &game.vanishClock, Type::I32},
    {"snowMix", &game.snowMix, Type::I32},
    {"tickPeriodMs", &game.tickPeriodMs, Type::U32},
    {"busy", &game.busy, Type::U32},
    {"screenWidth", &game.screenWidth, Type::I32},
    {"screenHeight", &game.screenHeight, Type::I32},
};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];
// Cells and snow flakes are the fields past the scalars.
constexpr int kCellField = kFieldCount;
constexpr int kSnowField = kFieldCount + 1;

// The values the rules compare against, and both ends of every type; each is
// cast to the field's type, so the ends of the narrower types come out of
// the wider ones.
constexpr int64_t kExtremes[] = {
    std::numeric_limits<int32_t>::min(),
    std::numeric_limits<int32_t>::min() + 1,
    -129, -128, -127, -2, -1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 23, 24, 25, 26, 31, 32, 33,
    99, 100, 126, 127, 128, 214, 215, 216, 253, 254, 255, 256,
    std::numeric_limits<int32_t>::max() - 7,
    std::numeric_limits<int32_t>::max() - 1,
    std::numeric_limits<int32_t>::max(),
    std::numeric_limits<uint32_t>::max() - 1,
    std::numeric_limits<uint32_t>::max(),
};
constexpr int kExtremeCount = sizeof kExtremes / sizeof kExtremes[0];

void setField(int field, int index, int64_t value)
{
    if (field == kCellField) {
        game.playfield[index % kPlayfieldCells] = static_cast<int32_t>(value);
        return;
    }
    if (field == kSnowField) {
        game.snowDepth[index % kSnowFlakes] = static_cast<int32_t>(value);
        return;
    }
    const Field& f = kFields[field % kFieldCount];
    switch (f.type) {
    case Type::I8:
        *static_cast<int8_t*>(f.where) = static_cast<int8_t>(value);
        break;
    case Type::U8:
        *static_cast<uint8_t*>(f.where) = static_cast<uint8_t>(value);
        break;
    case Type::I32:
        *static_cast<int32_t*>(f.where) = static_cast<int32_t>(value);
        break;
    case Type::U32:
        *static_cast<uint32_t*>(f.where) = static_cast<uint32_t>(value);
        break;
    }
}

// --- Running the game ------------------------------------------------------------

void tick(bool busy = false, bool context = true)
{
    if (busy)
        game.busy = 1;
    drawingContext = context;
    appStep(Message{MsgTimer, 1, 0});
    drawingContext = true;
    if (busy)
        game.busy = 0;
}

void key(bool down, uint8_t code)
{
    appStep(Message{down ? MsgKeyDown : MsgKeyUp, code, 0});
}

// A fresh start, in the given screen, with a well half full of every colour.
void startIn(ScreenState screen)
{
    loadProgramDefaults();
    installHost(&kHost);
    quitPosted = false;
    appStart();
    game.screenState = screen;
    game.gameType = screen == Playing ? 1 : game.gameType;
    for (int i = 35; i < 63; ++i)
        game.playfield[i] = (i * 5) % 7 == 6 ? kEmpty : (i * 5) % 7;
}

const char* sweepField = "";
int64_t sweepValue = 0;
ScreenState sweepScreen = 0;

void saySweepCase()
{
    std::fprintf(stderr, "in the sweep: %s = %lld in screen %d\n", sweepField, static_cast<long long>(sweepValue),
                 sweepScreen);
}

// Each field at each extreme, in each screen, for a few ticks with both
// steering keys; then the same with the piece's column, row and offset at
// their ends together, the case the rules' index sums must survive.
void sweep()
{
    __sanitizer_set_death_callback(saySweepCase);
    // The picture screens share their handlers; one of each kind will do.
    static const ScreenState kScreens[] = {Splash, ThemeMenu, Playing, GameOver, FinalScores, Restart};
    for (int field = 0; field <= kSnowField; ++field) {
        sweepField = field < kFieldCount ? kFields[field].name : field == kCellField ? "a cell" : "a snow flake";
        for (int64_t value : kExtremes) {
            sweepValue = value;
            for (ScreenState screen : kScreens) {
                sweepScreen = screen;
                for (int index : {0, 3, 31, 38, 79}) {
                    startIn(screen);
                    setField(field, index, value);
                    for (int t = 0; t < (screen == Playing ? 12 : 4); ++t) {
                        if (t == 1 || t == 4)
                            key(true, t == 1 ? 0x25 : 0x27);
                        if (t == 7 || t == 9)
                            key(false, t == 7 ? 0x25 : 0x27);
                        tick();
                    }
                    if (field < kCellField)
                        break;  // the index picks a cell or a flake only
                }
            }
        }
    }
    sweepField = "column, row and offset together";
    for (int64_t column : kExtremes)
        for (int64_t row : kExtremes)
            for (int64_t offset : {0, 24}) {  // stays in its row, or drops a row or lands
                sweepValue = column;
                startIn(Playing);
                game.fallingPiece.column = static_cast<int32_t>(column);
                game.fallingPiece.row = static_cast<int8_t>(row);
                game.fallingPiece.dropOffset = static_cast<int32_t>(offset);
                game.leftCountdown = 1;
                game.rightCountdown = 1;
                tick();
                tick();
            }
    __sanitizer_set_death_callback(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sweep();
    return 0;
}

// A script: a start screen, then commands of a few bytes each until the
// input ends or the program quits:
//   0-3  tick N (1..64)          4  a refused tick     5  a tick without drawing
//   6    key down CODE           7  key up CODE
//   8    set FIELD to an extreme 9  set FIELD to 4 raw bytes
//   10   set a cell or a flake   11 a tap (ends the script)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const ScreenState kStarts[] = {Playing, Playing, Playing, GameOver, FinalScores,
                                          Splash,  ThemeMenu, GameTypeMenu};
    startIn(kStarts[next() % (sizeof kStarts / sizeof kStarts[0])]);
    while (at < size && !quitPosted) {
        const uint8_t command = next() % 12;
        switch (command) {
        case 0:
        case 1:
        case 2:
        case 3:
            for (int n = next() % 64 + 1; n > 0; --n)
                tick();
            break;
        case 4:
            tick(true);
            break;
        case 5:
            tick(false, false);
            break;
        case 6:
        case 7:
            key(command == 6, next());
            break;
        case 8: {
            const int field = next() % (kFieldCount + 2);
            const int index = next();
            setField(field, index, kExtremes[next() % kExtremeCount]);
            break;
        }
        case 9: {
            const int field = next() % kFieldCount;
            uint32_t raw = 0;
            for (int b = 0; b < 4; ++b)
                raw = raw << 8 | next();
            setField(field, 0, static_cast<int32_t>(raw));
            break;
        }
        case 10: {
            const bool cell = next() % 2 == 0;
            const int index = next();
            setField(cell ? kCellField : kSnowField, index, kExtremes[next() % kExtremeCount]);
            break;
        }
        default:
            appStep(Message{MsgStylusDown, 0, 0});
            break;
        }
    }
    return 0;
}
