// zrt1ctl params and set: the parameters with their captions and ranges, saved to a file,
// and written back (from the command line or a file) exactly as the window's "Записать" does.
#include <fstream>
#include <iostream>
#include <map>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/record.h"
#include "cli/subcommands.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "parse/texttoint.h"
#include "session/sessiontexts.h"
#include "session/setpointwrite.h"

namespace zcli {
namespace {

// The intermediate slot shows "0, 1". Other slots show low...high, led by "0, " when zero switches
// the parameter off: low 5, high 60 and zeroSwitchesOff give "0, 5...60".
std::string rangeText(int slot) {
    if (slot == zdevice::IntermediateSetpointSlot)
        return "0, 1";
    const zdevice::SetpointRange& r = zdevice::SetpointRanges[slot];
    return std::string(r.zeroSwitchesOff ? "0, " : "") + std::to_string(r.low) + "..." +
           std::to_string(r.high);
}

// The named slots the unit has, in screen order.
std::vector<int> slotsInUse(int setpointCount) {
    std::vector<int> out;
    // The order follows ParameterNames, not slot numbers. Slots at or past SetpointCount are
    // missing on this firmware, and an unnamed slot never appears.
    for (const ParameterName& p : ParameterNames)
        if (p.slot < setpointCount)
            out.push_back(p.slot);
    return out;
}

// Used for both the saved file and --json output. The intermediate slot gets its two choices
// instead of a unit and range, and in_range tells whether the held value passes SetpointInRange.
nlohmann::json parametersJson(const UnitLink& link) {
    const auto& st = link.state;
    nlohmann::json params = nlohmann::json::array();
    for (int slot : slotsInUse(st.SetpointCount)) {
        const zdevice::SetpointSlot& d = zdevice::SetpointSlots[slot];
        nlohmann::json p = {{"name", NameOfSlot(slot)},
                            {"register", d.reg},
                            {"caption", d.caption},
                            {"value", st.Regs[static_cast<std::size_t>(d.reg)]}};
        if (slot == zdevice::IntermediateSetpointSlot) {
            p["choices"] = {zdevice::IntermediateListTexts[0], zdevice::IntermediateListTexts[1]};
        } else {
            const zdevice::SetpointRange& r = zdevice::SetpointRanges[slot];
            p["unit"] = d.unit;
            p["low"] = r.low;
            p["high"] = r.high;
            p["zero_switches_off"] = r.zeroSwitchesOff;
            p["in_range"] =
                zdevice::SetpointInRange(st.Regs[static_cast<std::size_t>(d.reg)], slot);
        }
        params.push_back(p);
    }
    return {{"address", link.target.address},
            {"firmware", st.FeatureLevel},
            {"parameter_change_counter", st.Regs[zdevice::RegSetpointChangeCounter]},
            {"dip", DipJson(st.Regs[zdevice::RegDipWord])},
            {"parameters", params}};
}

// Prints one line per slot in use: register, name, caption and value.
void printParameters(const UnitLink& link) {
    const auto& st = link.state;
    std::cout << texts::UnitHeading(link.target.address, st.FeatureLevel) << "\n";
    for (int slot : slotsInUse(st.SetpointCount)) {
        const zdevice::SetpointSlot& d = zdevice::SetpointSlots[slot];
        const std::uint16_t value = st.Regs[static_cast<std::size_t>(d.reg)];
        std::cout << d.reg << "  " << NameOfSlot(slot) << "  " << d.caption << " " << value;
        // The intermediate slot is followed by its list text, where any nonzero value picks the
        // second one. Other slots are followed by their range only when the value is outside it.
        if (slot == zdevice::IntermediateSetpointSlot)
            std::cout << " (" << zdevice::IntermediateListTexts[value != 0 ? 1 : 0] << ")";
        else if (!zdevice::SetpointInRange(value, slot))
            std::cout << " (" << texts::OutOfRange << " " << rangeText(slot) << ")";
        std::cout << "\n";
    }
    std::cout << zdevice::SetpointChangeCounterCaption << " "
              << st.Regs[zdevice::RegSetpointChangeCounter] << "\n"
              << DipText(st.Regs[zdevice::RegDipWord]) << std::endl;
}

// The caption the window's invalid-value message starts with: the label of the slot.
std::string captionOf(int slot) {
    return zdevice::SetpointSlots[slot].caption;
}

// Holds the values by slot, so a later value for the same slot replaces an earlier one. exit is
// the status to end with when gathering failed.
struct Given {
    std::map<int, std::string> texts; // slot -> value text as given
    int exit = ExitDone;
};

// NAME=VALUE words from the command line.
Given fromAssignments(const std::vector<std::string>& words) {
    Given g;
    for (const std::string& w : words) {
        // The word is split at the first '=': "pause=1=2" gives the text "1=2", and "pause=" gives
        // an empty text. gatherValues judges both later.
        const auto eq = w.find('=');
        if (eq == std::string::npos) {
            std::cerr << texts::ExpectedAssignment << w << "\n";
            g.exit = ExitBadUsage;
            // The first bad word ends the gathering; no further words are checked.
            return g;
        }
        const int slot = SlotByName(w.substr(0, eq));
        if (slot < 0) {
            std::cerr << texts::UnknownParameter << w.substr(0, eq) << "\n";
            g.exit = ExitBadUsage;
            return g;
        }
        g.texts[slot] = w.substr(eq + 1);
    }
    return g;
}

// The "parameters" of a file saved by `params --save`.
Given fromFile(const std::string& file) {
    Given g;
    std::ifstream in(file);
    if (!in) {
        std::cerr << texts::FileUnreadable << file << "\n";
        g.exit = ExitBadUsage;
        return g;
    }
    // Parsed without exceptions, so malformed JSON comes back discarded and is refused below like
    // any other wrong shape.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    // Returns a copy of g with the failure status, so every refusal below gives the same message.
    const auto bad = [&] {
        std::cerr << texts::FileNotParameters << file << "\n";
        g.exit = ExitBadUsage;
        return g;
    };
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("parameters") ||
        !doc["parameters"].is_array())
        return bad();
    for (const nlohmann::json& p : doc["parameters"]) {
        if (!p.is_object() || !p.contains("value") || !p["value"].is_number_integer())
            return bad();
        int slot = -1;
        // The register number is preferred over the name when both are present. Either way the
        // value is kept as text, so it goes through the same checks as a command-line assignment.
        if (p.contains("register") && p["register"].is_number_integer())
            slot = SlotByName(std::to_string(p["register"].get<long long>()));
        else if (p.contains("name") && p["name"].is_string())
            slot = SlotByName(p["name"].get<std::string>());
        if (slot < 0)
            return bad();
        g.texts[slot] = std::to_string(p["value"].get<long long>());
    }
    return g;
}

// A given value that fails its range fails without asking the unit; the intermediate-state
// list takes 0 or 1.
bool intermediateValue(const std::string& text, bool& on) {
    // On failure, `on` is left as it was.
    const auto v = zparse::TextToInt(text);
    if (!v || (*v != 0 && *v != 1))
        return false;
    on = *v == 1;
    return true;
}

int reportBadValue(int slot, const std::string& text) {
    std::cerr << captionOf(slot) << " " << text << zsession::texts::BadValueSuffix << "\n";
    return ExitBadUsage;
}

// The values to write, from the file and then the command line (which wins), each checked
// against its own rule: values that fail whatever the unit holds are refused before the line is
// touched.
Given gatherValues(const SetRequest& request) {
    Given given;
    if (!request.loadFile.empty()) {
        given = fromFile(request.loadFile);
        if (given.exit != ExitDone)
            return given;
    }
    const Given words = fromAssignments(request.assignments);
    if (words.exit != ExitDone)
        return words;
    // Command-line values replace file values for the same slot.
    for (const auto& [slot, text] : words.texts)
        given.texts[slot] = text;
    // Neither source gave a value, so there is nothing to write.
    if (given.texts.empty()) {
        std::cerr << texts::SetNeedsValues << "\n";
        given.exit = ExitBadUsage;
        return given;
    }
    for (const auto& [slot, text] : given.texts) {
        bool on = false;
        // The intermediate slot must be 0 or 1. Every other slot is checked by ReadSetpointText,
        // which does not depend on what the unit holds, so the port is not opened yet.
        const bool ok = slot == zdevice::IntermediateSetpointSlot
                            ? intermediateValue(text, on)
                            : zsession::ReadSetpointText(text, slot).has_value();
        if (!ok) {
            given.exit = reportBadValue(slot, text);
            return given;
        }
    }
    return given;
}

// Parameters given that the unit lacks are refused, unless the operator asked to leave them
// out.
int checkExtra(const Given& given, const zsession::PollState& st, bool ignoreExtra) {
    std::vector<int> extra;
    // Only slots below SetpointCount exist on the unit. With ignoreExtra, the other slots pass
    // here and are dropped later, because writeValues walks only the existing slots.
    for (const auto& [slot, text] : given.texts)
        if (slot >= st.SetpointCount)
            extra.push_back(slot);
    if (extra.empty() || ignoreExtra)
        return ExitDone;
    std::cerr << texts::ExtraParameters(static_cast<unsigned>(st.FeatureLevel));
    for (int slot : extra)
        std::cerr << " " << zdevice::SetpointSlots[slot].reg << " (" << NameOfSlot(slot) << ") \""
                  << zdevice::SetpointSlots[slot].caption << "\"";
    std::cerr << "." << texts::IgnoreExtraHint << "\n";
    return ExitBadUsage;
}

// What a write sends, by parameter names, for the record.
nlohmann::json planValues(const zsession::SetpointPlan& plan) {
    // Registers outside the written range stay 0 in this image, and ParameterValues gets
    // plan.count so only the written words are named.
    zsession::RegisterImage sent{};
    for (int i = 0; i < plan.count; ++i)
        sent[static_cast<std::size_t>(zdevice::RegFirstSetpoint + i)] =
            plan.words[static_cast<std::size_t>(i)];
    return ParameterValues(sent, plan.count);
}

// Writes every slot in use, as the window writes them: what was given, else what the unit
// holds now. `plan` receives what was written; the record gets the write and its outcome.
int writeValues(UnitLink& link, const Given& given, zsession::SetpointPlan& plan, Record& record) {
    const auto& st = link.state;
    zsession::SetpointInput input;
    // Every slot with an edit box gets a text: the given one, or else the held value in decimal. A
    // write therefore changes only the given slots while still sending the whole block.
    for (int i = 0; i < st.SetpointCount; ++i) {
        if (!zdevice::SlotHasEdit(i))
            continue;
        const auto it = given.texts.find(i);
        input.texts[static_cast<std::size_t>(i)] =
            it != given.texts.end()
                ? it->second
                : std::to_string(st.Regs[static_cast<std::size_t>(zdevice::RegFirstSetpoint + i)]);
    }
    // The intermediate slot is a list, not a text. It starts from the held register, where nonzero
    // means on, and a given 0 or 1 replaces that; gatherValues has already checked the text.
    const int last = zdevice::IntermediateSetpointSlot;
    input.intermediateOn = st.Regs[static_cast<std::size_t>(zdevice::RegFirstSetpoint + last)] != 0;
    if (const auto it = given.texts.find(last); it != given.texts.end())
        intermediateValue(it->second, input.intermediateOn);

    // PlanSetpointWrite checks the whole set against SetpointCount and FeatureLevel. On failure it
    // names a slot, whose text is reported as given or as read from the unit.
    plan = zsession::PlanSetpointWrite(input, st.SetpointCount, st.FeatureLevel);
    if (!plan.ok())
        return reportBadValue(plan.badSlot, *input.texts[static_cast<std::size_t>(plan.badSlot)]);

    const zsession::LinkStatus status = zsession::WriteSetpoints(link.session, plan);
    const bool done = status == zsession::LinkStatus::Done;
    // The write is recorded before its outcome is handled, so a failed write reaches the record
    // too, with the session's last error.
    record.write(
        "write", link.target.address,
        {{"values", planValues(plan)},
         {"confirmed", done},
         {"error", done ? nlohmann::json(nullptr) : nlohmann::json(link.session.LastError)}});
    if (done)
        return ExitDone;
    // A port failure gets the link's own report, and any other failure gets the write message with
    // the session's error. exitFor turns the status into the exit code.
    if (status == zsession::LinkStatus::PortFailed)
        link.reportLinkError();
    else
        std::cerr << zsession::texts::SetpointWriteFailed << " " << link.session.LastError << "\n";
    return link.exitFor(status);
}

// Polls until the unit's values are read again.
int readBack(UnitLink& link) {
    // Waits one poll period before each poll, the first one included. ExitDone ends the loop, a
    // positive code is a failure that is passed on, and any other result polls again.
    for (;;) {
        PollPause(zsession::PollPeriodMs);
        const int r = link.pollOnce();
        if (r == ExitDone)
            return ExitDone;
        if (r > 0)
            return r;
    }
}

// Compares the values read back with what was written.
int compareWithWritten(const UnitLink& link, const zsession::SetpointPlan& plan) {
    std::string differences;
    // Each register that differs is listed as register: written -> held, for example "\n  14: 30
    // -> 25". Any difference ends the run with ExitNoUnit.
    for (int i = 0; i < plan.count; ++i) {
        const int reg = zdevice::RegFirstSetpoint + i;
        const std::uint16_t held = link.state.Regs[static_cast<std::size_t>(reg)];
        const std::uint16_t written = plan.words[static_cast<std::size_t>(i)];
        if (held != written)
            differences += "\n  " + std::to_string(reg) + ": " + std::to_string(written) + " -> " +
                           std::to_string(held);
    }
    if (differences.empty())
        return ExitDone;
    std::cerr << texts::ReadBackDiffers << differences << "\n";
    return ExitNoUnit;
}

} // namespace

