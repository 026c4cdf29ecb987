#pragma once

#include "zrtutilsexport.h"

#include <string>
#include <string_view>

// Text rules of the program's single-byte Windows-1251 (Cyrillic) texts, fixed in the library so
// that results never depend on the locales installed on a machine.
//
// Case: the Latin letters A-Z and every Cyrillic letter of the code page fold (А-Я, Ё, and the
// Ukrainian, Belarusian, Serbian and Macedonian letters Ґ Є І Ї Ў Ђ Ѓ Ј Љ Њ Ћ Ќ Џ Ѕ).
//
// Collation: a text is compared character by character on a primary key, and only texts that
// are equal there are ordered further.
//  - Primary key: every character that is not a letter sorts by its code, and all of them sort
//    before the letters. Letters sort alphabetically with case ignored: first the Latin A-Z,
//    then the Cyrillic letters in Russian alphabetical order, with Ё as its own letter between
//    Е and Ж, and the letters of other Cyrillic alphabets directly after the Russian letter
//    they are nearest to (Ґ Ѓ after Г, Ђ after Д, Є after Ё, Ѕ after З, І Ї after И, Ј after
//    Й, Ќ after К, Љ after Л, Њ after Н, Ћ after Т, Ў after У, Џ after Ч).
//  - Case-sensitive comparison then puts a lower-case letter before its upper-case form at
//    the first place where the texts differ in case only, and finally orders by code, so that
//    it calls two texts equal only when they are the same bytes.
//  - Case-insensitive comparison stops after the primary key: texts are equal exactly when
//    their upper-case forms are the same bytes.
// A shorter text that is a prefix of a longer one sorts first.

// Upper-case form of a text under the rules above.
ZRTUTILS_EXPORT std::string Cp1251UpperCase(std::string_view text);
// Upper-case form of one character.
ZRTUTILS_EXPORT char Cp1251UpperChar(char c);
// Case-sensitive collation: negative, zero or positive as a sorts before, with or after b.
ZRTUTILS_EXPORT int Cp1251CompareStr(std::string_view a, std::string_view b);
// Case-insensitive collation.
ZRTUTILS_EXPORT int Cp1251CompareText(std::string_view a, std::string_view b);

// Conversion between the code page and Unicode: the code point of a byte (0 for the one unused
// code 0x98), and the byte of a code point ('?' when the code page has no such character).
ZRTUTILS_EXPORT char32_t Cp1251ToUnicode(char c);
ZRTUTILS_EXPORT char Cp1251FromUnicode(char32_t codePoint);
