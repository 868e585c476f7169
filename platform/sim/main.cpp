// wobblix-sim: the game with no window, no sound device and no clock. A script
// says which messages arrive; the sim writes what the game did.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "shell/app.h"
#include "shell/window.h"
#include "platform/desktop/score_store.h"
#include "seam/host.h"
#include "shell/score_file.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "tools/asset_compiler/png_io.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kVersion = "wobblix-sim 3.1.0";

// --- What the sim has seen -------------------------------------------------

struct SoundRecord {
    uint64_t tick;
    const char* name;
    bool dropIfBusy;
};
struct PresentRecord {
    uint64_t tick;
    int width, height;
};

struct Sim {
    std::istream* script = nullptr;
    long line = 0;

    ScoreStore store;
    uint8_t window[kWindowPixels] = {};

    uint64_t ticks = 0;
    uint64_t messages = 0;
    std::vector<SoundRecord> sounds;
    std::vector<PresentRecord> presents;

    // The event being delivered, message by message.
    enum class Kind { None, Tick, Busy, NoDc, Press, Other };
    Kind kind = Kind::None;
    uint64_t remaining = 0;
    Message next{};
    bool pressUpPending = false;

    bool busyTickDelivered = false;
    bool noContext = false;
    bool quitPosted = false;
    int quitCode = 0;
    bool ended = false;
    int exitCode = 0;
};

Sim sim;

[[noreturn]] void scriptError(const std::string& what)
{
    std::cout.flush();
    std::fprintf(stderr, "wobblix-sim: line %ld: %s\n", sim.line, what.c_str());
    std::exit(2);
}

[[noreturn]] void usageError(const std::string& what)
{
    std::fprintf(stderr, "wobblix-sim: %s\nTry 'wobblix-sim --help'.\n", what.c_str());
    std::exit(2);
}

