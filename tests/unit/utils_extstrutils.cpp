/*
 * Table-driven tests of the string helpers. TextCase pairs a label with a lambda, so one loop can
 * run calls of different signatures. Further tests cover TCharSet's bit layout, line counting and
 * splitting, the buffer writer ExpandParamList and its size bound, and multi-string equality. The
 * identifier maps run in the IdentMap fixture, which resets the global IdentToIntExEnabled after
 * each test, and AnsiCompareStrEx comes last. Bytes above 0x7F are built with Cp1251 so high-byte
 * handling is tested alongside ASCII.
 */
#include "tests/unit/utils_testtext.h"
#include "utils/extstrutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// call is run inside the loop under a SCOPED_TRACE of what, so a failing case is named.
struct TextCase {
    const char* what;
    std::function<std::string()> call;
    std::string expected;
};

TEST(ExtStrUtils, CharacterAndTrimmingFunctions) {
    const std::string ya = Cp1251("я"); // 0xFF: the last bit of the set
    // RemoveLineBreaks turns each run of CR and LF into a single space and keeps spaces already
    // present. RemoveDoubleSpace collapses only runs of spaces, leaving tabs and breaks.
    // InsertCharLeft and InsertCharRight pad up to the given width and never shorten. TruncLeft
    // keeps the last n characters, TruncRight the first n, and n at or below 0 gives "".
    const std::vector<TextCase> cases = {
        {"ReplaceChar", [] { return ReplaceChar("a-b-c", '-', '+'); }, "a+b+c"},
        {"ReplaceChar empty", [] { return ReplaceChar("", '-', '+'); }, ""},
        {"ReplaceChars",
         [] {
             return ReplaceChars("a.b,c;d", {'.', ','}, ' ');
         },
         "a b c;d"},
        {"ReplaceChars2", [] { return ReplaceChars2("a.b,c;d", ".,", ' '); }, "a b c;d"},
        {"ReplaceChars2 high byte",
         [] { return ReplaceChars2(Cp1251("яблоко"), Cp1251("оя"), '_'); }, Cp1251("_бл_к_")},
        {"RemoveChars",
         [] {
             // RemoveChars and TrimChars take a TCharSet, while ReplaceChars2 and ExtractChars
             // take their characters as a string; ExtractChars removes the characters it is given.
             return RemoveChars("a1b2c3", TCharSet{'1', '3'});
         },
         "ab2c"},
        {"RemoveChars high byte", [&] { return RemoveChars(Cp1251("моя ёлка"), TCharSet{ya[0]}); },
         Cp1251("мо ёлка")},
        {"RemoveChars empty", [] { return RemoveChars("", TCharSet{'a'}); }, ""},
        {"ExtractChars", [] { return ExtractChars("hello world", "lo"); }, "he wrd"},
        {"RemoveLineBreaks runs", [] { return RemoveLineBreaks("a\r\n\r\nb"); }, "a b"},
        {"RemoveLineBreaks mixed", [] { return RemoveLineBreaks("\n\ra\rb\n"); }, " a b "},
        {"RemoveLineBreaks trailing", [] { return RemoveLineBreaks("line\r\n"); }, "line "},
        {"RemoveLineBreaks keeps spaces", [] { return RemoveLineBreaks("a \n b"); }, "a   b"},
        {"RemoveLineBreaks empty", [] { return RemoveLineBreaks(""); }, ""},
        {"RemoveDoubleSpace", [] { return RemoveDoubleSpace("  a  b\t\t c\r\n\r\n"); },
         " a b\t\t c\r\n\r\n"},
        {"RemoveDoubleSpace empty", [] { return RemoveDoubleSpace(""); }, ""},
        {"TrimChar", [] { return TrimChar("xxaxx", 'x'); }, "a"},
        {"TrimChar all", [] { return TrimChar("xxx", 'x'); }, ""},
        {"TrimChar inner kept", [] { return TrimChar("xaxax", 'x'); }, "axa"},
        {"TrimCharLeft", [] { return TrimCharLeft("xxaxx", 'x'); }, "axx"},
        {"TrimCharRight", [] { return TrimCharRight("xxaxx", 'x'); }, "xxa"},
        {"TrimCharRight all", [] { return TrimCharRight("xxx", 'x'); }, ""},
        {"TrimCharLeft empty", [] { return TrimCharLeft("", 'x'); }, ""},
        {"TrimChars",
         [] {
             // Set members are stripped from both ends only; the inner '+' stays.
             return TrimChars("-+a+b+-", TCharSet{'-', '+'});
         },
         "a+b"},
        {"TrimChars high byte", [&] { return TrimChars(ya + "a" + ya, TCharSet{ya[0]}); }, "a"},
        {"InsertCharLeft", [] { return InsertCharLeft("7", '0', 3); }, "007"},
        {"InsertCharLeft empty", [] { return InsertCharLeft("", '0', 3); }, "000"},
        {"InsertCharLeft longer", [] { return InsertCharLeft("1234", '0', 3); }, "1234"},
        {"InsertCharLeft negative", [] { return InsertCharLeft("12", '0', -5); }, "12"},
        {"InsertCharRight", [] { return InsertCharRight("7", '0', 3); }, "700"},
        {"InsertCharRight exact", [] { return InsertCharRight("123", '0', 3); }, "123"},
        {"TruncLeft", [] { return TruncLeft("abcdef", 3); }, "def"},
        {"TruncRight", [] { return TruncRight("abcdef", 3); }, "abc"},
        {"TruncLeft short", [] { return TruncLeft("ab", 3); }, "ab"},
        {"TruncRight short", [] { return TruncRight("ab", 3); }, "ab"},
        {"TruncLeft negative", [] { return TruncLeft("abc", -1); }, ""},
        {"TruncRight zero", [] { return TruncRight("abc", 0); }, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.expected);
    }
}

