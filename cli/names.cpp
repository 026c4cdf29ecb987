/*
 * Looks up parameter and command names in the constant tables of names.h by linear search, and
 * joins those names into texts. Nothing here is cached or changed.
 */
#include "cli/names.h"

#include "parse/texttoint.h"

namespace zcli {

int SlotByName(const std::string& text) {
    for (const ParameterName& p : ParameterNames)
        if (text == p.name)
            return p.slot;
    // A number is matched only against the registers of named slots, so the register of an unnamed
    // slot gives -1.
    if (const auto reg = zparse::TextToInt(text)) {
        for (const ParameterName& p : ParameterNames)
            if (zdevice::SetpointSlots[p.slot].reg == *reg)
                return p.slot;
    }
    return -1;
}

const char* NameOfSlot(int slot) {
    for (const ParameterName& p : ParameterNames)
        if (p.slot == slot)
            return p.name;
    // An unnamed slot, such as the reserved one, gets an empty text.
    return "";
}

const zdevice::RemoteCommand* CommandByName(const std::string& name) {
    for (const CommandName& c : CommandNames)
        if (name == c.name)
            return c.command;
    return nullptr;
}

std::vector<std::string> CommandNameList() {
    std::vector<std::string> out;
    for (const CommandName& c : CommandNames)
        out.emplace_back(c.name);
    return out;
}

namespace {

// Works for either table, since the entries of both have a name member. The separator goes only
// between names.
template <typename Table> std::string joinNames(const Table& table, const char* separator) {
    std::string out;
    for (const auto& entry : table) {
        if (!out.empty())
            out += separator;
        out += entry.name;
    }
    return out;
}

} // namespace

std::string JoinedCommandNames(const char* separator) {
    return joinNames(CommandNames, separator);
}

std::string JoinedParameterNames(const char* separator) {
    return joinNames(ParameterNames, separator);
}

} // namespace zcli