// --- Parsing ----------------------------------------------------------------

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == '#')
            break;
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::optional<long long> parseDecimal(const std::string& text, bool allowNegative)
{
    size_t at = 0;
    bool negative = false;
    if (allowNegative && !text.empty() && text[0] == '-') {
        negative = true;
        at = 1;
    }
    if (at >= text.size())
        return std::nullopt;
    // Leading zeros do not change the number; only its significant digits
    // must fit.
    while (at + 1 < text.size() && text[at] == '0')
        ++at;
    if (text.size() - at > 18)
        return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

uint64_t parseCount(const std::vector<std::string>& words)
{
    if (words.size() > 2)
        scriptError("'" + words[0] + "' takes at most one count");
    if (words.size() == 1)
        return 1;
    const auto n = parseDecimal(words[1], false);
    if (!n || *n < 1 || *n > 100000000)
        scriptError("count '" + words[1] + "' must be a whole number from 1 to 100000000");
    return static_cast<uint64_t>(*n);
}

uint8_t parseKey(const std::vector<std::string>& words)
{
    if (words.size() != 2)
        scriptError("'" + words[0] + "' takes one key");
    const std::string& key = words[1];
    static const struct {
        const char* name;
        uint8_t code;
    } kNames[] = {
        {"left", 0x25}, {"up", 0x26},   {"right", 0x27}, {"down", 0x28}, {"app1", 0xC1}, {"app2", 0xC2},
        {"app3", 0xC3}, {"app4", 0xC4}, {"space", 0x20}, {"enter", 0x0D}, {"esc", 0x1B},
    };
    for (const auto& entry : kNames)
        if (key == entry.name)
            return entry.code;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        return static_cast<uint8_t>(0x41 + (key[0] - 'a'));
    if (key.size() >= 3 && key.size() <= 4 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
        int value = 0;
        for (size_t i = 2; i < key.size(); ++i) {
            const char c = key[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                scriptError("unknown key '" + key + "'");
            value = value * 16 + digit;
        }
        return static_cast<uint8_t>(value);
    }
    scriptError("unknown key '" + key + "'");
}

// --- Setup ------------------------------------------------------------------

enum class FieldType { I8, U8, I32, U32 };
struct Field {
    const char* name;
    void* where;
    FieldType type;
};

const std::vector<Field>& scalarFields()
{
    static const std::vector<Field> fields = {
        {"screenState", &game.screenState, FieldType::I32},
        {"stateTicks", &game.stateTicks, FieldType::U32},
        {"gameType", &game.gameType, FieldType::U8},
        {"christmas", &game.christmas, FieldType::U8},
        {"moveDelay", &game.moveDelay, FieldType::U8},
        {"fallStep", &game.fallStep, FieldType::U8},
        {"colour", &game.fallingPiece.colour, FieldType::I8},
        {"row", &game.fallingPiece.row, FieldType::I8},
        {"column", &game.fallingPiece.column, FieldType::I32},
        {"dropOffset", &game.fallingPiece.dropOffset, FieldType::I32},
        {"nextColour", &game.nextColour, FieldType::I8},
        {"sequencePos", &game.sequencePos, FieldType::I32},
        {"leftCountdown", &game.leftCountdown, FieldType::U8},
        {"rightCountdown", &game.rightCountdown, FieldType::U8},
        {"gameOver", &game.gameOver, FieldType::I32},
        {"levelNumber", &game.levelNumber, FieldType::U8},
        {"backdropIndex", &game.backdropIndex, FieldType::U8},
        {"pointsSinceLevel", &game.pointsSinceLevel, FieldType::U32},
        {"scoreDirty", &game.scoreDirty, FieldType::I32},
        {"idleClock", &game.idleClock, FieldType::I32},
        {"bobClock", &game.bobClock, FieldType::I32},
        {"vanishClock", &game.vanishClock, FieldType::I32},
        {"snowMix", &game.snowMix, FieldType::I32},
        {"tickPeriodMs", &game.tickPeriodMs, FieldType::U32},
        {"busy", &game.busy, FieldType::U32},
        {"screenWidth", &game.screenWidth, FieldType::I32},
        {"screenHeight", &game.screenHeight, FieldType::I32},
    };
    return fields;
}

long long parseValue(const std::string& text, long long low, long long high, const std::string& what)
{
    const auto value = parseDecimal(text, true);
    if (!value || *value < low || *value > high)
        scriptError(what + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    ", not '" + text + "'");
    return *value;
}

void setDigits(const std::string& text, int count, int first, const std::string& what)
{
    if (text.size() != static_cast<size_t>(count))
        scriptError(what + " takes exactly " + std::to_string(count) + " decimal digits, not '" + text + "'");
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            scriptError(what + " takes exactly " + std::to_string(count) + " decimal digits, not '" + text + "'");
    }
    for (int i = 0; i < count; ++i)
        game.scoreLine[first + i] = static_cast<char16_t>(text[i]);
}

void runSet(const std::vector<std::string>& words)
{
    if (words.size() < 3)
        scriptError("'set' takes a field and a value");
    const std::string& field = words[1];
    if (field == "cell") {
        if (words.size() != 5)
            scriptError("'set cell' takes a row, a column and a code");
        const long long r = parseValue(words[2], 0, 11, "the row");
        const long long c = parseValue(words[3], 0, 6, "the column");
        if (r * 7 + c >= kPlayfieldCells)
            scriptError("cell (" + words[2] + ", " + words[3] + ") lies beyond the 80 cells");
        game.playfield[r * 7 + c] = static_cast<int32_t>(parseValue(
            words[4], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "a cell code"));
        return;
    }
    if (field == "snowDepth") {
        if (words.size() != 4)
            scriptError("'set snowDepth' takes a flake and a value");
        const long long i = parseValue(words[2], 1, 32, "the flake");
        game.snowDepth[i - 1] = static_cast<int32_t>(parseValue(
            words[3], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "snowDepth"));
        return;
    }
    if (words.size() != 3)
        scriptError("'set " + field + "' takes one value");
    if (field == "score") {
        setDigits(words[2], 5, 7, "'set score'");
        return;
    }
    if (field == "level") {
        setDigits(words[2], 2, 22, "'set level'");
        return;
    }
    for (const Field& f : scalarFields()) {
        if (field != f.name)
            continue;
        switch (f.type) {
        case FieldType::I8:
            *static_cast<int8_t*>(f.where) = static_cast<int8_t>(parseValue(words[2], -128, 127, field));
            break;
        case FieldType::U8:
            *static_cast<uint8_t*>(f.where) = static_cast<uint8_t>(parseValue(words[2], 0, 255, field));
            break;
        case FieldType::I32:
            *static_cast<int32_t*>(f.where) = static_cast<int32_t>(
                parseValue(words[2], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), field));
            break;
        case FieldType::U32:
            *static_cast<uint32_t*>(f.where) =
                static_cast<uint32_t>(parseValue(words[2], 0, std::numeric_limits<uint32_t>::max(), field));
            break;
        }
        return;
    }
    scriptError("unknown field '" + field + "'");
}

