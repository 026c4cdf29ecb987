#include "utils/tstrings.h"

#include "utils/cp1251.h"

#include <algorithm>

TStrings::~TStrings() = default;

std::string TStrings::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(std::string_view text) {
    m_lines.clear();
    text = text.substr(0, text.find('\0'));
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        m_lines.emplace_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i += 2;
        else if (i < text.size())
            ++i;
    }
}

void TStrings::Delete(int index) {
    if (index >= 0 && index < Count())
        m_lines.erase(m_lines.begin() + index);
}

int TStrings::Add(std::string line) {
    m_lines.push_back(std::move(line));
    return Count() - 1;
}

TStringList::~TStringList() = default;

void TStringList::Sort() {
    std::stable_sort(
        m_lines.begin(), m_lines.end(),
        [](const std::string& a, const std::string& b) { return Cp1251CompareText(a, b) < 0; });
}
