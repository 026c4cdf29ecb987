/*
 * Converts text between UTF-8 and Windows-1251 with one iconv call into a buffer of four bytes per
 * input byte plus four, throwing std::runtime_error when iconv lacks the pair or the text does not
 * convert.
 */
#include "tests/unit/utils_testtext.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace {

std::string convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::vector<char> out(text.size() * 4 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Closed before the result check, so the descriptor is released on the throwing path too.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("text has no " + std::string(to) + " form");
    return std::string(out.data(), out.size() - outLeft);
}

} // namespace

std::string Cp1251(const std::string& utf8) {
    return convert("CP1251", "UTF-8", utf8);
}

std::string Utf8(const std::string& cp1251) {
    return convert("UTF-8", "CP1251", cp1251);
}
