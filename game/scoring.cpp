/*
 * Keeps the score, the level and the best-scores table as digit characters inside the text that is
 * shown, so that text is itself the counter. Points enter through addPoint or addPoints, which
 * also raise pointsSinceLevel and scoreDirty; checkLevelUp later uses up the first and
 * recordBestScore the second. Digits are changed through setDigit.
 */
#include "game/scoring.h"

#include <algorithm>

#include "game/game_state.h"

namespace {

constexpr int kScoreFirst = kScoreDigitsAt;  // ten-thousands digit
constexpr int kScoreUnits = kScoreDigitsAt + kScoreDigits - 1;
constexpr int kLevelTens = kLevelDigitsAt;
constexpr int kLevelUnits = kLevelDigitsAt + kLevelDigits - 1;
constexpr int kEntryDigits = 5;  // the entry's five digits from here
constexpr uint32_t kLevelPoints = 1000;

// Only the low byte of a digit is ever read or written; the high byte stays.
uint8_t digitOf(char16_t unit)
{
    return static_cast<uint8_t>(unit & 0xFF);
}

void setDigit(char16_t& unit, uint8_t value)
{
    unit = static_cast<char16_t>((unit & 0xFF00) | value);
}

// True when the digit has run past '9'. The unit is left that way (':' after '9'), so the caller
// has to write '0' and carry.
bool bumpDigit(char16_t& unit)
{
    setDigit(unit, static_cast<uint8_t>(digitOf(unit) + 1));
    return digitOf(unit) > '9';
}

bool allNines(const char16_t* digits, int count)
{
    for (int i = 0; i < count; ++i)
        if (digitOf(digits[i]) != '9')
            return false;
    return true;
}

int32_t shownNumber(const char16_t* digits, int count)
{
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t digit = digitOf(digits[i]);
        if (digit < '0' || digit > '9')
            return -1;
        value = value * 10 + (digit - '0');
    }
    return value;
}

}  // namespace

int32_t shownScore(const char16_t* scoreLine)
{
    return shownNumber(scoreLine + kScoreFirst, kScoreDigits);
}

int32_t shownLevel(const char16_t* scoreLine)
{
    return shownNumber(scoreLine + kLevelTens, kLevelDigits);
}

void addPoint(char16_t* scoreLine)
{
    // Past 99999 the top digit would run on into ':' and beyond; the score
    // stops at 99999 instead, while the point still counts for the level.
    if (!allNines(scoreLine + kScoreFirst, 5)) {
        // Carries from the units upwards: 00199 turns its two nines to 0, makes the 1 a 2 and
        // stops. The top digit needs no carry check, because 99999 was ruled out above.
        for (int i = kScoreUnits; i > kScoreFirst; --i) {
            if (!bumpDigit(scoreLine[i]))
                break;
            setDigit(scoreLine[i], '0');
            if (i - 1 == kScoreFirst) {
                bumpDigit(scoreLine[kScoreFirst]);
                break;
            }
        }
    }
    game.pointsSinceLevel += 1;
    game.scoreDirty = wrapAdd(game.scoreDirty, 1);
}

void addPoints(char16_t* scoreLine, int count)
{
    const int32_t shown = shownScore(scoreLine);
    if (shown < 0) {
        // Damaged digits carry the way a point at a time carries them.
        for (int i = 0; i < count; ++i)
            addPoint(scoreLine);
        return;
    }
    if (count <= 0)
        return;
    // 99995 plus 10 shows 99999, yet all 10 points still count for the level below. The 64-bit sum
    // cannot overflow.
    int64_t value = std::min<int64_t>(int64_t{shown} + count, 99999);
    for (int i = kScoreUnits; i >= kScoreFirst; --i, value /= 10)
        setDigit(scoreLine[i], static_cast<uint8_t>('0' + value % 10));
    game.pointsSinceLevel += static_cast<uint32_t>(count);
    game.scoreDirty = wrapAdd(game.scoreDirty, static_cast<uint32_t>(count));
}

void advanceLevel(char16_t* scoreLine)
{
    // The level text stops at 99 for the same reason as the score.
    if (allNines(scoreLine + kLevelTens, 2))
        return;
    if (!bumpDigit(scoreLine[kLevelUnits]))
        return;
    setDigit(scoreLine[kLevelUnits], '0');
    bumpDigit(scoreLine[kLevelTens]);
}

void checkLevelUp()
{
    // Exactly 1000 points are not enough; 1010 are. One call gives one level at most, however many
    // points are waiting.
    if (game.pointsSinceLevel <= kLevelPoints)
        return;
    // Points beyond 1000 are not carried towards the next level.
    game.pointsSinceLevel = 0;
    advanceLevel(game.scoreLine);
    // Counted apart from the level text, so it goes on rising when the text stays at 99.
    game.levelNumber = static_cast<uint8_t>(game.levelNumber + 1);
    game.backdropIndex = static_cast<uint8_t>(game.backdropIndex + 1);
    if (game.backdropIndex > 3)
        game.backdropIndex = 0;
}

void recordBestScore()
{
    if (game.scoreDirty == 0)
        return;
    // Cleared before the search, so a score that earns no place is not compared again until more
    // points are added.
    game.scoreDirty = 0;

    const char16_t* score = game.scoreLine + kScoreFirst;
    int place = -1;
    // The first differing digit, from the highest down, decides. An equal score does not displace
    // an entry: 00050 against the built-in table passes the equal fourth line and takes the fifth,
    // from 00040.
    for (int e = 0; e < kEntries && place < 0; ++e) {
        const char16_t* digits = game.highScores + e * kEntryUnits + kEntryDigits;
        for (int d = 0; d < 5; ++d) {
            if (digitOf(digits[d]) == digitOf(score[d]))
                continue;
            if (digitOf(digits[d]) < digitOf(score[d]))
                place = e;
            break;
        }
    }
    if (place < 0)
        return;
    // Runs from the bottom up so that each entry is copied before it is overwritten; the last one
    // drops out. Only digits move, so the "1) - " prefixes stay in place.
    for (int i = kEntries - 2; i >= place; --i)
        for (int d = 0; d < 5; ++d)
            setDigit(game.highScores[(i + 1) * kEntryUnits + kEntryDigits + d],
                     digitOf(game.highScores[i * kEntryUnits + kEntryDigits + d]));
    for (int d = 0; d < 5; ++d)
        setDigit(game.highScores[place * kEntryUnits + kEntryDigits + d], digitOf(score[d]));
}

void setLevelUnitsDigitOne()
{
    setDigit(game.scoreLine[kLevelUnits], '1');
}

// Resets the text alone: levelNumber, pointsSinceLevel and scoreDirty keep their values.
void clearScoreAndLevelDigits()
{
    setDigit(game.scoreLine[kLevelTens], '0');
    setDigit(game.scoreLine[kLevelUnits], '0');
    for (int i = kScoreFirst; i <= kScoreUnits; ++i)
        setDigit(game.scoreLine[i], '0');
}
