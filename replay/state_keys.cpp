/*
 * Maps the names that scripts use onto the running game's variables and the host's counters, and
 * turns their values into text and back. One table, kKeys, pairs a name with a type tag and, for
 * game fields, an untyped pointer into `game`; the functions after it switch on that tag to choose
 * a cast, a number range or a text form. Values are read through scalarText and written through
 * applySetup, which relies on a command checked beforehand. Host values have no pointer and come
 * in through HostCounters instead.
 */
#include "replay/state_keys.h"

#include <cstdio>
#include <limits>

#include "game/game_state.h"
#include "game/scoring.h"
#include "replay/hex.h"
#include "replay/script.h"
#include "shell/score_file.h"

namespace {

// The parameter type and the KeyType tag are fixed together here, so a field of another type fails
// to compile instead of meeting the wrong cast in scalarText or applySetup.
constexpr StateKey game8(const char* name, int8_t* field, bool inPiece = false)
{
    return {name, KeyType::Int8, field, 0, HostValue::None, true, inPiece};
}
constexpr StateKey gameU8(const char* name, uint8_t* field)
{
    return {name, KeyType::UInt8, field, 0, HostValue::None, true, false};
}
constexpr StateKey game32(const char* name, int32_t* field, bool inPiece = false)
{
    return {name, KeyType::Int32, field, 0, HostValue::None, true, inPiece};
}
constexpr StateKey gameU32(const char* name, uint32_t* field)
{
    return {name, KeyType::UInt32, field, 0, HostValue::None, true, false};
}
// Tag and void pointer come separately, so the compiler cannot tell whether they match; the row in
// kKeys has to pair them correctly. These keys cannot be set as a whole.
constexpr StateKey gameWhole(const char* name, KeyType type, void* field, int length = 0)
{
    return {name, type, field, length, HostValue::None, false, false};
}
constexpr StateKey hostKey(const char* name, KeyType type, HostValue value)
{
    return {name, type, nullptr, 0, value, false, false};
}

// highScores and highScoreBlock point at the same array: the first is the table as lines, the
// second its settable hex form. That row is spelled out because gameWhole would make it
// unsettable.
const StateKey kKeys[] = {
    game32("screenState", &game.screenState),
    gameU32("stateTicks", &game.stateTicks),
    gameU8("gameType", &game.gameType),
    gameU8("christmas", &game.christmas),
    gameU8("moveDelay", &game.moveDelay),
    gameU8("fallStep", &game.fallStep),
    gameWhole("playfield", KeyType::Int32List, game.playfield, kPlayfieldCells),
    gameWhole("fallingPiece", KeyType::Piece, &game.fallingPiece),
    game8("nextColour", &game.nextColour),
    game32("sequencePos", &game.sequencePos),
    gameU8("leftCountdown", &game.leftCountdown),
    gameU8("rightCountdown", &game.rightCountdown),
    game32("gameOver", &game.gameOver),
    gameWhole("scoreLine", KeyType::ScoreLine, game.scoreLine),
    gameU8("levelNumber", &game.levelNumber),
    gameU8("backdropIndex", &game.backdropIndex),
    gameU32("pointsSinceLevel", &game.pointsSinceLevel),
    game32("scoreDirty", &game.scoreDirty),
    gameWhole("highScores", KeyType::ScoreTable, game.highScores),
    {"highScoreBlock", KeyType::ScoreBlock, game.highScores, 0, HostValue::None, true, false},
    game32("idleClock", &game.idleClock),
    game32("bobClock", &game.bobClock),
    game32("vanishClock", &game.vanishClock),
    game32("snowMix", &game.snowMix),
    gameWhole("snowDepth", KeyType::Int32List, game.snowDepth, kSnowFlakes),
    gameU32("tickPeriodMs", &game.tickPeriodMs),
    gameU32("busy", &game.busy),
    game32("screenWidth", &game.screenWidth),
    game32("screenHeight", &game.screenHeight),
    hostKey("ticks", KeyType::Count, HostValue::Ticks),
    hostKey("messages", KeyType::Count, HostValue::Messages),
    hostKey("sounds", KeyType::Sounds, HostValue::Sounds),
    hostKey("presents", KeyType::Presents, HostValue::Presents),
    hostKey("ended", KeyType::Flag, HostValue::Ended),
    hostKey("exitCode", KeyType::ExitCode, HostValue::ExitCode),
    game8("colour", &game.fallingPiece.colour, true),
    game8("row", &game.fallingPiece.row, true),
    game32("column", &game.fallingPiece.column, true),
    game32("dropOffset", &game.fallingPiece.dropOffset, true),
};

}  // namespace

const StateKey* stateKeys()
{
    return kKeys;
}

// Includes the inPiece rows at the end, so a loop over top-level keys has to skip those itself.
int stateKeyCount()
{
    return static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
}

// Finds the inPiece members by their bare names too, such as "row". An unknown name gives null.
const StateKey* findStateKey(std::string_view name)
{
    for (const StateKey& key : kKeys)
        if (name == key.name)
            return &key;
    return nullptr;
}

