// Scripts of ticks, keys and field settings at the limits of each field's
// type, as a sim script may set them, run through the game's own tick. The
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
#include "replay/script.h"
#include "replay/state_keys.h"
#include "seam/host.h"
#include "shell/app.h"
#include "shell/window.h"
#include "tests/fuzz/quiet_host.h"

namespace {

// --- A host that shows nothing ----------------------------------------------

uint8_t window[kWindowPixels];
bool drawingContext = true;
bool quitPosted = false;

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
bool openScore(ScoreFileMode mode)
{
    return mode == ScoreFileMode::Write;  // no file to load; saves go nowhere
}

const Host kHost = [] {
    Host host = quietHost();
    host.postQuit = postQuit;
    host.getDrawingContext = getDrawingContext;
    host.copyToWindow = copyToWindow;
    host.openScoreFile = openScore;
    return host;
}();

// --- The fields and their extremes --------------------------------------------

// Every field a script may set, by the sim's own table, and set the way the
// sim sets it.
const StateKey* numericKeys[64];
int numericCount = 0;
const StateKey* blockKey = nullptr;

void findKeys()
{
    for (int i = 0; i < stateKeyCount(); ++i) {
        const StateKey& key = stateKeys()[i];
        if (!key.settable)
            continue;
        if (key.type == KeyType::ScoreBlock)
            blockKey = &key;
        else if (numericCount < 64)
            numericKeys[numericCount++] = &key;
    }
}

// Past the numeric keys: a cell, a snow flake, the score digits and the
// best-scores block.
enum Extra { kCell, kSnow, kScore, kBlock, kExtras };

// The values the rules compare against, and both ends of every type, brought
// into each field's range as the sim's `set` takes it.
constexpr int64_t kExtremes[] = {
    std::numeric_limits<int32_t>::min(),
    std::numeric_limits<int32_t>::min() + 1,
    -128, -127, -2, -1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 23, 24, 25, 26, 31, 32, 33,
    99, 100, 126, 127, 128, 214, 215, 216, 253, 254, 255, 256,
    std::numeric_limits<int32_t>::max() - 7,
    std::numeric_limits<int32_t>::max() - 1,
    std::numeric_limits<int32_t>::max(),
    std::numeric_limits<uint32_t>::max() - 1,
    std::numeric_limits<uint32_t>::max(),
};
constexpr int kExtremeCount = sizeof kExtremes / sizeof kExtremes[0];

int64_t inRange(const StateKey& key, int64_t value)
{
    long long low = 0, high = 0;
    numericRange(key, low, high);
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    return low + ((value - low) % span + span) % span;
}

// Sets field `field` (a numeric key, or numericCount + an Extra) from
// `value`; `index` picks the cell or the flake, `bytes` the digits or the
// block.
void setField(int field, int index, int64_t value, const uint8_t* bytes = nullptr, size_t byteCount = 0)
{
    Command c;
    c.op = Op::Set;
    if (field < numericCount) {
        c.field = numericKeys[field];
        c.value = inRange(*c.field, value);
    } else {
        auto byte = [&](size_t i) { return byteCount ? bytes[i % byteCount] : static_cast<uint8_t>(value); };
        switch (field - numericCount) {
        case kCell:
            c.op = Op::SetCell;
            c.index = index % kPlayfieldCells;
            c.value = static_cast<int32_t>(value);
            break;
        case kSnow:
            c.op = Op::SetSnowDepth;
            c.index = index % kSnowFlakes;
            c.value = static_cast<int32_t>(value);
            break;
        case kScore:
            c.op = index % 2 ? Op::SetLevel : Op::SetScore;
            for (int i = 0; i < (index % 2 ? 2 : 5); ++i)
                c.text += static_cast<char>('0' + byte(i) % 10);
            break;
        default:
            c.field = blockKey;
            for (int i = 0; i < kScoreBlockBytes; ++i) {
                static const char kHex[] = "0123456789abcdef";
                c.text += kHex[byte(i) >> 4];
                c.text += kHex[byte(i) & 15];
            }
            break;
        }
    }
    applySetup(c);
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

// Each field at each extreme, in each kind of screen, for a few ticks with
// both steering keys; then the piece's column and row at their ends
// together, the case the rules' index sums must survive.
void sweep()
{
    __sanitizer_set_death_callback(saySweepCase);
    // The picture screens share their handlers; one of each kind will do.
    static const ScreenState kScreens[] = {Splash, ThemeMenu, Playing, GameOver, FinalScores, Restart};
    for (int field = 0; field < numericCount + kExtras; ++field) {
        static const char* const kExtraNames[] = {"a cell", "a snow flake", "the score digits", "highScoreBlock"};
        sweepField = field < numericCount ? numericKeys[field]->name : kExtraNames[field - numericCount];
        // The index picks a cell or a flake, and the score or the level.
        const bool indexed = field == numericCount + kCell || field == numericCount + kSnow;
        const int indices = indexed ? 5 : field == numericCount + kScore ? 2 : 1;
        for (int64_t value : kExtremes) {
            sweepValue = value;
            for (ScreenState screen : kScreens) {
                sweepScreen = screen;
                int left = indices;
                for (int index : {0, 1, 31, 38, 79}) {
                    if (left-- == 0)
                        break;
                    startIn(screen);
                    setField(field, index, value);
                    for (int t = 0; t < (screen == Playing ? 12 : 4); ++t) {
                        if (t == 1 || t == 4)
                            key(true, t == 1 ? 0x25 : 0x27);
                        if (t == 7 || t == 9)
                            key(false, t == 7 ? 0x25 : 0x27);
                        tick();
                    }
                }
            }
        }
    }
    sweepField = "column and row together";
    for (int64_t column : kExtremes)
        for (int64_t row : kExtremes)
            for (int offset : {0, 24}) {  // stays in its row, or drops a row or lands
                sweepValue = column;
                startIn(Playing);
                game.fallingPiece.column = static_cast<int32_t>(column);
                game.fallingPiece.row = static_cast<int8_t>(row);
                game.fallingPiece.dropOffset = offset;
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
    findKeys();
    sweep();
    return 0;
}

// A script: a start screen, then commands of a few bytes each until the
// input ends or the program quits:
//   0-3  tick N (1..64)            4  a refused tick     5  a tick without drawing
//   6    key down CODE             7  key up CODE
//   8    set FIELD INDEX to an extreme
//   9    set FIELD INDEX to 4 raw bytes (digits and the block: the bytes that follow)
//   10   a tap (ends the script)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const ScreenState kStarts[] = {Playing, Playing, Playing, GameOver, FinalScores,
                                          Splash,  ThemeMenu, GameTypeMenu};
    startIn(kStarts[next() % (sizeof kStarts / sizeof kStarts[0])]);
    while (at < size && !quitPosted) {
        const uint8_t command = next() % 11;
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
        case 8:
        case 9: {
            const int field = next() % (numericCount + kExtras);
            const int index = next();
            if (command == 8) {
                setField(field, index, kExtremes[next() % kExtremeCount]);
                break;
            }
            uint32_t raw = 0;
            for (int b = 0; b < 4; ++b)
                raw = raw << 8 | next();
            setField(field, index, static_cast<int32_t>(raw), data + at, size - at);
            break;
        }
        default:
            appStep(Message{MsgStylusDown, 0, 0});
            break;
        }
    }
    return 0;
}
