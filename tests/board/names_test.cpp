/*
 * Holds validName to a table of names, each with the verdict it must get. One test walks the
 * table, compares the verdicts and requires that a refusal puts its reason into the string passed
 * along. Many rows sit on the edge of a rule: 24 code points against 25, a space inside against
 * one at an end.
 */
#include <gtest/gtest.h>

#include "platform/board/names.h"

namespace {

struct NameCase {
    const char* label;
    std::string name;
    bool valid;
};

// Some literals are cut in two, as in "\x80" "Ann": a hex escape swallows the hex digits after it,
// and the A would be one.
const NameCase kNames[] = {
    {"plain", "Ann", true},
    {"one character", "x", true},
    {"inner spaces", "Ann of the Well", true},
    {"accents and CJK", "Zoë 桜", true},
    {"emoji, four bytes", "\xF0\x9F\x90\xB8", true},
    {"markup is only text", "<b onclick=x()>Ann</b>", true},
    {"SQL is only text", "'; DROP TABLE runs; --", true},
    {"24 code points", std::string(24, 'a'), true},
    {"24 four-byte code points", [] {
         // 96 bytes in all, so a limit counted in bytes would refuse it.
         std::string s;
         for (int i = 0; i < 24; ++i)
             s += "\xF0\x9F\x90\xB8";
         return s;
     }(), true},
    {"empty", "", false},
    {"25 code points", std::string(25, 'a'), false},
    {"25 two-byte code points", [] {
         // Just 50 bytes, fewer than the 96 accepted above, yet one code point too many.
         std::string s;
         for (int i = 0; i < 25; ++i)
             s += "\xC3\xA9";
         return s;
     }(), false},
    {"leading space", " Ann", false},
    {"trailing space", "Ann ", false},
    {"trailing no-break space (Zs)", "Ann\xC2\xA0", false},
    {"leading ideographic space (Zs)", "\xE3\x80\x80" "Ann", false},
    {"control: newline", "Ann\nBob", false},
    {"control: escape", "\x1b[31mAnn", false},
    {"control: NUL", std::string("An\0n", 4), false},
    {"control: C1 (U+0085)", "Ann\xC2\x85", false},
    {"format: right-to-left override", "\xE2\x80\xAE" "nnA", false},
    {"format: zero-width joiner", "A\xE2\x80\x8D" "n", false},
    {"format: BOM", "\xEF\xBB\xBF" "Ann", false},
    {"private use", "\xEE\x80\x80", false},
    {"unassigned (U+0378)", "\xCD\xB8", false},
    {"noncharacter (U+FFFF)", "\xEF\xBF\xBF", false},
    {"surrogate encoded in UTF-8", "\xED\xA0\x80", false},
    {"overlong slash", "\xC0\xAF", false},
    {"truncated sequence", "Ann\xE2\x80", false},
    {"stray continuation byte", "\x80" "Ann", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    {"Latin-1, not UTF-8", "Zo\xEB", false},
};

TEST(BoardNames, EachCaseIsJudgedAsTheRulesSay)
{
    for (const NameCase& c : kNames) {
        // Fresh for each row, or the reason of an earlier refusal would pass for this one's.
        std::string why;
        EXPECT_EQ(validName(c.name, why), c.valid) << c.label;
        if (!c.valid) {
            EXPECT_FALSE(why.empty()) << c.label;
        }
    }
}

}  // namespace