int RunParams(const Target& target, bool json, const std::string& saveFile) {
    UnitLink link(target);
    if (int r = link.connect(); r != ExitDone)
        return r;
    // The file is written before anything is printed. The stream is checked after close, so a
    // failed flush also counts as unwritable.
    if (!saveFile.empty()) {
        std::ofstream out(saveFile);
        out << parametersJson(link).dump(2) << "\n";
        out.close();
        if (!out) {
            std::cerr << texts::FileNotWritable << saveFile << "\n";
            return ExitBadUsage;
        }
    }
    // With a save file and without --json, nothing goes to standard output.
    if (json)
        PrintJson(parametersJson(link));
    else if (saveFile.empty())
        printParameters(link);
    return ExitDone;
}

int RunSet(const Target& target, bool json, const SetRequest& request) {
    // Values are gathered and checked before the record or the port is opened, so bad input never
    // touches the line.
    const Given given = gatherValues(request);
    if (given.exit != ExitDone)
        return given.exit;

    Record record;
    // If the record file cannot be opened, the run ends before the port is opened.
    if (!record.open(request.recordFile))
        return ExitBadUsage;
    UnitLink link(target);
    if (int r = link.open(); r != ExitDone)
        return r;
    record.session("set", target.port);
    // The first poll supplies the SetpointCount and the held values that checkExtra and
    // writeValues need, and its result is recorded before anything is written.
    if (int r = link.firstPoll(); r != ExitDone)
        return r;
    record.unit(target.address, link.state);
    if (int r = checkExtra(given, link.state, request.ignoreExtra); r != ExitDone)
        return r;
    zsession::SetpointPlan plan;
    if (int r = writeValues(link, given, plan, record); r != ExitDone)
        return r;
    // The values are read back for both the "after" record and the comparison with what was
    // written.
    if (int r = readBack(link); r != ExitDone)
        return r;
    // What the unit holds goes into the record, also when it is not what was written.
    record.unit(target.address, link.state, "after");
    if (int r = compareWithWritten(link, plan); r != ExitDone)
        return r;

    // On success the output shows the values as read back after the write.
    if (json) {
        PrintJson(parametersJson(link));
    } else {
        std::cout << texts::ParametersWritten << "\n";
        printParameters(link);
    }
    return ExitDone;
}

} // namespace zcli
