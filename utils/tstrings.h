#pragma once

#include "zrtutilsexport.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A list of text lines, the kind the parameter-list and identifier helpers fill and read.
//
// Its whole text is every line followed by CR LF. Setting the whole text splits it at CR LF,
// at a lone CR and at a lone LF (LF CR is two breaks); a final break does not start a further
// line, and a zero byte ends the text.
class ZRTUTILS_EXPORT TStrings {
  public:
    TStrings() = default;
    TStrings(const TStrings&) = default;
    TStrings& operator=(const TStrings&) = default;
    virtual ~TStrings();

    std::string Text() const;
    void SetText(std::string_view text);

    int Count() const { return static_cast<int>(m_lines.size()); }
    const std::string& operator[](int index) const {
        return m_lines.at(static_cast<std::size_t>(index));
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Index out of range: nothing happens.
    void Delete(int index);
    void Clear() { m_lines.clear(); }
    // Returns the index of the new line.
    int Add(std::string line);

  protected:
    std::vector<std::string> m_lines;
};

// The sortable kind of list.
class ZRTUTILS_EXPORT TStringList : public TStrings {
  public:
    ~TStringList() override;

    // Orders the lines alphabetically without regard to case (Cp1251CompareText); lines that
    // compare equal keep their order.
    void Sort();
};