// --- Inspection -------------------------------------------------------------

// Code units as a JSON string: printable ASCII as it is, everything else as
// \uXXXX, so a damaged table shows exactly what it holds.
std::string codeUnitsJson(const char16_t* units, int count)
{
    std::string out = "\"";
    for (int i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0x20 && u <= 0x7E) {
            out += static_cast<char>(u);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
            out += escape;
        }
    }
    return out + "\"";
}

std::string dumpText()
{
    // The strings with raw code units are put in by hand; placeholders keep
    // their places in the library's output.
    std::vector<std::string> literals;
    auto placeholder = [&](std::string literal) {
        literals.push_back(std::move(literal));
        return "@@units" + std::to_string(literals.size() - 1) + "@@";
    };

    Json j;
    j["screenState"] = game.screenState;
    j["stateTicks"] = game.stateTicks;
    j["gameType"] = game.gameType;
    j["christmas"] = game.christmas;
    j["moveDelay"] = game.moveDelay;
    j["fallStep"] = game.fallStep;
    j["playfield"] = Json::array();
    for (int32_t cell : game.playfield)
        j["playfield"].push_back(cell);
    j["fallingPiece"] = {{"colour", game.fallingPiece.colour},
                         {"row", game.fallingPiece.row},
                         {"column", game.fallingPiece.column},
                         {"dropOffset", game.fallingPiece.dropOffset}};
    j["nextColour"] = game.nextColour;
    j["sequencePos"] = game.sequencePos;
    j["leftCountdown"] = game.leftCountdown;
    j["rightCountdown"] = game.rightCountdown;
    j["gameOver"] = game.gameOver;
    j["scoreLine"] = placeholder(codeUnitsJson(game.scoreLine, kScoreLineUnits - 1));
    j["levelNumber"] = game.levelNumber;
    j["backdropIndex"] = game.backdropIndex;
    j["pointsSinceLevel"] = game.pointsSinceLevel;
    j["scoreDirty"] = game.scoreDirty;
    j["highScores"] = Json::array();
    for (int e = 0; e < kEntries; ++e) {
        const char16_t* entry = game.highScores + e * kEntryUnits;
        int length = 0;
        while (length < kEntryUnits && entry[length] != 0)
            ++length;
        j["highScores"].push_back(placeholder(codeUnitsJson(entry, length)));
    }
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    std::string hex;
    for (uint8_t b : block) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    j["highScoreBlock"] = hex;
    j["idleClock"] = game.idleClock;
    j["bobClock"] = game.bobClock;
    j["vanishClock"] = game.vanishClock;
    j["snowMix"] = game.snowMix;
    j["snowDepth"] = Json::array();
    for (int32_t depth : game.snowDepth)
        j["snowDepth"].push_back(depth);
    j["tickPeriodMs"] = game.tickPeriodMs;
    j["busy"] = game.busy;
    j["screenWidth"] = game.screenWidth;
    j["screenHeight"] = game.screenHeight;
    j["ticks"] = sim.ticks;
    j["messages"] = sim.messages;
    j["sounds"] = Json::array();
    for (const SoundRecord& s : sim.sounds)
        j["sounds"].push_back(Json::array({s.tick, s.name, s.dropIfBusy}));
    j["presents"] = Json::array();
    for (const PresentRecord& p : sim.presents)
        j["presents"].push_back(Json::array({p.tick, p.width, p.height}));
    j["ended"] = sim.ended;
    j["exitCode"] = sim.ended ? Json(sim.exitCode) : Json(nullptr);

    std::string text = j.dump();
    for (size_t i = literals.size(); i-- > 0;) {
        const std::string token = "\"@@units" + std::to_string(i) + "@@\"";
        const size_t at = text.find(token);
        text.replace(at, token.size(), literals[i]);
    }
    sim.sounds.clear();
    sim.presents.clear();
    return text + "\n";
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            scriptError("cannot write '" + path + "': " + std::strerror(errno));
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        scriptError("cannot write '" + path + "': " + ec.message());
    }
}

