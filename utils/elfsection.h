#pragma once

#include "utils/filereader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Contents of a named section of an ELF file (32 or 64 bit, either byte order), at most
// maxBytes of it. Nothing when the file is not ELF, has no such section, or its headers
// point outside the file.
std::optional<std::vector<std::uint8_t>> ReadElfSection(const FileReader& file, const char* name,
                                                        std::size_t maxBytes);
