#pragma once

#include "utils/filereader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Data of the first RT_VERSION resource of a Windows PE file (PE32 or PE32+), at most maxBytes
// of it. Nothing when the file is not PE, has no version resource, or a header or directory
// entry points outside the file.
std::optional<std::vector<std::uint8_t>> ReadPeVersionResource(const FileReader& file,
                                                               std::size_t maxBytes);
