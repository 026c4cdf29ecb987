#pragma once

#include <optional>
#include <string>
#include <vector>

// A list of unit addresses as typed after `line -a`: "3,7,12-15". Each address or range lies in
// the unit addresses; the result is in the order typed, each address once.
namespace zcli {

std::optional<std::vector<int>> ParseAddressList(const std::string& text);

} // namespace zcli
