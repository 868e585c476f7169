/*
 * Parses script text into commands and words the errors for lines that do not parse.
 * ScriptReader::next() assembles a line from chunks and gives it to parseScriptLine(), which
 * splits it into words and lets a LineParser fill one Command, skipping blank and comment lines.
 * The words are views into the line, so whatever a command keeps is copied or converted during the
 * parse. Text quoted from the script goes through shown() before it enters a message, and the
 * first failure ends the reading for good.
 */
#include "replay/script.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "game/game_state.h"
#include "game/scoring.h"
#include "replay/hex.h"

namespace {

// The messages in count() and gif() spell this number out, so they have to change along with it.
constexpr long long kMaxCount = 100000000;

using Words = std::vector<std::string_view>;

// Words end at spaces, tabs and the carriage return of a CRLF file; `#` ends
// the line.
void splitWords(std::string_view text, Words& words)
{
    words.clear();
    size_t start = std::string_view::npos;
    // The loop goes one step past the end and sees a newline there, so a last word that touches
    // the end is closed by the same code as the others. `tick 3#x` gives "tick" and "3".
    for (size_t i = 0; i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : '\n';
        const bool ends = ch == ' ' || ch == '\t' || ch == '\r' || ch == '#' || ch == '\n';
        if (!ends) {
            if (start == std::string_view::npos)
                start = i;
            continue;
        }
        if (start != std::string_view::npos)
            words.push_back(text.substr(start, i - start));
        start = std::string_view::npos;
        if (ch == '#')
            break;
    }
}

std::optional<long long> parseDecimal(std::string_view text, bool allowNegative)
{
    size_t at = 0;
    bool negative = false;
    if (allowNegative && !text.empty() && text[0] == '-') {
        negative = true;
        at = 1;
    }
    // Refuses both an empty word and a lone minus sign, which leaves no digits to read.
    if (at >= text.size())
        return std::nullopt;
    // Leading zeros do not change the number; only its significant digits
    // must fit.
    while (at + 1 < text.size() && text[at] == '0')
        ++at;
    // Eighteen digits reach at most 999999999999999999, which fits a long long, so the loop below
    // needs no overflow check. A longer number is refused rather than clamped.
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

std::string quoted(std::string_view word)
{
    // Appended rather than added to a literal: GCC 12 at -O3 sees an overlap
    // in "'" + std::string that is not there.
    std::string out(1, '\'');
    out += shown(word);
    out += '\'';
    return out;
}

// One line's parse: each check either passes or leaves its message.
struct LineParser {
    // The words are views into this same text; check() relies on that to find its way back from a
    // word to the raw line.
    std::string_view text;
    const Words& words;
    Command& out;
    std::string& what;

    bool fail(std::string message)
    {
        what = std::move(message);
        return false;
    }


    // A missing count means 1. Zero is refused, so an event that takes a count yields at least one
    // message.
    bool count()
    {
        if (words.size() > 2)
            return fail(quoted(words[0]) + " takes at most one count");
        out.count = 1;
        if (words.size() == 1)
            return true;
        const auto n = parseDecimal(words[1], false);
        if (!n || *n < 1 || *n > kMaxCount)
            return fail("count " + quoted(words[1]) + " must be a whole number from 1 to 100000000");
        out.count = static_cast<uint64_t>(*n);
        return true;
    }

    // Accepts a name from the table, a lower-case letter, or 0x with one or two hexadecimal
    // digits. Letters map to the codes of their capitals, so `c` becomes 0x43, while a capital `C`
    // is unknown.
    bool key()
    {
        if (words.size() != 2)
            return fail(quoted(words[0]) + " takes one key");
        const std::string_view key = words[1];
        static constexpr struct {
            std::string_view name;
            uint8_t code;
        } kNames[] = {
            {"left", 0x25}, {"up", 0x26},   {"right", 0x27}, {"down", 0x28},  {"app1", 0xC1}, {"app2", 0xC2},
            {"app3", 0xC3}, {"app4", 0xC4}, {"space", 0x20}, {"enter", 0x0D}, {"esc", 0x1B},
        };
        for (const auto& entry : kNames)
            if (key == entry.name) {
                out.key = entry.code;
                return true;
            }
        if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
            out.key = static_cast<uint8_t>(0x41 + (key[0] - 'a'));
            return true;
        }
        // The length limit leaves one or two digits after the prefix, so the value is at most 255
        // and the cast to a byte loses nothing. A bare `0x` is too short and falls through to the
        // error.
        if (key.size() >= 3 && key.size() <= 4 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
            int value = 0;
            for (size_t i = 2; i < key.size(); ++i) {
                const int digit = hexDigit(key[i]);
                if (digit < 0)
                    return fail("unknown key " + quoted(key));
                value = value * 16 + digit;
            }
            out.key = static_cast<uint8_t>(value);
            return true;
        }
        return fail("unknown key " + quoted(key));
    }

    // Both bounds are inclusive, and `value` is written only when the number passes. `orElse` goes
    // into the message alone, for a key that also takes a word such as null.
    bool number(std::string_view text, long long low, long long high, const std::string& name, long long& value,
                const char* orElse = "")
    {
        const auto parsed = parseDecimal(text, true);
        if (!parsed || *parsed < low || *parsed > high)
            return fail(name + " takes " + orElse + "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not " + quoted(text));
        value = *parsed;
        return true;
    }

    // The digits are kept as text, so leading zeros survive. A wrong length clears `ok` before the
    // loop, which then never indexes past the word.
    bool digits(std::string_view text, size_t count, const std::string& name)
    {
        bool ok = text.size() == count;
        for (size_t i = 0; ok && i < count; ++i)
            ok = text[i] >= '0' && text[i] <= '9';
        if (!ok)
            return fail(name + " takes exactly " + std::to_string(count) + " decimal digits, not " + quoted(text));
        out.text = std::string(text);
        return true;
    }

    // The caller's table lookup knows only the word `set`; the op that says what is set is chosen
    // here from the field. `cell` and `snowDepth` come first because they take more words than the
    // single-value fields that follow.
    bool set()
    {
        constexpr long long kMin32 = std::numeric_limits<int32_t>::min();
        constexpr long long kMax32 = std::numeric_limits<int32_t>::max();
        if (words.size() < 3)
            return fail("'set' takes a field and a value");
        const std::string_view field = words[1];
        if (field == "cell") {
            if (words.size() != 5)
                return fail("'set cell' takes a row, a column and a code");
            long long r = 0, c = 0;
            if (!number(words[2], 0, 11, "the row", r) || !number(words[3], 0, 6, "the column", c))
                return false;
            // Rows and columns can each be in range and still miss the field, as the last row is
            // not full. With 7 columns and 80 cells, row 11 column 2 is index 79, the last one;
            // column 3 would be 80.
            if (r * kColumns + c >= kPlayfieldCells)
                return fail("cell (" + shown(words[2]) + ", " + shown(words[3]) + ") lies beyond the 80 cells");
            out.op = Op::SetCell;
            out.index = static_cast<int>(r * kColumns + c);
            return number(words[4], kMin32, kMax32, "a cell code", out.value);
        }
        if (field == "snowDepth") {
            if (words.size() != 4)
                return fail("'set snowDepth' takes a flake and a value");
            long long flake = 0;
            if (!number(words[2], 1, kSnowFlakes, "the flake", flake))
                return false;
            out.op = Op::SetSnowDepth;
            // Scripts count flakes from 1 and the index from 0, so flake 1 is stored as 0.
            out.index = static_cast<int>(flake - 1);
            return number(words[3], kMin32, kMax32, "snowDepth", out.value);
        }
        if (words.size() != 3)
            return fail("'set " + shown(field) + "' takes one value");
        if (field == "score") {
            out.op = Op::SetScore;
            return digits(words[2], kScoreDigits, "'set score'");
        }
        if (field == "level") {
            out.op = Op::SetLevel;
            return digits(words[2], kLevelDigits, "'set level'");
        }
        const StateKey* key = findStateKey(field);
        if (!key)
            return fail("unknown field " + quoted(field));
        // A key may be known to the dump and to `check` and still not be open to `set`.
        if (!key->settable)
            return fail("field " + quoted(field) + " cannot be set");
        out.op = Op::Set;
        out.field = key;
        if (key->type == KeyType::ScoreBlock)
            return scoreBlock(words[2]);
        long long low = 0, high = 0;
        // The limits come from the key itself, so a value outside its range is refused here,
        // before it gets near the game's state.
        numericRange(*key, low, high);
        return number(words[2], low, high, std::string(field), out.value);
    }

    bool scoreBlock(std::string_view hex)
    {
        bool ok = hex.size() == 2 * kScoreBlockBytes;
        for (size_t i = 0; ok && i < hex.size(); ++i)
            ok = hexDigit(hex[i]) >= 0;
        if (!ok)
            return fail("highScoreBlock takes exactly " + std::to_string(2 * kScoreBlockBytes) +
                        " hexadecimal digits, not " + quoted(hex));
        // Capitals are lowered so that either case gives the same text, `0A` becoming `0a`; a
        // check compares the text character by character.
        out.text.resize(hex.size());
        for (size_t i = 0; i < hex.size(); ++i)
            out.text[i] = static_cast<char>(hex[i] >= 'A' && hex[i] <= 'F' ? hex[i] + ('a' - 'A') : hex[i]);
        return true;
    }

    // The score line in double quotes, written the way the dump writes it:
    // printable ASCII, \" and \\, and \uXXXX for any other code unit. Spaces
    // and `#` inside the quotes are part of it.
    bool scoreLine(std::string_view rest)
    {
        const size_t start = rest.find_first_not_of(" \t\r");
        const std::string_view value = start == std::string_view::npos ? std::string_view() : rest.substr(start);
        // The message is built up front because every way to fail below reports the same thing,
        // with the whole value quoted.
        const std::string bad = "scoreLine takes its 24 characters in double quotes, not " + quoted(value);
        if (value.empty() || value[0] != '"')
            return fail(bad);
        char16_t units[kScoreLineUnits - 1];
        int count = 0;
        size_t at = 1;
        for (;; ++count) {
            if (at >= value.size())
                return fail(bad);
            const char c = value[at];
            if (c == '"')
                break;
            char16_t unit = 0;
            if (c == '\\') {
                // A backslash at the very end reads as 0 here, which matches no escape and so
                // fails.
                const char e = at + 1 < value.size() ? value[at + 1] : 0;
                if (e == '"' || e == '\\') {
                    unit = static_cast<char16_t>(e);
                    at += 2;
                } else if (e == 'u' && at + 6 <= value.size()) {
                    for (size_t i = at + 2; i < at + 6; ++i) {
                        const int digit = hexDigit(value[i]);
                        if (digit < 0)
                            return fail(bad);
                        unit = static_cast<char16_t>(unit * 16 + digit);
                    }
                    at += 6;
                } else {
                    return fail(bad);
                }
            } else if (c >= 0x20 && c <= 0x7E) {
                unit = static_cast<char16_t>(c);
                ++at;
            } else {
                return fail(bad);
            }
            // The array holds 24 units, so a 25th is refused before it is stored. Fewer than 24
            // are caught after the closing quote.
            if (count == kScoreLineUnits - 1)
                return fail(bad);
            units[count] = unit;
        }
        // After the closing quote only blanks or a comment may follow; anything else makes the
        // line bad.
        const size_t after = value.find_first_not_of(" \t\r", at + 1);
        if (count != kScoreLineUnits - 1 || (after != std::string_view::npos && value[after] != '#'))
            return fail(bad);
        out.text = codeUnitsJson(units, count);
        return true;
    }

    bool check()
    {
        if (words.size() < 3)
            return fail("'check' takes a key and a value");
        const std::string_view name = words[1];
        const StateKey* key = findStateKey(name);
        if (!key)
            return fail("the dump has no key " + quoted(name));
        if (!isScalar(*key))
            return fail("key " + quoted(name) + " holds more than one value and cannot be checked");
        out.field = key;
        // The raw line is needed here, since splitting has already cut the quoted value at its
        // spaces and at any `#`. The pointer difference is the offset just past the key, and it
        // holds because `name` is a view into `text`.
        if (key->type == KeyType::ScoreLine)
            return scoreLine(text.substr(static_cast<size_t>(name.data() + name.size() - text.data())));
        if (words.size() != 3)
            return fail("'check " + shown(name) + "' takes one value");
        const std::string_view value = words[2];
        switch (key->type) {
        case KeyType::ScoreBlock:
            return scoreBlock(value);
        case KeyType::Flag:
            if (value != "true" && value != "false")
                return fail(shown(name) + " takes true or false, not " + quoted(value));
            out.text = std::string(value);
            return true;
        default: {
            if (key->type == KeyType::ExitCode && value == "null") {
                out.text = "null";
                return true;
            }
            long long low = 0, high = 0, number = 0;
            numericRange(*key, low, high);
            // The local `number` hides the method of that name, hence the `this->`.
            if (!this->number(value, low, high, shown(name), number,
                              key->type == KeyType::ExitCode ? "null or " : ""))
                return false;
            // Writing the parsed number back drops leading zeros and a minus before zero, so 007
            // and 7 expect the same text.
            out.text = std::to_string(number);
            return true;
        }
        }
    }

    // Borrows the general fields of Command: `text` is the path, `count` the frame interval and
    // `index` the scale. `gif a.gif` gives 1 and 2, and `gif a.gif 3 4` gives 3 and 4. The word
    // `end` is taken as the closing command, so it cannot serve as a path.
    bool gif()
    {
        if (words.size() < 2)
            return fail("'gif' takes a path, or 'end'");
        if (words[1] == "end") {
            if (words.size() != 2)
                return fail("'gif end' takes nothing more");
            out.op = Op::GifEnd;
            return true;
        }
        if (words.size() > 4)
            return fail("'gif' takes a path, a frame interval and a scale at most");
        out.text = std::string(words[1]);
        out.count = 1;
        out.index = 2;
        if (words.size() >= 3) {
            const auto every = parseDecimal(words[2], false);
            if (!every || *every < 1 || *every > kMaxCount)
                return fail("frame interval " + quoted(words[2]) + " must be a whole number from 1 to 100000000");
            out.count = static_cast<uint64_t>(*every);
        }
        if (words.size() == 4) {
            const auto scale = parseDecimal(words[3], false);
            if (!scale || *scale < 1 || *scale > 4)
                return fail("scale " + quoted(words[3]) + " must be 1, 2, 3 or 4");
            out.index = static_cast<int>(*scale);
        }
        return true;
    }

    // Needs at least one word; parseScriptLine() returns before this for a blank line.
    bool parse()
    {
        const std::string_view name = words[0];
        bool known = false;
        // The first entry with the word wins. Where several ops share a word, set() and gif()
        // settle which one is meant, overwriting the op chosen here.
        for (const CommandInfo& entry : kCommandTable)
            if (!known && name == entry.word) {
                out.op = entry.op;
                known = true;
            }
        if (!known)
            return fail("unknown command " + quoted(name));
        switch (out.op) {
        case Op::Tick:
        case Op::Busy:
        case Op::NoDc:
        case Op::Msg:
            return count();
        case Op::Down:
        case Op::Up:
        case Op::Press:
            return key();
        case Op::Tap:
        case Op::Close:
        case Op::Destroy:
            if (words.size() != 1)
                return fail(quoted(words[0]) + " takes no argument");
            return true;
        case Op::Dump:
        case Op::Shot:
        case Op::Buffer:
        case Op::Raw:
            if (words.size() != 2)
                return fail(quoted(words[0]) + " takes one path");
            out.text = std::string(words[1]);
            return true;
        case Op::Gif:
            return gif();
        case Op::Check:
            return check();
        default:
            return set();
        }
    }
};

}  // namespace

