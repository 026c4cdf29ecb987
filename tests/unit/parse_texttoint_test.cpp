#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "parse/texttoint.h"

namespace {

struct TextCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

// Blanks only lead; sign, then decimal or a hex number after "$", "x" or "0x"; the signed
// 32-bit range is the limit in both directions.
const TextCase TextCases[] = {
    {"", std::nullopt},
    {" ", std::nullopt},
    {"5 ", std::nullopt},
    {" 5", 5},
    {"   42", 42},
    {"+5", 5},
    {"-5", -5},
    {" -5", -5},
    {"- 5", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"007", 7},
    {"$1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"0X1F", 31},
    {"0x1f", 31},
    {"-$10", -16},
    {"0x", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"$1G", std::nullopt},
    {"0", 0},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483648", INT32_MIN},
    {"-2147483649", std::nullopt},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::nullopt},
    {"-$80000000", INT32_MIN},
    {"99999999999999999999", std::nullopt},
    {"abc", std::nullopt},
    {"1e3", std::nullopt},
    {"5\t", std::nullopt},
    {"1 000", std::nullopt},
    {"12.0", std::nullopt},
};

TEST(TextToInt, FollowsTheNumberRule) {
    for (const TextCase& c : TextCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(zparse::TextToInt(c.text), c.expected);
    }
}

TEST(TextToInt, StopsAtTheGivenLength) {
    // A view into a longer buffer must not read past its end.
    const std::string buffer = "1234";
    EXPECT_EQ(zparse::TextToInt(std::string_view(buffer).substr(0, 2)), 12);
}

} // namespace