void writeIndicesAsPng(const std::string& path, const uint8_t* topRowFirst, int width, int height)
{
    const Rgb* colours = palette();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb[3 * i] = colours[topRowFirst[i]].r;
        rgb[3 * i + 1] = colours[topRowFirst[i]].g;
        rgb[3 * i + 2] = colours[topRowFirst[i]].b;
    }
    std::string error;
    if (!writeRgbPng(path, width, height, rgb, error))
        scriptError(error);
}

void runInspection(const std::vector<std::string>& words)
{
    if (words.size() != 2)
        scriptError("'" + words[0] + "' takes one path");
    const std::string& path = words[1];
    if (words[0] == "dump") {
        const std::string text = dumpText();
        if (path == "-") {
            std::cout << text;
            std::cout.flush();
        } else {
            writeWholeFile(path, text);
        }
    } else if (words[0] == "shot") {
        writeIndicesAsPng(path, sim.window, kWindowWidth, kWindowHeight);
    } else if (words[0] == "buffer") {
        std::vector<uint8_t> topFirst(kBufferBytes);
        for (int y = 0; y < kBufferHeight; ++y)
            std::memcpy(&topFirst[y * kBufferWidth], &bufferPixel(0, y), kBufferWidth);
        writeIndicesAsPng(path, topFirst.data(), kBufferWidth, kBufferHeight);
    } else {
        writeWholeFile(path, std::string(reinterpret_cast<const char*>(backBuffer), kBufferBytes));
    }
}

// --- The script -------------------------------------------------------------

// Reads lines until one is an event, running inspection and setup lines on
// the way. False at the end of the script.
bool readEvent()
{
    std::string text;
    while (std::getline(*sim.script, text)) {
        ++sim.line;
        const std::vector<std::string> words = splitWords(text);
        if (words.empty())
            continue;
        const std::string& command = words[0];
        if (command == "dump" || command == "shot" || command == "buffer" || command == "raw") {
            runInspection(words);
            continue;
        }
        if (command == "set") {
            runSet(words);
            continue;
        }

        Sim::Kind kind;
        Message message{};
        uint64_t count = 1;
        if (command == "tick" || command == "busy" || command == "nodc") {
            count = parseCount(words);
            kind = command == "tick" ? Sim::Kind::Tick : command == "busy" ? Sim::Kind::Busy : Sim::Kind::NoDc;
            message = Message{MsgTimer, 1, 0};
        } else if (command == "down" || command == "up" || command == "press") {
            const uint8_t key = parseKey(words);
            kind = command == "press" ? Sim::Kind::Press : Sim::Kind::Other;
            message = Message{command == "up" ? MsgKeyUp : MsgKeyDown, key, 0};
        } else if (command == "tap" || command == "close" || command == "destroy") {
            if (words.size() != 1)
                scriptError("'" + command + "' takes no argument");
            kind = Sim::Kind::Other;
            message = Message{command == "tap" ? MsgStylusDown : command == "close" ? MsgClose : MsgDestroy, 0, 0};
        } else if (command == "msg") {
            count = parseCount(words);
            kind = Sim::Kind::Other;
            message = Message{MsgPaint, 0, 0};
        } else {
            scriptError("unknown command '" + command + "'");
        }
        if (sim.ended)
            scriptError("'" + command + "' after the program has ended");
        sim.kind = kind;
        sim.remaining = count;
        sim.next = message;
        return true;
    }
    return false;
}

