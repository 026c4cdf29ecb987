/*
 * Converts between frames written as hex text and bytes. FromHex takes two digits per byte and
 * skips white space between pairs. ToHex writes upper-case pairs separated by single spaces.
 */
#include "tests/support/hex.h"

#include <cctype>
#include <stdexcept>

namespace ztest {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

Bytes FromHex(const std::string& hex) {
    Bytes out;
    std::size_t i = 0;
    while (i < hex.size()) {
        if (std::isspace(static_cast<unsigned char>(hex[i]))) {
            ++i;
            continue;
        }
        const int high = digitValue(hex[i]);
        // A lone final digit gets -1 here and throws, as does white space inside a pair such as "0
        // 1".
        const int low = i + 1 < hex.size() ? digitValue(hex[i + 1]) : -1;
        if (high < 0 || low < 0)
            throw std::invalid_argument("not a hex frame: \"" + hex + "\"");
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::string ToHex(const Bytes& bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += Digits[bytes[i] >> 4];
        out += Digits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace ztest
