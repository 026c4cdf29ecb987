/*
 * Checks the code page 1251 helpers against independent references. Each byte's mapping to Unicode
 * and its upper-case form are compared with the C library under a UTF-8 locale. List sorting goes
 * through TStringList, and both comparison functions are checked for a consistent order over every
 * pair of a word set. Utf8 and Cp1251 convert the UTF-8 source literals to and from the code page,
 * so expectations are written as readable text.
 */
#include "tests/unit/utils_testtext.h"
#include "utils/cp1251.h"
#include "utils/extstrutils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Every byte's upper-case form against the C library's Unicode case mapping, through iconv.
TEST(Cp1251, UpperCaseAgreesWithUnicodeForEveryByte) {
    // The locale is global state, so it is saved here and restored after the loop; later tests
    // then keep their own LC_CTYPE.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    // mbrtowc, towupper and wcrtomb below need a UTF-8 LC_CTYPE to handle the multibyte forms of
    // bytes above 0x7F.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int letters = 0;
    // Byte 0 is skipped: mbrtowc returns 0 for the null character, which the ASSERT_GT below would
    // reject.
    for (int code = 1; code < 256; ++code) {
        if (code == 0x98)
            continue; // unused in the code page
        const std::string byte(1, static_cast<char>(code));
        const std::string utf8 = Utf8(byte);
        std::mbstate_t state{};
        wchar_t wide = 0;
        // The decoded wide character is the reference code point for the byte, checked first
        // against Cp1251ToUnicode.
        ASSERT_GT(std::mbrtowc(&wide, utf8.data(), utf8.size(), &state), 0u) << code;
        EXPECT_EQ(static_cast<std::uint32_t>(Cp1251ToUnicode(byte[0])),
                  static_cast<std::uint32_t>(wide))
            << code;
        const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wide)));
        std::string expected = byte;
        // Only characters the C library actually changes are re-encoded; every other byte is
        // expected to stay itself.
        if (upper != wide) {
            char out[8];
            std::mbstate_t outState{};
            const std::size_t n = std::wcrtomb(out, upper, &outState);
            try {
                // letters counts only the pairs whose upper-case form also exists in the code
                // page, since Cp1251 throws otherwise.
                expected = Cp1251(std::string(out, n));
                ++letters;
            } catch (const std::exception&) {
                // µ and the like: the upper-case form is not in the code page
            }
        }
        EXPECT_EQ(Cp1251UpperChar(byte[0]), expected[0]) << "code " << code;
        // The reverse mapping is checked too, so every tested byte round-trips through Unicode.
        EXPECT_EQ(Cp1251FromUnicode(static_cast<char32_t>(wide)), byte[0]) << code;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(letters, 26 + 32 + 15); // a-z, а-я, ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ў џ ґ
    // A character outside the code page maps to '?' rather than failing.
    EXPECT_EQ(Cp1251FromUnicode(0x4E2D), '?');
}

TEST(Cp1251, SortIgnoresCaseAndFollowsTheAlphabet) {
    TStringList list;
    for (const char* word : {"яблоко", "Жук", "ёлка", "Ель", "Banana", "10", "apple", "Ёж", "ель"})
        list.Add(Cp1251(word));
    // The sort ignores case and orders digits, then Latin, then Cyrillic, with ё placed between е
    // and ж.
    list.Sort();
    std::vector<std::string> sorted;
    for (const std::string& line : list.Lines())
        sorted.push_back(Utf8(line));
    // Equal lines ignoring case keep their order ("Ель" was added before "ель").
    EXPECT_EQ(sorted, (std::vector<std::string>{"10", "apple", "Banana", "Ель", "ель", "Ёж", "ёлка",
                                                "Жук", "яблоко"}));
}

TEST(Cp1251, ComparisonIsAConsistentOrder) {
    std::vector<std::string> words;
    for (const char* word : {"",  "a", "A",  "ab", "Ab", "b",  "1", "-", "е", "Е", "ё",
                             "Ё", "ж", "да", "Да", "ДА", "дА", "і", "І", "и", "й", "ѓ"})
        words.push_back(Cp1251(word));
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            SCOPED_TRACE(Utf8(a) + " / " + Utf8(b));
            const int cs = Cp1251CompareStr(a, b);
            const int ci = Cp1251CompareText(a, b);
            EXPECT_EQ(cs == 0, a == b);
            EXPECT_EQ(ci == 0, Cp1251UpperCase(a) == Cp1251UpperCase(b));
            // Swapping the arguments must flip the sign, for both comparisons.
            EXPECT_EQ(cs<0, Cp1251CompareStr(b, a)> 0);
            EXPECT_EQ(ci<0, Cp1251CompareText(b, a)> 0);
            // When the words differ ignoring case, the case-sensitive order must agree with it.
            if (ci != 0) {
                EXPECT_EQ(cs < 0, ci < 0); // case only breaks ties
            }
        }
    }
    // In the case-sensitive order the lower-case form comes first.
    EXPECT_LT(Cp1251CompareStr(Cp1251("да"), Cp1251("Да")), 0);
    EXPECT_LT(Cp1251CompareText(Cp1251("е"), Cp1251("Ё")), 0);
    EXPECT_LT(Cp1251CompareText(Cp1251("Ё"), Cp1251("ж")), 0);
    EXPECT_LT(Cp1251CompareText("Z", Cp1251("а")), 0);
    EXPECT_LT(Cp1251CompareText("9", "a"), 0);
}

} // namespace