// Tick, Busy and NoDc give the same timer message; what sets them apart is the state
// ScriptRunner::deliver() changes around it. An op that is not an event gives a message of all
// zeros.
Message eventMessage(const Command& command)
{
    switch (command.op) {
    case Op::Tick:
    case Op::Busy:
    case Op::NoDc:
        return Message{MsgTimer, 1, 0};
    case Op::Msg:
        return Message{MsgPaint, 0, 0};
    case Op::Down:
    case Op::Press:
        return Message{MsgKeyDown, command.key, 0};
    case Op::Up:
        return Message{MsgKeyUp, command.key, 0};
    case Op::Tap:
        return Message{MsgStylusDown, 0, 0};
    case Op::Close:
        return Message{MsgClose, 0, 0};
    case Op::Destroy:
        return Message{MsgDestroy, 0, 0};
    default:
        return Message{0, 0, 0};
    }
}

// A line of 0 or less means the error belongs to no single line, as when the stream itself fails,
// and the reason then stands alone.
std::string lineAndReason(const ScriptError& error)
{
    if (error.line <= 0)
        return error.what;
    return "line " + std::to_string(error.line) + ": " + error.what;
}

std::string errorLine(const ScriptError& error)
{
    return "wobblix-sim: " + lineAndReason(error);
}

