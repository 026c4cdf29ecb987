// The table of zrt1ctl line: captions when they fit, numbers and a legend when they do not, no
// line wider than the terminal, and the cells that changed marked until the next refresh.
#include <gtest/gtest.h>

#include "cli/linetable.h"
#include "device/registers.h"

namespace {

using zsession::LineUnit;

// Builds a polled unit with one abnormal bit and one blocking bit set. The table shows their
// captions in the row or, when too narrow, their numbers in a legend.
LineUnit polledUnit(int address) {
    LineUnit u;
    u.address = address;
    u.condition = zsession::UnitCondition::Polled;
    u.everAccepted = true;
    u.version = 5;
    u.state.FeatureLevel = 5;
    u.state.Regs[zdevice::RegValveStateShort] = 1;
    u.state.Regs[zdevice::RegAbnormal] = zdevice::AbnReachOpenSwitchTime;
    u.state.Regs[zdevice::RegBlockReasons] = zdevice::BlkClosed;
    return u;
}

// Joins the rendered lines into one text, so a failing assertion prints the whole table.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST(LineTable, CaptionsWhenWideNumbersAndALegendWhenNarrow) {
    const std::vector<LineUnit> units = {polledUnit(3), polledUnit(7)};
    // These are the numbers the legend is expected to give the two set indications.
    const int abnormal = zcli::IndicationNumber(zdevice::RegAbnormal, 11);
    const int closed = zcli::IndicationNumber(zdevice::RegBlockReasons, 12);
    const struct {
        int columns;
        bool captionsInRows;
    } cases[] = {{0, true}, {400, true}, {100, false}, {60, false}};
    for (const auto& c : cases) {
        zcli::LineTable table;
        const std::vector<std::string> lines = table.render(units, c.columns);
        const std::string all = joined(lines);
        ASSERT_EQ(lines.size(), c.captionsInRows ? 3u : 6u) << all; // header, rows[, legend]
        const std::string row = lines[1];
        EXPECT_EQ(row.find("Превышено время дохода КВО") != std::string::npos, c.captionsInRows)
            << row;
        if (!c.captionsInRows) {
            EXPECT_EQ(lines[4], "  " + std::to_string(abnormal) + "  Превышено время дохода КВО");
            EXPECT_EQ(lines[5], "  " + std::to_string(closed) + "  Кран закрыт");
        }
        for (const std::string& l : lines) {
            // A width is checked only when one is given, and every line must be strictly narrower
            // than it.
            if (c.columns > 0) {
                EXPECT_LT(zcli::ShownWidth(l), static_cast<std::size_t>(c.columns)) << l;
            }
        }
    }
}

TEST(LineTable, MarksWhatChangedSinceTheLastRefreshOnly) {
    std::vector<LineUnit> units = {polledUnit(3)};
    zcli::LineTable table;
    const auto first = table.render(units, 0);
    // The first render has nothing earlier to compare with, so no cell is shown in reverse video.
    EXPECT_EQ(first[1].find("\033[7m"), std::string::npos) << first[1]; // nothing before it
    units[0].state.Regs[zdevice::RegCommandCounter] = 4;
    units[0].health.exchange(zlink::LinkFailure::None, 30); // health is not marked
    const std::string second = table.render(units, 0)[1];
    // One marked cell, the counter.
    const auto on = second.find("\033[7m");
    ASSERT_NE(on, std::string::npos) << second;
    const auto off = second.find("\033[0m", on);
    // After the four bytes of "\033[7m", the marked cell is spaces followed by one character, so
    // its first non-space is its last position.
    EXPECT_EQ(second.substr(on + 4, off - on - 4).find_first_not_of(' '), off - on - 5) << second;
    EXPECT_EQ(second[off - 1], '4');
    EXPECT_EQ(second.find("\033[7m", off), std::string::npos) << second;
    // A third render with no changes marks nothing: a mark lasts for one refresh only.
    const auto third = table.render(units, 0);
    EXPECT_EQ(third[1].find("\033[7m"), std::string::npos) << third[1];
}

} // namespace
