#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zparse {

// The one rule by which every typed or stored number of the tool is read: the address field,
// the parameter edits and the stored settings all go through it.
//
// Leading spaces are skipped; then an optional sign and either decimal digits or a hexadecimal
// number after "$", "x" or "0x" (letters in either case). Anything else (trailing spaces
// included), an empty text, or a value outside the signed 32-bit range does not convert.
std::optional<std::int32_t> TextToInt(std::string_view text);

} // namespace zparse