namespace {

// The length of the UTF-8 sequence at `at` when it is a printable character
// (U+00A0 and up), else 0: C1 controls steer terminals as C0 ones do, and the
// marks that turn text around or break the line hide what follows.
size_t printableSequence(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t point = 0;
    // The ranges leave out bytes that cannot start a well-formed sequence: continuation bytes,
    // 0xC0, 0xC1 and everything above 0xF4. ASCII also gets 0, and shown() handles it on its own.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    // Indexed by length, this is the smallest code point that needs that many bytes. E0 80 AF
    // decodes to 0x2F, below 0x800, so this longer spelling of a slash is refused. Surrogates are
    // refused as well.
    const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point < 0xA0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    const bool layout = point == 0x061C || point == 0x200E || point == 0x200F || point == 0x2028 || point == 0x2029 ||
                        (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
    return layout ? 0 : length;
}

}  // namespace

// A word of any length or content must make one short, harmless line: at
// most 60 characters of it, and every control byte, stray byte and
// backslash written out as an escape.
std::string shown(std::string_view word)
{
    constexpr int kMostCharacters = 60;
    std::string out;
    size_t at = 0;
    // The limit counts characters of the input, a whole UTF-8 sequence being one. Escapes make the
    // output longer: 60 control bytes give 240 characters.
    for (int characters = 0; at < word.size() && characters < kMostCharacters; ++characters) {
        const unsigned char c = static_cast<unsigned char>(word[at]);
        if (const size_t length = printableSequence(word, at)) {
            out.append(word.substr(at, length));
            at += length;
            continue;
        }
        // Doubling the backslash keeps a typed `\x1b` apart from a real escape byte, which comes
        // out with a single one.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char digits[2];
            hexFromBytes(&c, 1, digits);
            out += "\\x";
            out.append(digits, 2);
        }
        // A refused sequence advances by one byte, so each of its bytes is escaped in turn: U+202E
        // comes out as `\xe2\x80\xae`.
        ++at;
    }
    if (at < word.size())
        out += "...";
    return out;
}

