#pragma once

#include "utils/extfileutils.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading of version blocks in the layout of a Windows version resource (VS_VERSIONINFO):
// nodes of a 16-bit length, a 16-bit value length, a 16-bit type, a zero-terminated UTF-16LE
// key, the value and the child nodes, each part aligned to 4 bytes from the block's start.
// Every length is checked against the node that holds it, so any byte sequence is safe input.
namespace versionblock {

// Name of the ELF section that holds the version block of a Linux executable.
inline constexpr const char* ElfSection = ".zrt_version";

// The raw version block of a file: the ELF section or the PE RT_VERSION resource, cut to the
// length its root node claims. Nothing when the file has none or it is malformed.
std::optional<std::vector<std::uint8_t>> ReadFromFile(const std::string& nativePath);

// The value of a string key: the first translation-table entry whose string table holds a
// non-empty value, in Windows-1251 and cut at the first zero character.
std::optional<std::string> FindString(const std::uint8_t* data, std::size_t size,
                                      const std::string& key);

// Copies at most 52 bytes of the fixed part; false (info untouched) when there is none.
bool FindFixedInfo(const std::uint8_t* data, std::size_t size, VS_FIXEDFILEINFO& info);

} // namespace versionblock