// --- The host ---------------------------------------------------------------

bool simFindRunningInstance()
{
    return false;
}
bool simRegisterWindowClass()
{
    return true;
}
bool simCreateWindow()
{
    return true;
}
int simCheckWindow()
{
    return 1;
}
void simNothing() {}
void simSetTimer(uint32_t) {}

int simGetMessage(Message* out)
{
    if (sim.busyTickDelivered) {
        game.busy = 0;
        sim.busyTickDelivered = false;
    }
    sim.noContext = false;
    if (sim.quitPosted) {
        *out = Message{MsgQuit, static_cast<uintptr_t>(sim.quitCode), 0};
        return 0;
    }
    if (sim.pressUpPending) {
        sim.pressUpPending = false;
        *out = sim.next;
        out->code = MsgKeyUp;
        ++sim.messages;
        return 1;
    }
    while (sim.remaining == 0)
        if (!readEvent())
            return 0;
    --sim.remaining;
    *out = sim.next;
    ++sim.messages;
    switch (sim.kind) {
    case Sim::Kind::Tick:
        ++sim.ticks;
        break;
    case Sim::Kind::Busy:
        ++sim.ticks;
        game.busy = 1;
        sim.busyTickDelivered = true;
        break;
    case Sim::Kind::NoDc:
        ++sim.ticks;
        sim.noContext = true;
        break;
    case Sim::Kind::Press:
        sim.pressUpPending = true;
        break;
    default:
        break;
    }
    return 1;
}

intptr_t simDefaultProcessing(const Message&)
{
    return 0;
}

void simPostQuit(int code)
{
    sim.quitPosted = true;
    sim.quitCode = code;
}

bool simGetDrawingContext()
{
    return !sim.noContext;
}

void simCopyToWindow(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    copyBufferToWindow(sim.window, buffer, destX, destY, width, height);
    sim.presents.push_back(PresentRecord{sim.ticks, width, height});
}

void simPlaySound(const char* name, bool dropIfBusy)
{
    const SoundAsset* sound = findSound(name);
    sim.sounds.push_back(SoundRecord{sim.ticks, sound ? sound->name : "?", dropIfBusy});
}

bool simOpenScoreFile(ScoreFileMode mode)
{
    return mode == ScoreFileMode::Read ? sim.store.openRead() : sim.store.openWrite();
}
int simReadScoreByte()
{
    return sim.store.readByte();
}
void simWriteScoreByte(uint8_t byte)
{
    sim.store.writeByte(byte);
}
void simCloseScoreFile()
{
    sim.store.close();
}

const Host kSimHost = {
    .findRunningInstance = simFindRunningInstance,
    .registerWindowClass = simRegisterWindowClass,
    .createWindow = simCreateWindow,
    .checkWindow = simCheckWindow,
    .showWindow = simNothing,
    .updateWindow = simNothing,
    .setTimer = simSetTimer,
    .getMessage = simGetMessage,
    .defaultProcessing = simDefaultProcessing,
    .postQuit = simPostQuit,
    .getDrawingContext = simGetDrawingContext,
    .releaseDrawingContext = simNothing,
    .copyToWindow = simCopyToWindow,
    .playSound = simPlaySound,
    .openScoreFile = simOpenScoreFile,
    .readScoreByte = simReadScoreByte,
    .writeScoreByte = simWriteScoreByte,
    .closeScoreFile = simCloseScoreFile,
};

