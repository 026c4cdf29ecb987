#pragma once

#include <string>

// Windows-1251 bytes of a UTF-8 literal, converted by the C library's iconv, so that the tests
// can write Cyrillic text readably and the conversion does not come from the code under test.
std::string Cp1251(const std::string& utf8);
// And back, for readable failure messages.
std::string Utf8(const std::string& cp1251);
