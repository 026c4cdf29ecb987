#include "cli/names.h"

#include "parse/texttoint.h"

namespace zcli {

int SlotByName(const std::string& text) {
    for (const ParameterName& p : ParameterNames)
        if (text == p.name)
            return p.slot;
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
    return "";
}

const zdevice::RemoteCommand* CommandByName(const std::string& name) {
    for (const CommandName& c : CommandNames)
        if (name == c.name)
            return c.command;
    return nullptr;
}

} // namespace zcli