// A blank or comment line is a success with `empty` set and `out` untouched, so callers look at
// `empty` before using `out`. `what` is written only on failure.
bool parseScriptLine(std::string_view text, Command& out, bool& empty, std::string& what)
{
    // Kept between calls to reuse its storage. The views left in it go stale once `text` changes,
    // but splitWords() clears them before anything reads them.
    thread_local Words words;
    splitWords(text, words);
    empty = words.empty();
    if (empty)
        return true;
    // Starts from a fresh Command, since callers pass the same one again, often just after moving
    // from it; nothing of the previous line may show through.
    out = Command{};
    LineParser parser{text, words, out, what};
    return parser.parse();
}

// One line into `text`, never holding more than kLongestScriptLine bytes
// of it and a chunk: a line of a gigabyte is refused, not held.
ScriptReader::LineRead ScriptReader::readLine()
{
    text_.clear();
    for (;;) {
        char chunk[4096];
        // Cleared before the read so that next() does not report a reason left over from some
        // earlier call.
        errno = 0;
        in_.getline(chunk, sizeof chunk);
        const size_t got = static_cast<size_t>(in_.gcount());
        // A stream that failed before reads nothing and would never end.
        if (in_.bad() || (got == 0 && in_.fail() && !in_.eof()))
            return LineRead::Failed;
        // Ended by the end of the input, by the newline (read, not kept), or
        // by a full chunk, with more of the line to come.
        const bool ended = in_.eof() || !in_.fail();
        // gcount() includes the newline that getline() took but did not store, so `tick 3` with
        // its newline counts 7 and appends 6. At the end of the input there is no newline to take
        // off.
        text_.append(chunk, ended && !in_.eof() ? got - 1 : got);
        if (text_.size() > kLongestScriptLine)
            return LineRead::TooLong;
        if (ended)
            return in_.eof() && got == 0 && text_.empty() ? LineRead::End : LineRead::Line;
        // getline() sets failbit when the chunk fills up, and with that bit still set the next
        // call would read nothing. The other bits are kept.
        in_.clear(in_.rdstate() & ~std::ios::failbit);
    }
}

