#include "cli/format.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "device/dipword.h"
#include "device/registers.h"
#include "device/valvestates.h"

namespace zcli {

// Cuts the framing spaces from both ends; an empty or all-space title gives an empty string, for
// example "  Inputs " becomes "Inputs".
std::string Heading(const char* framed) {
    std::string s = framed;
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    // b was found, so find_last_not_of also finds a character at or after b and the length is at
    // least 1.
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

namespace {

// Replaces only the first '.' in the printed value, for example "3.0" becomes "3,0". The 32-byte
// buffer bounds the output, and snprintf truncates anything longer.
std::string withDecimalComma(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string s = buffer;
    if (const auto dot = s.find('.'); dot != std::string::npos)
        s[dot] = ',';
    return s;
}

} // namespace

std::string Seconds(double seconds) {
    return withDecimalComma("%.2f", seconds);
}

std::string Milliseconds(double ms) {
    return withDecimalComma("%.1f", ms);
}

// Any direction that is not positive counts as closing and adds ClosingStepOffset to the step's
// opening code. The sum is mapped to a table index by ValveState1Entry, not used as an index
// directly.
const char* StepCaption(zsession::StrokeStep step, int direction) {
    const int code = (step == zsession::StrokeStep::Leave    ? zdevice::StepLeaveSwitch
                      : step == zsession::StrokeStep::Travel ? zdevice::StepTravel
                                                             : zdevice::StepHoldOn) +
                     (direction > 0 ? 0 : zdevice::ClosingStepOffset);
    return zdevice::ValveState1Entries[zdevice::ValveState1Entry(static_cast<std::uint16_t>(code))]
        .caption;
}

// Zero and negative directions both give the closing caption.
const char* DirectionCaption(int direction) {
    return zdevice::ValveState2Entries[direction > 0 ? zdevice::StateOpening
                                                     : zdevice::StateClosing]
        .caption;
}

// Seconds come from to_time_t and milliseconds from the remainder of the same instant, so both
// parts describe one moment. The fixed-width format always gives twelve characters.
std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
#if defined(_WIN32)
    // The Windows and POSIX calls take their arguments in opposite order.
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(ms));
    return buffer;
}

std::string DipText(std::uint16_t word) {
    return std::string(zdevice::DipAddressCaption) + " " +
           std::to_string(zdevice::DipAddress(word)) + "; " + zdevice::DipCoilVoltageCaption + " " +
           zdevice::CoilVoltageText(word) + "; " + zdevice::DipLimitSwitchCaption + " " +
           zdevice::LimitSwitchTypeText(word);
}

// coil_voltage is parsed with stoi from the same text the window shows, so only the leading number
// is kept; the limit switch is given both as its text and as a boolean from the DIP bit.
nlohmann::json DipJson(std::uint16_t word) {
    return {{"word", word},
            {"address", zdevice::DipAddress(word)},
            {"coil_voltage", std::stoi(zdevice::CoilVoltageText(word))},
            {"limit_switch", zdevice::LimitSwitchTypeText(word)},
            {"limit_switch_normally_closed", (word & zdevice::DipLimitSwitchNormallyClosed) != 0}};
}

namespace {

// Any list value other than 1 is looked up in list 2.
const char* valveCaption(int list, std::uint16_t code) {
    return list == 1 ? zdevice::ValveState1Entries[zdevice::ValveState1Entry(code)].caption
                     : zdevice::ValveState2Entries[zdevice::ValveState2Entry(code)].caption;
}

} // namespace

nlohmann::json ValveStateJson(int list, std::uint16_t code) {
    return {{"code", code}, {"caption", valveCaption(list, code)}};
}

std::string ValveStateText(int list, std::uint16_t code) {
    return valveCaption(list, code);
}

// Each group lists its indications in view order, with the trimmed heading, the register number
// and the raw register value.
nlohmann::json StatusJson(const zsession::StatusView& view) {
    nlohmann::json groups = nlohmann::json::array();
    for (const zsession::GroupView& g : view.groups) {
        nlohmann::json items = nlohmann::json::array();
        for (const zsession::IndicationView& i : g.indications)
            items.push_back({{"bit", i.entry->bit},
                             {"caption", i.entry->caption},
                             {"on", i.lit},
                             {"supported", i.supported}});
        groups.push_back({{"heading", Heading(g.table->heading)},
                          {"register", g.table->reg},
                          {"value", g.value},
                          {"indications", items}});
    }
    const auto& s1 = zdevice::ValveState1Entries[view.valveState1Entry];
    const auto& s2 = zdevice::ValveState2Entries[view.valveState2Entry];
    // The list 2 caption is null when its entry is marked hidden, so a reader can tell a hidden
    // state from an empty caption.
    return {{"groups", groups},
            {"valve_state_1",
             {{"heading", Heading(zdevice::ValveState1Heading)}, {"caption", s1.caption}}},
            {"valve_state_2",
             {{"heading", Heading(zdevice::ValveState2Heading)},
              {"caption", s2.hidden ? nlohmann::json(nullptr) : nlohmann::json(s2.caption)}}},
            {"command_counter", view.commandCounter},
            {"parameter_change_counter", view.setpointChangeCounter}};
}

// dump(-1) writes no indentation or line breaks, so each document is one line. endl flushes it, so
// a program reading a pipe gets each event at once.
void PrintJson(const nlohmann::json& doc) {
    // Text from outside (a device path) need not be UTF-8: such bytes print as U+FFFD rather
    // than abort the program after the work is done.
    std::cout << doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

} // namespace zcli
