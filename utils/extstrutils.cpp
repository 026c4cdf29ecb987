#include "utils/extstrutils.h"

#include "parse/texttoint.h"

#include <algorithm>
#include <cstring>

bool IdentToIntExEnabled = true;

namespace {

bool isCrLf(char c) {
    return c == '\r' || c == '\n';
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool asciiEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

template <typename Pred> std::string replaceIf(const std::string& s, Pred pred, char newChar) {
    std::string result(s);
    for (char& c : result)
        if (pred(c))
            c = newChar;
    return result;
}

// Collapses every run of characters for which inRun holds into one space.
template <typename Pred> std::string collapseRuns(const std::string& s, Pred inRun) {
    std::string result;
    result.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (inRun(s[i])) {
            result += ' ';
            while (i < s.size() && inRun(s[i]))
                ++i;
        } else {
            result += s[i++];
        }
    }
    return result;
}

std::size_t clampLength(std::int32_t length) {
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}

} // namespace

std::string ReplaceChar(const std::string& s, char oldChar, char newChar) {
    return replaceIf(
        s, [oldChar](char c) { return c == oldChar; }, newChar);
}

std::string ReplaceChars(const std::string& s, TOpenArray<char> oldChars, char newChar) {
    const TCharSet set(TCharSet::FromText(std::string(oldChars.begin(), oldChars.end())));
    return replaceIf(
        s, [&set](char c) { return set.Contains(c); }, newChar);
}

std::string ReplaceChars2(const std::string& s, const std::string& oldChars, char newChar) {
    return ReplaceChars(s, TOpenArray<char>(oldChars.data(), oldChars.size()), newChar);
}

std::string RemoveChars(const std::string& s, const TCharSet& chars) {
    std::string result;
    result.reserve(s.size());
    for (char c : s)
        if (!chars.Contains(c))
            result += c;
    return result;
}

std::string ExtractChars(const std::string& s, const std::string& chars) {
    return RemoveChars(s, TCharSet::FromText(chars));
}

std::string RemoveLineBreaks(const std::string& s) {
    return collapseRuns(s, isCrLf);
}

std::string RemoveDoubleSpace(const std::string& s) {
    return collapseRuns(s, [](char c) { return c == ' '; });
}

