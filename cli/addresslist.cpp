/*
 * Turns a typed list such as "3,7,12-15" into unit addresses. The text is cut at each comma, each
 * piece is read as one address or a dash-separated range, and each address is appended unless it
 * is already in the list. One bad piece fails the whole list.
 */
#include "cli/addresslist.h"

#include <algorithm>

#include "device/address.h"
#include "parse/texttoint.h"

namespace zcli {

namespace {

std::optional<int> address(const std::string& text) {
    const auto a = zparse::TextToInt(text);
    if (!a || !zdevice::IsUnitAddress(*a))
        return std::nullopt;
    return static_cast<int>(*a);
}

} // namespace

std::optional<std::vector<int>> ParseAddressList(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // With no comma left, comma is npos, so comma - start reaches past the end and substr
        // takes the rest of the text.
        const std::string piece = text.substr(start, comma - start);
        const std::size_t dash = piece.find('-');
        const auto first = address(piece.substr(0, dash));
        const auto last = dash == std::string::npos ? first : address(piece.substr(dash + 1));
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int a = *first; a <= *last; ++a)
            if (std::find(out.begin(), out.end(), a) == out.end())
                out.push_back(a);
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

} // namespace zcli
