#include "cli/storedvalues.h"

#include <algorithm>
#include <string_view>

#include "device/address.h"
#include "link/portmap.h"
#include "parse/texttoint.h"

namespace zcli {
namespace {

using Text = std::u16string;

bool startsWith(const Text& s, std::u16string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The text of a QVariant in the store's data stream (as "@Variant(...)" holds it), or nothing
// when the streamed value is not a string. `withNullFlag`: the stream version that writes a
// null flag after the type.
std::optional<Text> streamedText(const Text& content, bool withNullFlag) {
    std::string bytes;
    for (const char16_t c : content)
        bytes += c <= 0xFF ? static_cast<char>(c) : '?';
    std::size_t at = 0;
    const auto read32 = [&](std::uint32_t& value) {
        value = 0;
        if (bytes.size() - at < 4)
            return false;
        for (int k = 0; k < 4; ++k)
            value = (value << 8) | static_cast<unsigned char>(bytes[at++]);
        return true;
    };
    constexpr std::uint32_t StringType = 10;
    std::uint32_t type = 0;
    if (!read32(type) || type != StringType)
        return std::nullopt;
    if (withNullFlag) {
        if (at == bytes.size())
            return Text(); // the stream ran out: an empty string
        ++at;
    }
    // UTF-16, big-endian, after its length in bytes; a string cut short reads as empty.
    std::uint32_t length = 0;
    if (!read32(length) || length == 0xFFFFFFFFu || length % 2 != 0 || length > bytes.size() - at)
        return Text();
    Text out;
    for (std::uint32_t k = 0; k < length; k += 2, at += 2)
        out += static_cast<char16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                     static_cast<unsigned char>(bytes[at + 1]));
    return out;
}

// The number of arguments of "@Rect(1 2 3 4)" and the like, counted as the store splits them.
std::size_t argumentCount(const Text& s, std::size_t open) {
    return static_cast<std::size_t>(
        std::count_if(s.begin() + static_cast<std::ptrdiff_t>(open) + 1, s.end(),
                      [](char16_t c) { return c == u' ' || c == u')'; }));
}

} // namespace

std::optional<Text> StoredText(const Text& s) {
    if (s.empty() || s[0] != u'@')
        return s;
    if (s.back() == u')') {
        if (startsWith(s, u"@ByteArray("))
            return std::nullopt;
        if (startsWith(s, u"@String("))
            return s.substr(8, s.size() - 9);
        if (startsWith(s, u"@Variant("))
            return streamedText(s.substr(9), false);
        if (startsWith(s, u"@DateTime("))
            return streamedText(s.substr(10), true);
        if ((startsWith(s, u"@Rect(") && argumentCount(s, 5) == 4) ||
            (startsWith(s, u"@Size(") && argumentCount(s, 5) == 2) ||
            (startsWith(s, u"@Point(") && argumentCount(s, 6) == 2) || s == u"@Invalid()")
            return std::nullopt;
    }
    if (startsWith(s, u"@@"))
        return s.substr(1);
    return s;
}

std::optional<std::int32_t> StoredNumber(const Text& text) {
    std::string narrow;
    for (const char16_t c : text.substr(0, text.find(u'\0'))) {
        if (c >= 0x80)
            return std::nullopt;
        narrow += static_cast<char>(c);
    }
    if (narrow.empty())
        return std::nullopt;
    return zparse::TextToInt(narrow);
}

StoredConnection ConnectionFrom(const StoredValues& values) {
    StoredConnection out;
    if (values[0] >= 0 && values[0] < zlink::PortCount)
        out.port = zlink::PortName(values[0] + 1);
    // The address spinner takes the value as a 16-bit position and keeps it within 1 to 32.
    out.address = std::clamp<int>(static_cast<std::int16_t>(values[1]), zdevice::FirstUnitAddress,
                                  zdevice::LastUnitAddress);
    out.timeout = values[2];
    return out;
}

} // namespace zcli
