#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames as the tests write and compare them: bytes as two hex digits each, separated by single
// spaces, "01 03 00 00 00 09 85 CC" (the simulator's log uses the same form).
namespace ztest {

using Bytes = std::vector<std::uint8_t>;

// "01 03 00 00" -> bytes. Any white space between bytes is skipped; anything but pairs of hex
// digits throws std::invalid_argument, so that a mistyped frame fails loudly.
Bytes FromHex(const std::string& hex);
// bytes -> "01 03 00 00", upper-case digits.
std::string ToHex(const Bytes& bytes);

} // namespace ztest
