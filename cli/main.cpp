// zrt1ctl: the ZRT-1 unit from the command line, for commissioning and for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>

#include "cli/addresslist.h"
#include "cli/clitexts.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/names.h"
#include "cli/storedsettings.h"
#include "cli/subcommands.h"
#include "device/address.h"
#include "link/portmap.h"
#include "parse/texttoint.h"
#include "session/sessiontexts.h"

namespace {

using namespace zcli;

// A name of the port list, "COM1" to "COM255" exactly as the list writes it.
bool isListedPort(const std::string& name) {
    // Compares the name with each generated name from 1 to PortCount, so only the list's exact
    // spelling passes; resolve upper-cases the typed name first.
    for (int n = 1; n <= zlink::PortCount; ++n)
        if (zlink::PortName(n) == name)
            return true;
    return false;
}

// Fills in the defaults from the window's settings and checks what was typed. Returns the exit
// status after printing the reason when the target cannot be made.
int resolve(const CommonOptions& o, Target& t) {
    // The stored settings are read whatever was typed, because the address and the timeout fall
    // back to them.
    const StoredConnection stored = LoadStoredConnection(SettingsFile());
    if (!o.port.empty()) {
        t.port = o.port;
        // Device paths are taken as typed. Other names are upper-cased, so "com3" is accepted as
        // "COM3", and must then appear in the port list.
        if (!zlink::IsDevicePath(t.port)) {
            std::transform(t.port.begin(), t.port.end(), t.port.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (!isListedPort(t.port)) {
                std::cerr << texts::BadPort << o.port << "\n";
                return ExitBadUsage;
            }
        }
    } else if (stored.port) {
        t.port = *stored.port;
    } else {
        std::cerr << texts::NoPort() << "\n";
        return ExitBadUsage;
    }
    // The stored address is the default. A typed address replaces it only after it parses as a
    // number and passes IsUnitAddress.
    t.address = stored.address;
    if (!o.address.empty()) {
        const auto a = zparse::TextToInt(o.address);
        if (!a || !zdevice::IsUnitAddress(*a)) {
            std::cerr << o.address << zsession::texts::BadAddressSuffix << "\n";
            return ExitBadUsage;
        }
        t.address = *a;
    }
    // A negative timeout is refused and zero passes. Without a typed timeout, the stored one is
    // used.
    if (o.timeout && *o.timeout < 0) {
        std::cerr << texts::BadTimeout << *o.timeout << "\n";
        return ExitBadUsage;
    }
    t.timeout = o.timeout ? *o.timeout : stored.timeout;
    t.trace = o.trace;
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    CommandLine line;
    CLI::App& app = line.app;
    const CommonOptions& common = line.common;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error and returns 0 for a help request; any other code
        // becomes the bad-usage status.
        const int code = app.exit(e);
        return code == 0 ? ExitDone : ExitBadUsage;
    }

    // The report runs before resolve, so it needs neither a port nor stored settings.
    if (*line.report)
        return RunReport(common.json, line.reportRequest);

    // line takes a list of addresses, checked here; the single address of the target is unused.
    LineRequest lineRequest;
    // A copy, so clearing its address for line leaves common.address, which holds the list, as
    // typed.
    CommonOptions typed = common;
    if (*line.line) {
        if (!common.address.empty()) {
            const auto list = ParseAddressList(common.address);
            if (!list) {
                std::cerr << texts::BadAddressList(common.address) << "\n";
                return ExitBadUsage;
            }
            lineRequest.addresses = *list;
        }
        lineRequest.recordFile = line.recordFile;
        // Cleared so resolve does not check the list as a single unit address; the target keeps
        // the stored address instead.
        typed.address.clear();
    }

    Target target;
    if (const int r = resolve(typed, target); r != ExitDone)
        return r;
    // Once the target is resolved, the subcommands are tried in a fixed order. If none is set, the
    // typed command is sent.
    if (*line.line)
        return RunLine(target, common.json, lineRequest);
    if (*line.strokeTest) {
        StrokeRequest request = line.strokeRequest;
        request.recordFile = line.recordFile;
        return RunStrokeTest(target, common.json, request);
    }
    if (*line.scan)
        return RunScan(target, common.json);
    if (*line.status)
        return RunStatus(target, common.json);
    if (*line.watch)
        return RunWatch(target, common.json, line.watchCommand);
    if (*line.params)
        return RunParams(target, common.json, line.saveFile);
    if (*line.set) {
        SetRequest request = line.setRequest;
        request.recordFile = line.recordFile;
        return RunSet(target, common.json, request);
    }
    return RunSend(target, common.json, line.command, line.recordFile);
}