// --- Assets -----------------------------------------------------------------

int exportAssets(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "wobblix-sim: cannot make '%s': %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    auto write = [&](const std::string& name, const void* bytes, size_t size) {
        const fs::path path = fs::path(folder) / name;
        const fs::path temp = path.string() + ".partial";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        out.close();
        std::error_code renameError;
        if (out)
            fs::rename(temp, path, renameError);
        if (!out || renameError) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            std::fprintf(stderr, "wobblix-sim: cannot write '%s'\n", path.c_str());
            return false;
        }
        return true;
    };
    char name[32];
    for (int i = 0; i < kPictureCount; ++i) {
        std::snprintf(name, sizeof name, "picture-%02d.raw", i);
        if (!write(name, picture(i), kPictureBytes))
            return 1;
    }
    for (int i = 0; i < kSpriteCount; ++i) {
        std::snprintf(name, sizeof name, "sprite-%02d.raw", i);
        if (!write(name, sprite(i), kSpriteBytes))
            return 1;
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundAsset& sound = soundAsset(i);
        if (!write(std::string(sound.name) + ".wav", sound.bytes, sound.size))
            return 1;
    }
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = palette()[i].r;
        rgb[3 * i + 1] = palette()[i].g;
        rgb[3 * i + 2] = palette()[i].b;
    }
    return write("palette.raw", rgb, sizeof rgb) ? 0 : 1;
}

void printHelp()
{
    std::printf(
        "Usage: wobblix-sim [--score-file PATH] [SCRIPT]\n"
        "       wobblix-sim --export-assets DIR\n"
        "       wobblix-sim --help | --version\n\n"
        "Runs the game with no window, no sound and no clock. SCRIPT (or standard\n"
        "input, or '-') says which messages arrive, one command a line:\n"
        "  events:     tick [N], down KEY, up KEY, press KEY, tap, close, destroy,\n"
        "              msg [N], busy [N], nodc [N]\n"
        "  inspection: dump PATH|-, shot PATH, buffer PATH, raw PATH\n"
        "  setup:      set FIELD VALUE, set cell R C CODE, set snowDepth I VALUE,\n"
        "              set score DDDDD, set level DD\n"
        "KEY is left, up, right, down, app1..app4, space, enter, esc, a..z or 0xNN.\n\n"
        "--score-file PATH  the best-scores file read at start-up and written on saves\n"
        "                   (without it nothing is read or written)\n"
        "--export-assets DIR  writes the embedded pictures, sprites, sounds and palette\n\n"
        "Exit status: 0 when the whole script ran, 2 on a usage or script error.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG instead of ending the sim.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::string scriptPath;
    std::string scorePath;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (arg == "--export-assets") {
            if (i + 1 >= argc)
                usageError("--export-assets needs a folder");
            if (argc != 3)
                usageError("--export-assets takes nothing else");
            return exportAssets(argv[i + 1]);
        }
        if (arg == "--score-file") {
            if (i + 1 >= argc)
                usageError("--score-file needs a path");
            scorePath = argv[++i];
            if (scorePath.empty())
                usageError("--score-file needs a path");
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            usageError("unknown option '" + arg + "'");
        }
        if (haveScript)
            usageError("only one script may be given");
        scriptPath = arg;
        haveScript = true;
    }

    std::ifstream file;
    sim.script = &std::cin;
    if (haveScript && scriptPath != "-") {
        file.open(scriptPath);
        if (!file)
            usageError("cannot open script '" + scriptPath + "': " + std::strerror(errno));
        sim.script = &file;
    }
    sim.store = ScoreStore(scorePath);

    loadProgramDefaults();
    installHost(&kSimHost);
    const int code = appMain();
    if (sim.quitPosted) {
        sim.ended = true;
        sim.exitCode = code;
        // The loop is over; inspection and setup may still follow, and
        // readEvent refuses any further event.
        readEvent();
    }
    return 0;
}
