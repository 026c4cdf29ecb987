// Fuzzes the text-to-integer rule. Every input is read twice: by TextToInt and by a plain
// second reading of the same rule written here (strip, prefix, digits, then the range), and
// both must agree. Numbers taken from the input are also written out in decimal and in each
// hexadecimal form and must read back as themselves.
#include "parse/texttoint.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The rule read the long way: the text is cut into its parts first and each part is checked.
std::optional<std::int32_t> referenceRead(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    bool negative = false;
    if (startsWith(text, "+") || startsWith(text, "-")) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::string_view digits = "0123456789";
    for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (startsWith(text, prefix)) {
            digits = "0123456789abcdefABCDEF";
            text.remove_prefix(prefix.size());
            break;
        }
    }
    const bool hex = digits.size() > 10;
    if (text.empty() || text.find_first_not_of(digits) != std::string_view::npos)
        return std::nullopt;
    const std::size_t significant = text.find_first_not_of('0');
    text = significant == std::string_view::npos ? std::string_view() : text.substr(significant);
    if (text.size() > (hex ? 8u : 10u))
        return std::nullopt; // more digits than any 32-bit number has
    const std::uint64_t magnitude =
        text.empty() ? 0 : std::strtoull(std::string(text).c_str(), nullptr, hex ? 16 : 10);
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

void check(bool condition, const char* what, std::string_view text) {
    if (condition)
        return;
    std::fprintf(stderr, "%s for text of %zu bytes: \"%.*s\"\n", what, text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

void roundTrip(std::int32_t value) {
    const std::int64_t wide = value;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    const char* sign = value < 0 ? "-" : "";
    char forms[6][40];
    std::snprintf(forms[0], sizeof(forms[0]), "%lld", static_cast<long long>(wide));
    std::snprintf(forms[1], sizeof(forms[1]), "%s$%llX", sign,
                  static_cast<unsigned long long>(magnitude));
    std::snprintf(forms[2], sizeof(forms[2]), "%sx%llx", sign,
                  static_cast<unsigned long long>(magnitude));
    std::snprintf(forms[3], sizeof(forms[3]), "%s0X%llX", sign,
                  static_cast<unsigned long long>(magnitude));
    std::snprintf(forms[4], sizeof(forms[4]), "   %s000%lld", value < 0 ? "-" : "+",
                  static_cast<long long>(magnitude));
    std::snprintf(forms[5], sizeof(forms[5]), "%s0x%08llx", sign,
                  static_cast<unsigned long long>(magnitude));
    for (const char* form : forms)
        check(zparse::TextToInt(form) == value, "number does not read back", form);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value = zparse::TextToInt(text);
    check(value == referenceRead(text), "TextToInt and the second reading differ", text);
    if (value)
        roundTrip(*value);
    if (size >= 4) {
        std::int32_t raw = 0;
        std::memcpy(&raw, data, sizeof(raw));
        roundTrip(raw);
    }
    return 0;
}
