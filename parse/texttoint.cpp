/*
 * Reads a typed or stored text as a signed 32-bit number in one pass: spaces, an optional sign, an
 * optional base prefix, then digits gathered in 64 bits against a limit that depends on the sign.
 * Any character that is not accepted returns nothing.
 */
#include "parse/texttoint.h"

namespace zparse {
namespace {

// Returns -1 for a non-digit and for a digit not below the base, so "1a" fails in decimal: 'a'
// gives 10, which is not below 10.
int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

} // namespace

std::optional<std::int32_t> TextToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // The prefix is looked for only after the sign, so "-$1F" reads -31 but "$-1F" fails at the
    // '-'.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", fails here.
    if (i == text.size())
        return std::nullopt;

    // The magnitude may reach 2^31 for the most negative value; anything larger fails at once,
    // so the accumulator never overflows however long the text is.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > limit)
            return std::nullopt;
    }
    // -2147483648 stops exactly at the limit 2^31; it is negated in 64 bits, so the cast stays in
    // range.
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace zparse