bool ScriptReader::next(Command& out)
{
    // A failure is remembered, so later calls return false too. False alone does not tell the end
    // from a failure; error() does.
    if (failed_)
        return false;
    for (;;) {
        // Counted before the read so that errors carry this line's number, and taken back at the
        // end of the input, where there was no line. Blank and comment lines count as well.
        ++line_;
        const LineRead read = readLine();
        if (read == LineRead::End) {
            --line_;
            return false;
        }
        if (read != LineRead::Line) {
            failed_ = true;
            if (read == LineRead::TooLong) {
                error_ = ScriptError{line_, "a line holds at most " + std::to_string(kLongestScriptLine) + " bytes"};
            } else {
                // The stream keeps no reason; the read's own errno is still
                // there when the library has not overwritten it.
                const int reason = errno;
                error_ = ScriptError{0, "cannot read the script" +
                                            (line_ > 1 ? " past line " + std::to_string(line_ - 1) : std::string()) +
                                            (reason ? std::string(": ") + std::strerror(reason) : std::string())};
            }
            return false;
        }
        bool empty = false;
        std::string what;
        if (!parseScriptLine(text_, out, empty, what)) {
            failed_ = true;
            error_ = ScriptError{line_, std::move(what)};
            return false;
        }
        if (!empty) {
            out.line = line_;
            return true;
        }
    }
}

// Reads the whole language, without the limits readReplay() adds. Commands are appended to what
// the vector holds, and those read before an error stay in it.
bool readScript(std::istream& in, std::vector<Command>& commands, ScriptError& error)
{
    ScriptReader reader(in);
    Command command;
    while (reader.next(command))
        commands.push_back(std::move(command));
    if (reader.error()) {
        error = *reader.error();
        return false;
    }
    return true;
}