TEST(ExtStrUtils, CharSetIsABitSetOfAllCodes) {
    TCharSet set;
    for (int code = 0; code < 256; code += 3)
        set.Include(static_cast<char>(code));
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(set.Contains(static_cast<char>(code)), code % 3 == 0) << code;
    // Bit n mod 8 of byte n div 8.
    TCharSet one{static_cast<char>(0xC1)};
    // For 0xC1 (193) that is bit 1 of byte 24.
    EXPECT_EQ(one.m_bits[0xC1 / 8], 1u << (0xC1 % 8));
}

// CR LF counts as one break, and a lone CR or LF as one each, so "\n\r" makes 2. A final break
// adds no line. Counting stops at a zero byte, so "a\0b\nc" gives 1.
TEST(ExtStrUtils, GetLineCount) {
    const struct {
        std::string text;
        int lines;
    } cases[] = {
        {"", 0},        {"a", 1},          {"a\r\n", 1},    {"\r\n", 1},
        {"a\r\nb", 2},  {"\n\r", 2},       {"a\n\nb", 3},   {"\r\r", 2},
        {"a\rb\nc", 3}, {"a\r\nb\r\n", 2}, {"a\0b\nc"s, 1}, {"\0abc"s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(GetLineCount(c.text), c.lines);
    }
}

TEST(ExtStrUtils, ListSplitsAtEveryKindOfBreakAndJoinsWithCrLf) {
    TStrings list;
    // The "\n\r" pair yields the empty line between "d" and "e"; Text ends every line, the last
    // included, with CR LF.
    ExtractParamList("a\r\nb\rc\nd\n\re\r\n", list);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    EXPECT_EQ(list.Count(), GetLineCount("a\r\nb\rc\nd\n\re\r\n"));

    // A null text leaves the list empty.
    ExtractParamList(nullptr, list);
    EXPECT_EQ(list.Count(), 0);
}

// Lines without '=' are dropped from both the buffer and the list. A TStringList is also sorted.
TEST(ExtStrUtils, ExpandParamListKeepsSortedNameValueLines) {
    TStringList sortable;
    sortable.SetText("b=2\r\ncomment\r\na=1\r\n");
    char buffer[64];
    ExpandParamList(sortable, buffer, 60);
    EXPECT_STREQ(buffer, "a=1\r\nb=2\r\n");
    EXPECT_EQ(sortable.Lines(), (std::vector<std::string>{"a=1", "b=2"}));

    // A plain list is not sortable and keeps its order.
    TStrings plain;
    plain.SetText("b=2\r\ncomment\r\na=1\r\n");
    ExpandParamList(plain, buffer, 60);
    EXPECT_STREQ(buffer, "b=2\r\na=1\r\n");
}

// At most size bytes of text are written, plus the zero byte, and the list is cut to match. For
// example, at 16 the 17-character text loses its final "\n" but keeps "x=1". At 3, "nam" has no
// '=', so nothing is written.
TEST(ExtStrUtils, ExpandParamListNeverWritesPastSizePlusOne) {
    const std::string text = "name=value\r\nx=1\r\n";
    const struct {
        int size;
        std::string written; // before the zero byte
        std::vector<std::string> lines;
    } cases[] = {
        {100, "name=value\r\nx=1\r\n", {"name=value", "x=1"}},
        {17, "name=value\r\nx=1\r\n", {"name=value", "x=1"}},
        {16, "name=value\r\nx=1\r", {"name=value", "x=1"}}, // the break is cut, the line kept
        {14, "name=value\r\nx=", {"name=value", "x="}},
        {11, "name=value\r", {"name=value"}},
        {7, "name=va", {"name=va"}},
        {3, "", {}}, // "nam" has no "="
        {0, "", {}},
        {-1, "", {}},
        {-2147483647 - 1, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TStrings list;
        list.SetText(text);
        unsigned char buffer[128];
        // Filling with 0xAA marks untouched bytes, so any write past the allowed range shows up in
        // the loop below.
        std::memset(buffer, 0xAA, sizeof(buffer));
        ExpandParamList(list, reinterpret_cast<char*>(buffer), c.size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), c.written);
        EXPECT_EQ(list.Lines(), c.lines);
        // A negative size still allows the zero byte at position 0.
        const std::size_t used = c.size < 0 ? 1 : static_cast<std::size_t>(c.size) + 1;
        for (std::size_t i = used; i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], 0xAA) << "byte " << i << " written";
    }
}

