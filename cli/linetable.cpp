/*
 * Turns a list of units into the lines of a text table, cut to the terminal width. Each unit first
 * becomes a Row of cell texts. render then lays the table out with the indications shown by
 * caption. When the columns before the health numbers reach the terminal width, it lays the table
 * out again with indication numbers and adds a legend. Between calls, LineTable keeps in m_drawn,
 * by unit address, the cells it last drew, with indications by caption, and marks a cell whose
 * text differs from that record. Column widths come from ShownWidth, so escape sequences and
 * multi-byte UTF-8 characters add no width.
 */
#include "cli/linetable.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "device/indications.h"
#include "device/registers.h"
#include "device/valvestates.h"
#include "session/statusview.h"

namespace zcli {
namespace {

// MarkOn and MarkOff wrap a marked cell. MarkOff also ends every line cut at the terminal width,
// so a mark cut in half does not run on into the next line.
constexpr const char* MarkOn = "\033[7m";
constexpr const char* MarkOff = "\033[0m";
// The columns in the order shown: what a person at the valves looks for first (state and
// indications) comes before the counters and the line's health, which a narrow terminal cuts.
enum Column : std::size_t {
    ColAddress,
    ColFirmware,
    ColState,
    ColIndications,
    ColLastCommand,
    ColCommands,
    ColSetpointChanges,
    ColFailedPolls,
    // The health numbers change with every exchange and are left unmarked.
    ColExchanges,
    ColTimeouts,
    ColBadCrc,
    ColWrongShape,
    ColResponse,
    ColPeriod,
};
// Texts to the left, numbers to the right.
bool leftAligned(std::size_t c) {
    return c == ColState || c == ColIndications || c == ColLastCommand;
}
// Only the columns from the firmware to the failed polls can be marked as changed; the address and
// the health numbers cannot.
bool marked(std::size_t c) {
    return c > ColAddress && c < ColExchanges;
}

// Puts the separator only between parts: {"a","b"} with ", " gives "a, b". An empty list gives an
// empty text, which leaves the cell blank.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

// Text cut to `width` shown characters, sequences kept whole.
std::string cut(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        // An escape sequence is copied whole, up to its closing 'm', and adds nothing to the shown
        // count.
        if (text[i] == '\033') {
            const std::size_t end = text.find('m', i);
            out += text.substr(i, end - i + 1);
            i = end + 1;
            continue;
        }
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 character gives its length, so the character is copied whole
        // and its continuation bytes are never looked at alone.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // The width is checked before a character is copied, so escape sequences before the cut
        // are kept: cut("a" + MarkOn + "bc", 2) gives "a" + MarkOn + "b".
        if (shown == width)
            break;
        out += text.substr(i, len);
        ++shown;
        i += len;
    }
    return out;
}

// Holds one unit's row before layout: the cells in Column order, with the indications cell still
// empty, and the lit abnormal and blocking indications both as legend numbers and as captions, in
// the same order, so render can fill the cell either way.
struct Row {
    std::vector<std::string> cells;
    std::vector<int> lit; // numbers of the lit indications
    std::vector<std::string> litCaptions;
};

Row rowOf(const zsession::LineUnit& u) {
    Row row;
    // Cells taken from registers are filled only once the unit has answered and is supported;
    // until then the register image holds nothing read from the unit.
    const bool decoded = u.everAccepted && u.condition != zsession::UnitCondition::Unsupported;
    const zsession::LineHealth& h = u.health;
    std::string state;
    // Only a polled unit has a valve state to show; the other conditions put their own text in the
    // state cell.
    switch (u.condition) {
    case zsession::UnitCondition::Connecting:
        state = texts::UnitWaiting;
        break;
    case zsession::UnitCondition::Lost:
        state = texts::UnitLostCell;
        break;
    case zsession::UnitCondition::Unsupported:
        state = texts::NotSupported;
        break;
    case zsession::UnitCondition::Polled:
        state = ValveStateText(2, u.state.Regs[zdevice::RegValveStateShort]);
        break;
    }
    const auto& regs = u.state.Regs;
    std::string lastCommand;
    if (decoded) {
        const zsession::StatusView view = zsession::ViewStatus(regs, u.state.FeatureLevel);
        std::vector<std::string> commands;
        for (const zsession::GroupView& g : view.groups) {
            const int reg = g.table->reg;
            for (std::size_t i = 0; i < g.indications.size(); ++i) {
                const zsession::IndicationView& ind = g.indications[i];
                if (!ind.lit || !ind.supported)
                    continue;
                // Only the abnormal-situation and blocking groups feed the indications column. Lit
                // entries of the last-command group are joined into the last-command cell, and
                // other groups are not shown.
                if (reg == zdevice::RegAbnormal || reg == zdevice::RegBlockReasons) {
                    row.lit.push_back(IndicationNumber(reg, static_cast<int>(i)));
                    row.litCaptions.push_back(ind.entry->caption);
                } else if (reg == zdevice::RegLastCommand) {
                    commands.push_back(ind.entry->caption);
                }
            }
        }
        lastCommand = joined(commands, ", ");
    }
    // While the unit is not decoded, counters show as blank, not as 0.
    const auto number = [&](std::uint32_t v) { return decoded ? std::to_string(v) : ""; };
    // The firmware cell is blank only while nothing is known: a version of 0 is still shown for a
    // unit that was accepted or found unsupported. The response cell is blank until an answer
    // came, and the period cell is blank unless RefreshPeriod is positive.
    row.cells = {std::to_string(u.address),
                 u.version || u.everAccepted || u.condition == zsession::UnitCondition::Unsupported
                     ? std::to_string(u.version)
                     : "",
                 state,
                 "", // the indications, by caption or by number
                 lastCommand,
                 number(regs[zdevice::RegCommandCounter]),
                 number(regs[zdevice::RegSetpointChangeCounter]),
                 std::to_string(u.failedPolls),
                 std::to_string(h.exchanges()),
                 std::to_string(h.timeouts()),
                 std::to_string(h.badCrc()),
                 std::to_string(h.wrongShape()),
                 h.answered() ? Milliseconds(h.medianMs()) + " / " + Milliseconds(h.maxMs()) : "",
                 zsession::RefreshPeriod(u) > 0 ? Milliseconds(zsession::RefreshPeriod(u) * 1000)
                                                : ""};
    return row;
}

} // namespace

