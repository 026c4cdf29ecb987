#pragma once

#include <map>
#include <string>
#include <vector>

#include "session/linepoll.h"

// The table of `zrt1ctl line`: one row per unit with its state, counters and line health, laid
// out for the width of the terminal. The lit indications of the abnormal-situation and blocking
// groups are shown by their captions; when those do not fit, by their numbers in the row and a
// legend of the captions under the table.
namespace zcli {

class LineTable {
  public:
    // The lines of the table, none longer than `columns` characters (0: no limit). Cells whose
    // text changed since the last call are marked (reverse video), health numbers excepted.
    std::vector<std::string> render(const std::vector<zsession::LineUnit>& units, int columns);

  private:
    std::map<int, std::vector<std::string>> m_drawn; // by address: the cells as last drawn
};

// The number of an indication of the abnormal-situation (register 4) or blocking (register 5)
// group in the legend: the abnormal situations from 1 in their order, then the blocking reasons.
int IndicationNumber(int reg, int index);

// Characters of a UTF-8 text as a terminal shows them, VT100 sequences left out.
std::size_t ShownWidth(const std::string& text);

} // namespace zcli
