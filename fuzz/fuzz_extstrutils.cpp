// Fuzzes the text functions of the utility library. The input is cut into a few texts,
// characters and lengths; every function is called with them and its result is checked
// against what its description promises (lengths, characters left or removed, line counts,
// agreement between the comparisons). The parameter-list buffer is allocated with exactly the
// bytes the caller promises, so a write past it is caught by the address sanitizer.
#include "utils/extstrutils.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Aborts instead of returning, so the fuzzer records the input as a crash and the message on
// stderr names the property that failed.
void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Reduces a comparison result to -1, 0 or 1, because the compare functions may return any
// magnitude and only the signs can be matched against each other.
int sign(int v) {
    return (v > 0) - (v < 0);
}

bool anyOf(const std::string& s, const TCharSet& set) {
    return std::any_of(s.begin(), s.end(), [&](char c) { return set.Contains(c); });
}

// Checks the character functions on text `s`, with `chars` as a set and `a`/`b` as single
// characters.
void characters(const std::string& s, const std::string& chars, char a, char b) {
    const TCharSet set = TCharSet::FromText(chars);

    const std::string replaced = ReplaceChar(s, a, b);
    check(replaced.size() == s.size(), "ReplaceChar keeps the length");
    // Replacing a character by itself leaves it in the text, so the absence check applies only
    // when the two differ.
    check(a == b || replaced.find(a) == std::string::npos, "ReplaceChar leaves no old char");
    const std::string replacedAll = ReplaceChars2(s, chars, b);
    check(replacedAll.size() == s.size(), "ReplaceChars2 keeps the length");
    check(replacedAll == ReplaceChars(s, TOpenArray<char>(chars.data(), chars.size()), b),
          "ReplaceChars2 and ReplaceChars agree");
    // Checks each position on its own: a character in the set becomes `b`, and every other
    // character stays as it was.
    for (std::size_t i = 0; i < s.size(); ++i)
        check(replacedAll[i] == (set.Contains(s[i]) ? b : s[i]), "ReplaceChars2 per character");

    const std::string removed = RemoveChars(s, set);
    check(!anyOf(removed, set), "RemoveChars leaves none of the set");
    check(removed == ExtractChars(s, chars), "ExtractChars and RemoveChars agree");
    // Every removed character must be a member of the set: the kept length plus the number of set
    // characters in `s` must give back the full length.
    check(removed.size() + static_cast<std::size_t>(std::count_if(
                               s.begin(), s.end(), [&](char c) { return set.Contains(c); })) ==
              s.size(),
          "RemoveChars removes only the set");

    const std::string trimmed = TrimChars(s, set);
    // This is a weak check. Any trimmed result must still occur somewhere in `s`, and the stronger
    // property is that neither end is a set character.
    check(s.find(trimmed) != std::string::npos, "TrimChars gives a part of the text");
    check(trimmed.empty() || (!set.Contains(trimmed.front()) && !set.Contains(trimmed.back())),
          "TrimChars leaves no set character at an end");
    check(TrimChar(s, a) == TrimCharLeft(TrimCharRight(s, a), a),
          "TrimChar is TrimCharLeft of TrimCharRight");
    const std::string left = TrimCharLeft(s, a);
    check(left.empty() || left.front() != a, "TrimCharLeft");
    // The size test comes first, so the offset `s.size() - left.size()` is computed only when it
    // cannot wrap around.
    check(s.size() >= left.size() && s.compare(s.size() - left.size(), left.size(), left) == 0,
          "TrimCharLeft keeps the end");
    const std::string right = TrimCharRight(s, a);
    check(right.empty() || right.back() != a, "TrimCharRight");
    check(s.compare(0, right.size(), right) == 0, "TrimCharRight keeps the start");
}

// Checks line-break and double-space removal on the same text.
void spacing(const std::string& s) {
    const std::string oneLine = RemoveLineBreaks(s);
    check(oneLine.find_first_of("\r\n") == std::string::npos, "RemoveLineBreaks leaves no break");
    check(oneLine.size() <= s.size(), "RemoveLineBreaks never grows");
    check(RemoveLineBreaks(oneLine) == oneLine, "RemoveLineBreaks is idempotent");
    const std::string single = RemoveDoubleSpace(s);
    check(single.find("  ") == std::string::npos, "RemoveDoubleSpace leaves no double space");
    // Compares the two texts with every space removed. This shows that RemoveDoubleSpace touched
    // nothing but spaces.
    check(RemoveChars(single, TCharSet{' '}) == RemoveChars(s, TCharSet{' '}),
          "RemoveDoubleSpace removes only spaces");
}