// Numbers both groups in one run: abnormal index 0 becomes 1, and blocking index 0 comes right
// after the last abnormal situation. The legend in render reverses this.
int IndicationNumber(int reg, int index) {
    return reg == zdevice::RegAbnormal
               ? index + 1
               : static_cast<int>(std::size(zdevice::AbnormalIndications)) + index + 1;
}

std::size_t ShownWidth(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033') {
            // Jumps to the closing 'm' of the sequence; the loop's increment then steps past it.
            i = text.find('m', i);
            continue;
        }
        // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é"
        // counts once.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

std::vector<std::string> LineTable::render(const std::vector<zsession::LineUnit>& units,
                                           int columns) {
    // The header texts, in Column order. The header row counts toward the column widths but is
    // never marked, because marking starts at table row 1.
    const std::vector<std::string> header = {
        texts::ColumnAddress,         texts::ColumnFirmware,    texts::ColumnValveState,
        texts::ColumnIndications,     texts::ColumnLastCommand, texts::ColumnCommands,
        texts::ColumnSetpointChanges, texts::ColumnFailedPolls, texts::ColumnExchanges,
        texts::ColumnTimeouts,        texts::ColumnBadCrc,      texts::ColumnWrongShape,
        texts::ColumnResponse,        texts::ColumnPeriod};
    std::vector<Row> rows;
    // The cells of each row with the indications by caption, whichever way they are shown: what
    // a change is judged by, so that a change of the layout is none.
    std::vector<std::vector<std::string>> keys;
    for (const zsession::LineUnit& u : units) {
        rows.push_back(rowOf(u));
        keys.push_back(rows.back().cells);
        keys.back()[ColIndications] = joined(rows.back().litCaptions, ", ");
    }

    // Builds the whole table in one of the two indication forms. It returns the lines together
    // with the width needed by the columns up to the failed polls, separators included.
    const auto layOut = [&](bool byNumber) {
        std::vector<std::vector<std::string>> table = {header};
        for (Row& r : rows) {
            std::vector<std::string> cells = r.cells;
            if (byNumber) {
                std::vector<std::string> numbers;
                for (int n : r.lit)
                    numbers.push_back(std::to_string(n));
                cells[ColIndications] = joined(numbers, " ");
            } else {
                cells[ColIndications] = joined(r.litCaptions, ", ");
            }
            table.push_back(cells);
        }
        // Each column is as wide as its widest shown text, header included.
        std::vector<std::size_t> widths(header.size(), 0);
        for (const auto& cells : table)
            for (std::size_t c = 0; c < cells.size(); ++c)
                widths[c] = std::max(widths[c], ShownWidth(cells[c]));
        std::vector<std::string> lines;
        // The width of the columns before the health numbers, which may be cut off the end.
        std::size_t essential = 0;
        // With the first three widths 7, 3 and 10, the running total is 7, 12, 24, since each
        // column after the first adds its two-character separator.
        for (std::size_t c = 0; c < ColExchanges; ++c)
            essential += (c ? 2 : 0) + widths[c];
        for (std::size_t r = 0; r < table.size(); ++r) {
            const auto& cells = table[r];
            const std::vector<std::string>* before = nullptr;
            if (r > 0) {
                // Table row r holds unit r - 1. A unit not yet in m_drawn is drawn for the first
                // time and gets no marks.
                const auto it = m_drawn.find(units[r - 1].address);
                if (it != m_drawn.end())
                    before = &it->second;
            }
            std::string line;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const bool last = c + 1 == cells.size();
                std::string text = cells[c];
                // The last column is not padded, so no trailing spaces follow it.
                const std::size_t pad = last ? 0 : widths[c] - ShownWidth(text);
                std::string padded =
                    leftAligned(c) ? text + std::string(pad, ' ') : std::string(pad, ' ') + text;
                // The cell is compared with its caption key, not with the shown text, so switching
                // between captions and numbers does not count as a change. A cell that became
                // empty is not marked.
                if (before && marked(c) && (*before)[c] != keys[r - 1][c] && !text.empty())
                    padded = MarkOn + padded + MarkOff;
                line += (c ? "  " : "") + padded;
            }
            lines.push_back(line);
        }
        return std::make_pair(lines, essential);
    };

    // The indications by caption while the row fits up to the health numbers, else by number.
    auto [lines, essential] = layOut(false);
    // Numbers are used when the essential columns would fill the whole width or more. When columns
    // is 0 or less, captions are always kept.
    const bool byNumber = columns > 0 && essential >= static_cast<std::size_t>(columns);
    if (byNumber) {
        lines = layOut(true).first;
        // Collects each lit number once, in ascending order, for the legend.
        std::set<int> shown;
        for (const Row& r : rows)
            shown.insert(r.lit.begin(), r.lit.end());
        if (!shown.empty()) {
            lines.push_back(texts::LegendHeading);
            for (int n : shown) {
                // Reverses IndicationNumber: numbers up to the size of the abnormal table index
                // that table from 1, and larger numbers index the blocking table that follows it.
                const bool abnormal =
                    n <= static_cast<int>(std::size(zdevice::AbnormalIndications));
                const char* caption =
                    abnormal ? zdevice::AbnormalIndications[n - 1].caption
                             : zdevice::BlockReasonIndications[n - 1 -
                                                               static_cast<int>(std::size(
                                                                   zdevice::AbnormalIndications))]
                                   .caption;
                lines.push_back("  " + std::to_string(n) + "  " + caption);
            }
        }
    }
    // Stored after marking, so the next call marks against this call's cells. The keys hold
    // captions whichever form was drawn.
    for (std::size_t r = 0; r < rows.size(); ++r)
        m_drawn[units[r].address] = keys[r];
    // A line as wide as the terminal or wider is cut to one column less, and MarkOff closes any
    // mark the cut left open. With 80 columns, a line of 80 shown characters becomes 79.
    if (columns > 0)
        for (std::string& l : lines)
            if (ShownWidth(l) >= static_cast<std::size_t>(columns))
                l = cut(l, static_cast<std::size_t>(columns) - 1) + MarkOff;
    return lines;
}

} // namespace zcli