TEST(ExtStrUtils, StringsEqualAndStringsEmpty) {
    // Case-insensitive equality folds Cyrillic, ё with Ё included, but never merges ё with е.
    const std::string da = Cp1251("Да"), DA = Cp1251("ДА"), da2 = Cp1251("да");
    const std::string yozh = Cp1251("ёж"), YOZH = Cp1251("ЁЖ"), ezh = Cp1251("еж");
    const struct {
        std::vector<std::string> texts;
        bool caseSensitive;
        bool equal;
    } cases[] = {
        {{da, DA}, false, true},
        {{da, DA}, true, false},
        {{da, DA, da2}, false, true},
        {{yozh, YOZH}, false, true},
        {{yozh, ezh}, false, false},
        {{"abc"}, true, true},
        {{}, true, true},
        {{"a", "a", "b"}, true, false},
        {{"", ""}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.texts));
        EXPECT_EQ(StringsEqual(c.texts, c.caseSensitive), c.equal);
    }
    // StringsEmpty is true only when no element is empty: {"a", "b"} and {} give true, and any ""
    // gives false.
    EXPECT_FALSE(StringsEmpty({"a", ""}));
    EXPECT_TRUE(StringsEmpty({"a", "b"}));
    EXPECT_TRUE(StringsEmpty({}));
    EXPECT_FALSE(StringsEmpty({""}));
}

class IdentMap : public ::testing::Test {
  protected:
    // The flag is global, so a case that turns it off must not leak into later tests.
    void TearDown() override { IdentToIntExEnabled = true; }

    // Value 5 appears under two names, so value lookups must return the first entry.
    const std::vector<TIdentMapEntry> m_map = {
        {1, "One"}, {5, Cp1251("Пять")}, {5, "Five"}, {-3, "Minus"}};
};