// Checks padding and truncation against a target length that may be negative.
void lengths(const std::string& s, char c, std::int32_t length) {
    // Negative lengths count as 0. For example, with length -3 and a 5-character `s`, padding must
    // give 5 characters and truncation 0. With length 300, padding gives 300 and truncation keeps
    // all 5.
    const std::size_t want = length < 0 ? 0 : static_cast<std::size_t>(length);
    const std::string padLeft = InsertCharLeft(s, c, length);
    const std::string padRight = InsertCharRight(s, c, length);
    check(padLeft.size() == std::max(s.size(), want), "InsertCharLeft length");
    check(padRight.size() == std::max(s.size(), want), "InsertCharRight length");
    // This runs after the length check above, which aborts on failure. So `padLeft.size() -
    // s.size()` cannot underflow here.
    check(padLeft.compare(padLeft.size() - s.size(), s.size(), s) == 0, "InsertCharLeft keeps s");
    check(padRight.compare(0, s.size(), s) == 0, "InsertCharRight keeps s");
    const std::string cutLeft = TruncLeft(s, length);
    const std::string cutRight = TruncRight(s, length);
    check(cutLeft.size() == std::min(s.size(), want), "TruncLeft length");
    check(cutRight.size() == std::min(s.size(), want), "TruncRight length");
    // This relies on the length check above, which guarantees that `cutLeft` is no longer than
    // `s`.
    check(s.compare(s.size() - cutLeft.size(), cutLeft.size(), cutLeft) == 0, "TruncLeft end");
    check(s.compare(0, cutRight.size(), cutRight) == 0, "TruncRight start");
}

void lines(const std::string& s, std::int32_t size, bool sorted) {
    // A text with its zero byte: the list reads up to it.
    TStringList sortable;
    TStrings plain;
    // `sorted` chooses which list the same calls fill: a TStringList handled through its TStrings
    // base, or a plain TStrings.
    TStrings& list = sorted ? static_cast<TStrings&>(sortable) : plain;
    ExtractParamList(s.c_str(), list);
    // ExtractParamList must split the text into exactly as many lines as GetLineCount counts.
    check(list.Count() == GetLineCount(s), "GetLineCount and the list agree");
    for (const std::string& line : list.Lines())
        check(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
              "a line holds no break");
    TStrings again;
    // Round trip: the list's joined text, read back into a fresh list, must give the same lines.
    again.SetText(list.Text());
    check(again.Lines() == list.Lines(), "the whole text reads back as the same lines");

    const std::string before = list.Text();
    // Negative sizes are treated as 0 for the bound, while the raw `size` is still passed to
    // ExpandParamList.
    const std::size_t limit = size < 0 ? 0 : static_cast<std::size_t>(size);
    // Exactly the promised size + 1 bytes, on the heap where the sanitizer guards the end.
    std::unique_ptr<char[]> buffer(new char[limit + 1]);
    // Every byte starts non-zero, so `strlen` stops only at a terminator that ExpandParamList
    // wrote. A missing terminator makes `strlen` read past the allocation, which the sanitizer
    // reports.
    std::memset(buffer.get(), 0x55, limit + 1);
    ExpandParamList(list, buffer.get(), size);
    const std::size_t written = std::strlen(buffer.get());
    check(written <= limit, "ExpandParamList writes at most size characters");
    check(list.Text().compare(0, written, buffer.get(), written) == 0,
          "the buffer holds the start of the list's text");
    for (const std::string& line : list.Lines())
        check(line.find('=') != std::string::npos, "only name=value lines stay");
    // The remaining text may be no longer than the smaller of the bound and the old text, plus an
    // allowance of two characters for each remaining line.
    check(list.Text().size() <= std::min(limit, before.size()) + 2 * list.Count(),
          "the list was cut to its first size characters");
    // Neighbours are compared case-insensitively, and each must not sort after the next.
    if (sorted)
        for (int i = 1; i < list.Count(); ++i)
            check(Cp1251CompareText(list[i - 1], list[i]) <= 0, "a TStringList comes out sorted");
    // This runs after all checks on the list, so the null-buffer path is still exercised under the
    // sanitizer without its effect being checked.
    ExpandParamList(list, nullptr, size); // no buffer: only the list changes
}

