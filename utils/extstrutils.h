#pragma once

// Extstrutils: text helpers of the program's single-byte Windows-1251 texts (std::string holding
// code-page bytes). Every function returns a new text and leaves its arguments alone, except
// where an argument is a list or buffer to fill. "Locale-aware" below means the fixed
// Windows-1251 rules of cp1251.h, in which Cyrillic letters fold ("Да" equals "ДА" ignoring
// case); "ASCII case-insensitive" folds only A-Z.

#include "cp1251.h"
#include "openarray.h"
#include "tstrings.h"
#include "zrtutilsexport.h"

#include <cstdint>
#include <functional>
#include <string>

// A set of single-byte characters: bit n (bit n mod 8 of byte n div 8) stands for code n.
struct TCharSet {
    unsigned char m_bits[32] = {};

    TCharSet() = default;
    TCharSet(std::initializer_list<char> chars) {
        for (char c : chars)
            Include(c);
    }
    // The set of the characters of a text.
    static TCharSet FromText(const std::string& chars) {
        TCharSet set;
        for (char c : chars)
            set.Include(c);
        return set;
    }
    void Include(char c) {
        const auto n = static_cast<unsigned char>(c);
        m_bits[n / 8] = static_cast<unsigned char>(m_bits[n / 8] | (1u << (n % 8)));
    }
    void Exclude(char c) {
        const auto n = static_cast<unsigned char>(c);
        m_bits[n / 8] = static_cast<unsigned char>(m_bits[n / 8] & ~(1u << (n % 8)));
    }
    bool Contains(char c) const {
        const auto n = static_cast<unsigned char>(c);
        return (m_bits[n / 8] >> (n % 8)) & 1u;
    }
};
static_assert(sizeof(TCharSet) == 32, "TCharSet is a 32-byte bit set");

// One entry of an identifier map between integers and names.
struct TIdentMapEntry {
    std::int32_t Value;
    std::string Name;
};
using TIdentMap = TOpenArray<TIdentMapEntry>;

// Receives one name from GetIdentsList.
using TGetStrProc = std::function<void(const std::string&)>;

// Lets IdentToIntEx accept numbers written as text; true at start, never changed by the library.
ZRTUTILS_EXPORT extern bool IdentToIntExEnabled;

// --- Characters: replace, remove, keep ---
ZRTUTILS_EXPORT std::string ReplaceChar(const std::string& s, char oldChar, char newChar);
ZRTUTILS_EXPORT std::string ReplaceChars(const std::string& s, TOpenArray<char> oldChars,
                                         char newChar);
ZRTUTILS_EXPORT std::string ReplaceChars2(const std::string& s, const std::string& oldChars,
                                          char newChar);
// The text without the characters of the set.
ZRTUTILS_EXPORT std::string RemoveChars(const std::string& s, const TCharSet& chars);
// The text without the characters that occur in `chars`.
ZRTUTILS_EXPORT std::string ExtractChars(const std::string& s, const std::string& chars);

// --- Line breaks and spaces ---
// Every run of CR and LF characters, in any mix, becomes one space.
ZRTUTILS_EXPORT std::string RemoveLineBreaks(const std::string& s);
// Every run of spaces becomes one space; tabs and line breaks are kept.
ZRTUTILS_EXPORT std::string RemoveDoubleSpace(const std::string& s);

// --- Trimming, filling up, truncating ---
ZRTUTILS_EXPORT std::string TrimChars(const std::string& s, const TCharSet& chars);
ZRTUTILS_EXPORT std::string TrimChar(const std::string& s, char c);
ZRTUTILS_EXPORT std::string TrimCharLeft(const std::string& s, char c);
ZRTUTILS_EXPORT std::string TrimCharRight(const std::string& s, char c);
// Pads with c in front (InsertCharLeft) or at the end (InsertCharRight) up to `length`
// characters; a longer text is returned unchanged.
ZRTUTILS_EXPORT std::string InsertCharLeft(const std::string& s, char c, std::int32_t length);
ZRTUTILS_EXPORT std::string InsertCharRight(const std::string& s, char c, std::int32_t length);
// A text longer than `length` keeps its last (TruncLeft) or first (TruncRight) `length`
// characters; a negative length counts as 0.
ZRTUTILS_EXPORT std::string TruncLeft(const std::string& s, std::int32_t length);
ZRTUTILS_EXPORT std::string TruncRight(const std::string& s, std::int32_t length);

