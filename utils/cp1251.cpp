/*
 * Implements the Windows-1251 case and collation rules with tables built at compile time.
 * toUnicode and fromUnicode map bytes through HighHalf. UpperTable folds each byte by mapping it
 * to Unicode, upper-casing the code point and mapping it back. PrimaryWeights gives each byte its
 * collation weight from its upper-case form. Both comparisons share comparePrimary, and the
 * case-sensitive one breaks ties afterwards.
 */
#include "utils/cp1251.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80-0xFF; 0x98 is unused.
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

constexpr char32_t toUnicode(unsigned char b) {
    return b < 0x80 ? char32_t(b) : char32_t(HighHalf[b - 0x80]);
}

// Searches the high half linearly, skipping entries of 0 so that no code point maps to the unused
// 0x98. Returns -1 when the code page lacks the character.
constexpr int fromUnicode(char32_t u) {
    if (u < 0x80)
        return int(u);
    for (int i = 0; i < 128; ++i)
        if (HighHalf[i] != 0 && HighHalf[i] == u)
            return 0x80 + i;
    return -1;
}

// Upper-case code point of the letters the code page holds.
constexpr char32_t upperCodePoint(char32_t u) {
    if (u >= 'a' && u <= 'z')
        return u - 0x20;
    if (u >= 0x0430 && u <= 0x044F) // а-я
        return u - 0x20;
    // For example, ё U+0451 minus 0x50 gives Ё U+0401.
    if (u >= 0x0450 && u <= 0x045F) // ѐ-џ, of which the code page has ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ў џ
        return u - 0x50;
    if (u == 0x0491) // ґ
        return 0x0490;
    return u;
}

constexpr std::array<unsigned char, 256> makeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        // A byte whose upper-case form the code page lacks keeps itself, because fromUnicode
        // returns -1 then.
        const int up = fromUnicode(upperCodePoint(toUnicode(static_cast<unsigned char>(b))));
        // The toUnicode check keeps 0x98 as itself, since its code point 0 would otherwise map
        // back to byte 0.
        table[b] = static_cast<unsigned char>(
            up >= 0 && toUnicode(static_cast<unsigned char>(b)) != 0 ? up : b);
    }
    return table;
}

constexpr std::array<unsigned char, 256> UpperTable = makeUpperTable();

// Upper-case letters in collation order.
constexpr char16_t LetterOrder[] = {
    'A',    'B',    'C',    'D',    'E',    'F',    'G',    'H',    'I',    'J',    'K',
    'L',    'M',    'N',    'O',    'P',    'Q',    'R',    'S',    'T',    'U',    'V',
    'W',    'X',    'Y',    'Z',    0x0410, 0x0411, 0x0412, 0x0413, 0x0490, 0x0403, 0x0414,
    0x0402, 0x0415, 0x0401, 0x0404, 0x0416, 0x0417, 0x0405, 0x0418, 0x0406, 0x0407, 0x0419,
    0x0408, 0x041A, 0x040C, 0x041B, 0x0409, 0x041C, 0x041D, 0x040A, 0x041E, 0x041F, 0x0420,
    0x0421, 0x0422, 0x040B, 0x0423, 0x040E, 0x0424, 0x0425, 0x0426, 0x0427, 0x040F, 0x0428,
    0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F};

// Primary weight of every byte: non-letters by code (0-255), letters from 256 on by their place
// in LetterOrder, the same for both cases.
constexpr std::array<std::uint16_t, 256> makePrimaryTable() {
    std::array<std::uint16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint16_t>(b);
        const char32_t up = toUnicode(UpperTable[b]);
        // A byte and its upper-case partner look up the same upper-case letter, so both cases get
        // one weight: 'a' and 'A' both get 256, while '1' keeps 49. Letters therefore always weigh
        // more than non-letters.
        for (std::size_t i = 0; i < sizeof(LetterOrder) / sizeof(LetterOrder[0]); ++i)
            if (LetterOrder[i] == up)
                table[b] = static_cast<std::uint16_t>(256 + i);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> PrimaryWeights = makePrimaryTable();

unsigned char byteOf(char c) {
    return static_cast<unsigned char>(c);
}

// Compares weights byte by byte, and length decides only when the shorter text runs out: "ab"
// against "abc" returns -1.
int comparePrimary(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int wa = PrimaryWeights[byteOf(a[i])];
        const int wb = PrimaryWeights[byteOf(b[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

} // namespace

std::string Cp1251UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(UpperTable[byteOf(c)]);
    return result;
}

char Cp1251UpperChar(char c) {
    return static_cast<char>(UpperTable[byteOf(c)]);
}

int Cp1251CompareText(std::string_view a, std::string_view b) {
    return comparePrimary(a, b);
}

int Cp1251CompareStr(std::string_view a, std::string_view b) {
    // A zero primary result also means equal lengths, so the loop can index both texts up to
    // a.size().
    if (const int primary = comparePrimary(a, b))
        return primary;
    // Same length and the same letters: the first difference in case decides, lower case first.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        // A byte counts as upper case when the table maps it to itself, so digits and punctuation
        // count as upper case too. "a" against "A" returns -1.
        const bool aUpper = UpperTable[byteOf(a[i])] == byteOf(a[i]);
        const bool bUpper = UpperTable[byteOf(b[i])] == byteOf(b[i]);
        if (aUpper != bUpper)
            return aUpper ? 1 : -1;
        return byteOf(a[i]) < byteOf(b[i]) ? -1 : 1;
    }
    return 0;
}

char32_t Cp1251ToUnicode(char c) {
    return toUnicode(byteOf(c));
}

char Cp1251FromUnicode(char32_t codePoint) {
    // U+0041 is below 0x80 and gives byte 0x41; a code point outside the code page gives '?'.
    const int b = codePoint == 0 ? 0 : fromUnicode(codePoint);
    return b < 0 ? '?' : static_cast<char>(b);
}