// Names match ignoring case only in ASCII. Numeric text (a leading space, '$' or "0X" hex, a sign)
// is read, but succeeds only for values in the map. "6" returns false yet still stores 6, while
// unreadable or overflowing text leaves the value untouched. With the flag off, numbers are not
// read but names still are.
TEST_F(IdentMap, IdentToIntExMatchesNamesInAsciiCaseAndNumbersOfTheMap) {
    const int UntouchedValue = 12345;
    const struct {
        std::string name;
        bool enabled;
        bool result;
        int value;
    } cases[] = {
        {"", true, true, 0},
        {"one", true, true, 1},
        {"ONE", true, true, 1},
        {Cp1251("Пять"), true, true, 5},
        {Cp1251("пЯТЬ"), true, false, UntouchedValue}, // Cyrillic case does not fold here
        {"fIVE", true, true, 5},
        {"5", true, true, 5},
        {" 5", true, true, 5},
        {"$5", true, true, 5},
        {"0X5", true, true, 5},
        {"-3", true, true, -3},
        {"6", true, false, 6}, // read, but not a value of the map
        {"5 ", true, false, UntouchedValue},
        {"99999999999", true, false, UntouchedValue},
        {"5", false, false, UntouchedValue},
        {"One", false, true, 1},
        {"", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name) + (c.enabled ? " enabled" : " disabled"));
        IdentToIntExEnabled = c.enabled;
        int value = UntouchedValue;
        EXPECT_EQ(IdentToIntEx(c.name, value, m_map), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(IdentMap, IdentToIntDefGivesZeroForAnEmptyName) {
    // An empty name yields 0 rather than the default, and a number outside the map yields the
    // default.
    EXPECT_EQ(IdentToIntDef("", 42, m_map), 0);
    EXPECT_EQ(IdentToIntDef("zzz", 42, m_map), 42);
    EXPECT_EQ(IdentToIntDef("Five", 42, m_map), 5);
    EXPECT_EQ(IdentToIntDef("7", 42, m_map), 42);
}

TEST_F(IdentMap, LookupsReturnTheFirstMatch) {
    // Unlike IdentToIntEx, GetIdentNameIndex folds Cyrillic case; it returns the index of the
    // first matching entry.
    EXPECT_EQ(GetIdentNameIndex(Cp1251("пЯТЬ"), m_map), 1); // Cyrillic case folds here
    EXPECT_EQ(GetIdentNameIndex("FIVE", m_map), 2);
    EXPECT_EQ(GetIdentNameIndex("Six", m_map), -1);
    EXPECT_EQ(GetIdentNameIndexDef("Six", 9, m_map), 9);
    EXPECT_EQ(GetIdentValueIndex(5, m_map), 1);
    EXPECT_EQ(GetIdentValueIndex(2, m_map), -1);
    EXPECT_EQ(GetIdentValueIndexDef(2, 9, m_map), 9);
    EXPECT_EQ(IntToIdentDef(5, m_map), Cp1251("Пять"));
    EXPECT_EQ(IntToIdentDef(-3, "?", m_map), "Minus");
    // Without a default, an unknown value is written out as its number.
    EXPECT_EQ(IntToIdentDef(-7, m_map), "-7");
    EXPECT_EQ(IntToIdentDef(7, "?", m_map), "?");

    // A plain array serves as a map, and an empty TIdentMap finds nothing.
    static const TIdentMapEntry Array[] = {{10, "Ten"}, {20, "Twenty"}};
    EXPECT_EQ(GetIdentValueIndex(20, Array), 1);
    EXPECT_EQ(GetIdentNameIndex("ten", TIdentMap()), -1);
}

// The callback gets every name in map order and the call returns their count.
TEST_F(IdentMap, NameListsFollowMapOrder) {
    std::vector<std::string> seen;
    EXPECT_EQ(GetIdentsList(m_map, [&](const std::string& name) { seen.push_back(name); }), 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"One", Cp1251("Пять"), "Five", "Minus"}));

    TStrings list;
    list.Add("old line");
    // The list's old content is replaced, not appended to.
    EXPECT_EQ(GetIdentsStringList(m_map, list), 4);
    EXPECT_EQ(list.Lines(), seen);
}

// With whole set, the entire strings are compared. Otherwise the call checks that b occurs inside
// a, so an empty b is always found. The case setting applies in both modes.
TEST(ExtStrUtils, AnsiCompareStrEx) {
    const std::string hello = Cp1251("Привет, мир");
    const struct {
        std::string a, b;
        bool whole, caseSensitive, result;
    } cases[] = {
        {Cp1251("Да"), Cp1251("ДА"), true, true, false},
        {Cp1251("Да"), Cp1251("ДА"), true, false, true},
        {Cp1251("Да"), Cp1251("Да"), true, true, true},
        {Cp1251("Да"), Cp1251("Дай"), true, false, false},
        {hello, Cp1251("МИР"), false, false, true},
        {hello, Cp1251("МИР"), false, true, false},
        {hello, Cp1251("мир"), false, true, true},
        {hello, Cp1251("мир!"), false, false, false},
        {"abc", "B", false, false, true},
        {"abc", "", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.a) + " / " + Utf8(c.b));
        EXPECT_EQ(AnsiCompareStrEx(c.a, c.b, c.whole, c.caseSensitive), c.result);
    }
}

} // namespace