void comparisons(const std::string& a, const std::string& b) {
    // Both argument orders are computed, so the checks below can test antisymmetry and compare the
    // case-sensitive and case-insensitive orderings.
    const int ab = Cp1251CompareStr(a, b), ba = Cp1251CompareStr(b, a);
    check(sign(ab) == -sign(ba), "CompareStr is antisymmetric");
    check((ab == 0) == (a == b), "CompareStr is zero only for the same bytes");
    const int tab = Cp1251CompareText(a, b), tba = Cp1251CompareText(b, a);
    check(sign(tab) == -sign(tba), "CompareText is antisymmetric");
    const std::string ua = Cp1251UpperCase(a), ub = Cp1251UpperCase(b);
    check(ua.size() == a.size(), "UpperCase keeps the length");
    check(Cp1251UpperCase(ua) == ua, "UpperCase is idempotent");
    check((tab == 0) == (ua == ub), "CompareText is zero for the same upper-case forms");
    // When two texts differ beyond case, the case-insensitive order must agree in sign with the
    // case-sensitive one.
    check(tab == 0 || sign(tab) == sign(ab), "texts that differ beyond case sort the same way");
    check(AnsiCompareStrEx(a, b, true, true) == (a == b), "whole match with case");
    check(AnsiCompareStrEx(a, b, true, false) == (ua == ub), "whole match without case");
    check(AnsiCompareStrEx(a, b, false, true) == (a.find(b) != std::string::npos),
          "substring with case");
    check(!AnsiCompareStrEx(a, b, false, true) || AnsiCompareStrEx(a, b, false, false),
          "a match with case is a match without case");
    // Picks an offset within `a` (0 to `a.size()`), so the substring below is always valid. For
    // example, with a "abcd" and b "xyz", from = 3 % 5 = 3 and the part is "d". An empty `a` gives
    // an empty part, which must also match.
    const std::size_t from = b.size() % (a.size() + 1);
    check(AnsiCompareStrEx(a, a.substr(from, b.size()), false, true), "a part of a matches");
    check(AnsiCompareStrEx(a, Cp1251UpperCase(a.substr(from)), false, false),
          "a part of a matches without case");
    check(StringsEqual({a, b}, true) == (a == b), "StringsEqual with case");
    check(StringsEqual({a, b, a}, false) == (ua == ub), "StringsEqual without case");
    check(StringsEmpty({a, b}) == (!a.empty() && !b.empty()), "StringsEmpty");
}

// Builds a map of up to six random entries, then checks name→value, value→name and index lookups
// against one another.
void identifiers(FuzzedDataProvider& in, const std::string& name) {
    std::vector<TIdentMapEntry> entries;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back({in.ConsumeIntegral<std::int32_t>(), in.ConsumeRandomLengthString(12)});
    const TIdentMap map(entries);

    // The value is preset so it is defined even if IdentToIntEx leaves it untouched. Later lookups
    // use it whether or not the name was known.
    std::int32_t value = 0x5A5A5A5A;
    const bool known = IdentToIntEx(name, value, map);
    const std::int32_t fallback = in.ConsumeIntegral<std::int32_t>();
    // The default variant must return the looked-up value for a known name and the fallback
    // otherwise.
    check(IdentToIntDef(name, fallback, map) == (known ? value : fallback),
          "IdentToIntDef agrees with IdentToIntEx");
    if (known && !name.empty())
        check(std::any_of(entries.begin(), entries.end(),
                          [&](const TIdentMapEntry& e) { return e.Value == value; }),
              "a known name gives a value of the map");
    const std::int32_t index = GetIdentValueIndex(value, map);
    // A negative index means the value is absent. Otherwise the index must lie within the entries,
    // and IntToIdentDef must return that entry's name or else the decimal text of the value.
    check(index < static_cast<std::int32_t>(entries.size()), "value index inside the map");
    if (index >= 0)
        check(IntToIdentDef(value, map) == entries[static_cast<std::size_t>(index)].Name,
              "IntToIdentDef gives the entry's name");
    else
        check(IntToIdentDef(value, map) == std::to_string(value), "IntToIdentDef default");
    const std::int32_t nameIndex = GetIdentNameIndex(name, map);
    // A found name may differ only in case from the entry it points to.
    check(nameIndex < 0 ||
              Cp1251CompareText(entries[static_cast<std::size_t>(nameIndex)].Name, name) == 0,
          "name index finds an equal name");
    TStrings names;
    // Both the returned count and the list's size must equal the number of entries, duplicates
    // included.
    check(GetIdentsStringList(map, names) == static_cast<std::int32_t>(entries.size()) &&
              names.Count() == static_cast<int>(entries.size()),
          "GetIdentsStringList adds every name");
}

} // namespace

// The order of the Consume calls decides which input bytes become which value, so reordering them
// changes what every saved input exercises. `identifiers` receives whatever bytes are left after
// the texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const char a = in.ConsumeIntegral<char>();
    const char b = in.ConsumeIntegral<char>();
    const std::int32_t length = in.ConsumeIntegralInRange<std::int32_t>(-3, 300);
    const std::int32_t bufferSize = in.ConsumeIntegralInRange<std::int32_t>(-3, 300);
    const bool sorted = in.ConsumeBool();
    const std::string chars = in.ConsumeRandomLengthString(8);
    const std::string other = in.ConsumeRandomLengthString(64);
    const std::string text = in.ConsumeRandomLengthString(size);

    characters(text, chars, a, b);
    spacing(text);
    lengths(text, a, length);
    lines(text, bufferSize, sorted);
    comparisons(text, other);
    identifiers(in, other);
    return 0;
}
