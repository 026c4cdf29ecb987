// zrt1ctl scan: the window's search, listing every unit that answers instead of offering one.
#include <iostream>
#include <optional>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/search.h"
#include "cli/subcommands.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/registers.h"
#include "link/modbusrtu.h"

namespace zcli {
namespace {

struct Found {
    int address;
    zsession::ProbeResult probe;
    std::optional<std::uint16_t> dip; // from a second read; none when it failed

    // The DIP switches set another address than the one the unit answered at: the switches
    // were changed since the unit last started, or the unit answers at an address of its own.
    bool dipDiffers() const { return dip && zdevice::DipAddress(*dip) != address; }
};

// The DIP word lies beyond the probe's registers: one more read of the unit's block.
std::optional<std::uint16_t> readDip(zlink::ModbusSession& s, unsigned version) {
    const int count = zdevice::PollCountFor(version);
    if (zlink::ReadHoldingRegisters(s, s.hComm, 0, static_cast<std::uint16_t>(count)) != count)
        return std::nullopt;
    return zlink::AnswerRegister(s, zdevice::RegDipWord);
}

} // namespace

int RunScan(const Target& target, bool json) {
    UnitLink link(target);
    if (const int r = link.open(); r != ExitDone)
        return r;
    const auto hits = SearchLine(link);
    if (!hits)
        return ExitPortFailed;
    std::vector<Found> found;
    for (const SearchHit& h : *hits) {
        link.session.MbAddr = static_cast<std::uint8_t>(h.address);
        found.push_back({h.address, h.probe, readDip(link.session, h.probe.version())});
    }

    if (json) {
        nlohmann::json units = nlohmann::json::array();
        for (const Found& f : found) {
            const auto& r = f.probe.regs;
            units.push_back(
                {{"address", f.address},
                 {"firmware", f.probe.version()},
                 {"supported", zdevice::IsSupportedVersion(f.probe.version())},
                 {"valve_state_1", ValveStateJson(1, r[zdevice::RegValveStateDetailed])},
                 {"valve_state_2", ValveStateJson(2, r[zdevice::RegValveStateShort])},
                 {"dip", f.dip ? DipJson(*f.dip) : nlohmann::json(nullptr)},
                 {"dip_address_differs", f.dipDiffers()}});
        }
        PrintJson({{"port", target.port}, {"units", units}});
    } else {
        for (const Found& f : found) {
            const auto& r = f.probe.regs;
            const unsigned v = f.probe.version();
            std::cout << texts::FoundUnit(f.address, v) << " ("
                      << (zdevice::IsSupportedVersion(v) ? texts::Supported : texts::NotSupported)
                      << "); " << ValveStateText(1, r[zdevice::RegValveStateDetailed]) << " / "
                      << ValveStateText(2, r[zdevice::RegValveStateShort]) << "; "
                      << (f.dip ? DipText(*f.dip) : std::string(texts::UnknownDip)) << "\n";
            if (f.dipDiffers())
                std::cout << texts::DipAddressDiffers(f.address, zdevice::DipAddress(*f.dip))
                          << "\n";
        }
        std::cout << (found.empty() ? std::string(texts::NoUnitsFound)
                                    : texts::UnitsFound(found.size()))
                  << std::endl;
    }
    return found.empty() ? ExitNoUnit : ExitDone;
}

} // namespace zcli