// Score line and score block count as scalars because each has a single text form. A new KeyType
// lands in the default and is scalar too, so it then needs a case in scalarText, which otherwise
// returns an empty string.
bool isScalar(const StateKey& key)
{
    switch (key.type) {
    case KeyType::Int32List:
    case KeyType::Piece:
    case KeyType::ScoreTable:
    case KeyType::Sounds:
    case KeyType::Presents:
        return false;
    default:
        return true;
    }
}

// Types without a number range, such as Flag or ScoreLine, come back as 0 to 0, so the caller has
// to look at the type first.
void numericRange(const StateKey& key, long long& low, long long& high)
{
    low = 0;
    high = 0;
    switch (key.type) {
    case KeyType::Int8:
        low = std::numeric_limits<int8_t>::min();
        high = std::numeric_limits<int8_t>::max();
        break;
    case KeyType::UInt8:
        high = std::numeric_limits<uint8_t>::max();
        break;
    case KeyType::Int32:
    case KeyType::ExitCode:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        break;
    case KeyType::UInt32:
        high = std::numeric_limits<uint32_t>::max();
        break;
    case KeyType::Count:
        high = 999999999999999999;  // as many digits as a script's number may have
        break;
    default:
        break;
    }
}

// The small integers are promoted to int by std::to_string, so an int8_t of -1 reads "-1" and not
// a character. Only single values have a text here; lists, tables and host recordings give an
// empty string.
std::string scalarText(const StateKey& key, const HostCounters& counters)
{
    switch (key.type) {
    case KeyType::Int8:
        return std::to_string(*static_cast<const int8_t*>(key.field));
    case KeyType::UInt8:
        return std::to_string(*static_cast<const uint8_t*>(key.field));
    case KeyType::Int32:
        return std::to_string(*static_cast<const int32_t*>(key.field));
    case KeyType::UInt32:
        return std::to_string(*static_cast<const uint32_t*>(key.field));
    case KeyType::ScoreLine:
        // One unit less than the array holds, which leaves the closing NUL out of the text.
        return codeUnitsJson(game.scoreLine, kScoreLineUnits - 1);
    case KeyType::ScoreBlock:
        return scoreBlockHex();
    case KeyType::Count:
        return std::to_string(key.host == HostValue::Ticks ? counters.ticks : counters.messages);
    case KeyType::Flag:
        return counters.ended ? "true" : "false";
    case KeyType::ExitCode:
        return counters.ended ? std::to_string(counters.exitCode) : "null";
    default:
        return {};
    }
}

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
            // The longest escape is a backslash, u and four digits, as a char16_t never exceeds
            // 0xFFFF; with the NUL that takes seven of the eight bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
            out += escape;
        }
    }
    return out + "\"";
}

std::string scoreBlockHex()
{
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    return blockHex(block);
}

std::string blockHex(const uint8_t (&block)[kScoreBlockBytes])
{
    std::string hex(2 * kScoreBlockBytes, '0');
    hexFromBytes(block, kScoreBlockBytes, hex.data());
    return hex;
}

// Starts from the block the game holds now, so the buffer is fully initialised before the hex
// digits are written over it.
void setScoreBlockHex(std::string_view hex)
{
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    bytesFromHex(hex, block, kScoreBlockBytes);
    setHighScoreBlock(block);
}

// Values are narrowed without a range check: 300 for a uint8_t field would be stored as 44.
// Ranges, indexes and text lengths must therefore be settled before a command gets here, and
// Op::Set needs a non-null `field`.
void applySetup(const Command& command)
{
    switch (command.op) {
    case Op::Set:
        switch (command.field->type) {
        case KeyType::Int8:
            *static_cast<int8_t*>(command.field->field) = static_cast<int8_t>(command.value);
            break;
        case KeyType::UInt8:
            *static_cast<uint8_t*>(command.field->field) = static_cast<uint8_t>(command.value);
            break;
        case KeyType::Int32:
            *static_cast<int32_t*>(command.field->field) = static_cast<int32_t>(command.value);
            break;
        case KeyType::UInt32:
            *static_cast<uint32_t*>(command.field->field) = static_cast<uint32_t>(command.value);
            break;
        case KeyType::ScoreBlock:
            setScoreBlockHex(command.text);
            break;
        default:
            break;
        }
        break;
    case Op::SetCell:
        game.playfield[command.index] = static_cast<CellCode>(command.value);
        break;
    case Op::SetSnowDepth:
        game.snowDepth[command.index] = static_cast<int32_t>(command.value);
        break;
    case Op::SetScore:
    case Op::SetLevel: {
        // Score and level digits sit in the same line of text and differ only in where they start.
        // The length of `text` alone decides how many units are overwritten.
        const int first = command.op == Op::SetScore ? kScoreDigitsAt : kLevelDigitsAt;
        for (size_t i = 0; i < command.text.size(); ++i)
            game.scoreLine[first + i] = static_cast<char16_t>(command.text[i]);
        break;
    }
    default:
        break;
    }
}