// --- Parameter lists ---
// Replaces the list's lines with the lines of a zero-terminated text (nullptr: no lines).
ZRTUTILS_EXPORT void ExtractParamList(const char* text, TStrings& list);
// Cuts the list's whole text to its first `size` characters (a negative size counts as 0),
// keeps only its name=value lines (sorted when the list is a TStringList) and copies their
// whole text, at most `size` characters, into `buffer` followed by a zero byte. The buffer
// must hold size + 1 bytes; nothing beyond them is written, and with a negative size only
// the zero byte is. A null buffer receives nothing; the list is changed all the same.
ZRTUTILS_EXPORT void ExpandParamList(TStrings& list, char* buffer, std::int32_t size);

// --- Arrays of texts and lines ---
// True when every text equals the first (locale-aware; upper-cased first when not case
// sensitive). An empty array gives true.
ZRTUTILS_EXPORT bool StringsEqual(TOpenArray<std::string> texts, bool caseSensitive);
// True when no text is empty (an empty array gives true).
ZRTUTILS_EXPORT bool StringsEmpty(TOpenArray<std::string> texts);
// Lines of a text: breaks are CR LF, lone CR and lone LF; a final break starts no further
// line; a zero byte ends the text; an empty text has 0 lines.
ZRTUTILS_EXPORT std::int32_t GetLineCount(const std::string& s);

// --- Identifier maps (searched first to last, the first match wins) ---
// An empty name gives 0 and true. A name equal to an entry's Name, ASCII case-insensitive,
// gives its Value. Otherwise, while IdentToIntExEnabled, a name that reads as an integer stores
// that number in `value` and gives true exactly when some entry has it as its Value; a name that
// does not read leaves `value` unchanged and gives false. A name reads as an integer when, after
// leading spaces, it holds an optional sign and either decimal digits or a hexadecimal number
// after "$", "x" or "0x" (letters in either case), nothing else (trailing spaces included), and
// the value lies in the signed 32-bit range.
ZRTUTILS_EXPORT bool IdentToIntEx(const std::string& name, std::int32_t& value, TIdentMap map);
ZRTUTILS_EXPORT std::int32_t IdentToIntDef(const std::string& name, std::int32_t defaultValue,
                                           TIdentMap map);
ZRTUTILS_EXPORT std::string IntToIdentDef(std::int32_t value, const std::string& defaultText,
                                          TIdentMap map);
// The default is the integer's decimal text.
ZRTUTILS_EXPORT std::string IntToIdentDef(std::int32_t value, TIdentMap map);
// Index of the first entry whose Name equals the name, locale-aware and case-insensitive.
ZRTUTILS_EXPORT std::int32_t GetIdentNameIndex(const std::string& name, TIdentMap map);
ZRTUTILS_EXPORT std::int32_t GetIdentNameIndexDef(const std::string& name,
                                                  std::int32_t defaultIndex, TIdentMap map);
ZRTUTILS_EXPORT std::int32_t GetIdentValueIndex(std::int32_t value, TIdentMap map);
ZRTUTILS_EXPORT std::int32_t GetIdentValueIndexDef(std::int32_t value, std::int32_t defaultIndex,
                                                   TIdentMap map);
// Calls `proc` with every Name in map order; returns the number of calls.
ZRTUTILS_EXPORT std::int32_t GetIdentsList(TIdentMap map, const TGetStrProc& proc);
// Clears the list and adds every Name; returns the number added.
ZRTUTILS_EXPORT std::int32_t GetIdentsStringList(TIdentMap map, TStrings& list);

// --- Comparison ---
// Whole match: the texts are equal (locale-aware, with or without case). Otherwise: `b`
// occurs inside `a` (both upper-cased first when not case sensitive); an empty `b` occurs in
// every text.
ZRTUTILS_EXPORT bool AnsiCompareStrEx(const std::string& a, const std::string& b, bool wholeMatch,
                                      bool caseSensitive);