std::string TrimChars(const std::string& s, const TCharSet& chars) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && chars.Contains(s[first]))
        ++first;
    while (last > first && chars.Contains(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

std::string TrimChar(const std::string& s, char c) {
    return TrimChars(s, TCharSet{c});
}

std::string TrimCharLeft(const std::string& s, char c) {
    const std::size_t first = s.find_first_not_of(c);
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string TrimCharRight(const std::string& s, char c) {
    const std::size_t last = s.find_last_not_of(c);
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

std::string InsertCharLeft(const std::string& s, char c, std::int32_t length) {
    const std::size_t want = clampLength(length);
    return s.size() < want ? std::string(want - s.size(), c) + s : s;
}

std::string InsertCharRight(const std::string& s, char c, std::int32_t length) {
    const std::size_t want = clampLength(length);
    return s.size() < want ? s + std::string(want - s.size(), c) : s;
}

std::string TruncLeft(const std::string& s, std::int32_t length) {
    const std::size_t keep = clampLength(length);
    return s.size() > keep ? s.substr(s.size() - keep) : s;
}

std::string TruncRight(const std::string& s, std::int32_t length) {
    const std::size_t keep = clampLength(length);
    return s.size() > keep ? s.substr(0, keep) : s;
}

void ExtractParamList(const char* text, TStrings& list) {
    list.SetText(text ? text : "");
}

void ExpandParamList(TStrings& list, char* buffer, std::int32_t size) {
    const std::size_t limit = clampLength(size);
    list.SetText(std::string_view(list.Text()).substr(0, limit));
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list[i].find('=') == std::string::npos)
            list.Delete(i);
    if (auto* sortable = dynamic_cast<TStringList*>(&list))
        sortable->Sort();
    if (!buffer)
        return;
    const std::string text = list.Text();
    const std::size_t count = std::min(limit, text.size());
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

bool StringsEqual(TOpenArray<std::string> texts, bool caseSensitive) {
    if (texts.empty())
        return true;
    const std::string first = caseSensitive ? texts[0] : Cp1251UpperCase(texts[0]);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        const std::string other = caseSensitive ? texts[i] : Cp1251UpperCase(texts[i]);
        if (Cp1251CompareStr(first, other) != 0)
            return false;
    }
    return true;
}

bool StringsEmpty(TOpenArray<std::string> texts) {
    return std::none_of(texts.begin(), texts.end(), [](const std::string& s) { return s.empty(); });
}

std::int32_t GetLineCount(const std::string& s) {
    const std::size_t n = std::min(s.size(), s.find('\0'));
    std::int32_t count = 0;
    for (std::size_t i = 0; i < n;) {
        ++count;
        while (i < n && !isCrLf(s[i]))
            ++i;
        if (i + 1 < n && s[i] == '\r' && s[i + 1] == '\n')
            i += 2;
        else if (i < n)
            ++i;
    }
    return count;
}

bool IdentToIntEx(const std::string& name, std::int32_t& value, TIdentMap map) {
    if (name.empty()) {
        value = 0;
        return true;
    }
    for (const TIdentMapEntry& entry : map) {
        if (asciiEqualNoCase(entry.Name, name)) {
            value = entry.Value;
            return true;
        }
    }
    if (!IdentToIntExEnabled)
        return false;
    const std::optional<std::int32_t> number = zparse::TextToInt(name);
    if (!number)
        return false;
    value = *number;
    return GetIdentValueIndex(*number, map) >= 0;
}

std::int32_t IdentToIntDef(const std::string& name, std::int32_t defaultValue, TIdentMap map) {
    std::int32_t value = 0;
    return IdentToIntEx(name, value, map) ? value : defaultValue;
}

std::string IntToIdentDef(std::int32_t value, const std::string& defaultText, TIdentMap map) {
    const std::int32_t index = GetIdentValueIndex(value, map);
    return index >= 0 ? map[static_cast<std::size_t>(index)].Name : defaultText;
}

std::string IntToIdentDef(std::int32_t value, TIdentMap map) {
    return IntToIdentDef(value, std::to_string(value), map);
}

std::int32_t GetIdentNameIndex(const std::string& name, TIdentMap map) {
    return GetIdentNameIndexDef(name, -1, map);
}

std::int32_t GetIdentNameIndexDef(const std::string& name, std::int32_t defaultIndex,
                                  TIdentMap map) {
    for (std::size_t i = 0; i < map.size(); ++i)
        if (Cp1251CompareText(map[i].Name, name) == 0)
            return static_cast<std::int32_t>(i);
    return defaultIndex;
}

std::int32_t GetIdentValueIndex(std::int32_t value, TIdentMap map) {
    return GetIdentValueIndexDef(value, -1, map);
}

std::int32_t GetIdentValueIndexDef(std::int32_t value, std::int32_t defaultIndex, TIdentMap map) {
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i].Value == value)
            return static_cast<std::int32_t>(i);
    return defaultIndex;
}

std::int32_t GetIdentsList(TIdentMap map, const TGetStrProc& proc) {
    std::int32_t calls = 0;
    for (const TIdentMapEntry& entry : map) {
        if (proc)
            proc(entry.Name);
        ++calls;
    }
    return calls;
}

std::int32_t GetIdentsStringList(TIdentMap map, TStrings& list) {
    list.Clear();
    return GetIdentsList(map, [&list](const std::string& name) { list.Add(name); });
}

bool AnsiCompareStrEx(const std::string& a, const std::string& b, bool wholeMatch,
                      bool caseSensitive) {
    if (wholeMatch)
        return caseSensitive ? Cp1251CompareStr(a, b) == 0 : Cp1251CompareText(a, b) == 0;
    if (caseSensitive)
        return a.find(b) != std::string::npos;
    return Cp1251UpperCase(a).find(Cp1251UpperCase(b)) != std::string::npos;
}
