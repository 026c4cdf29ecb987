// zrt1ctl: the ZRT-1 unit from the command line, for commissioning and for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>

#include "cli/clitexts.h"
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

// The options every sub-command takes, as typed.
struct CommonOptions {
    std::string port;
    std::string address;
    std::optional<std::int32_t> timeout;
    bool json = false;
    bool trace = false;
};

void addCommon(CLI::App* sub, CommonOptions& o, bool withAddress, bool withJson) {
    sub->add_option("--port", o.port, texts::PortOptionHelp())->type_name("COMn|PATH");
    if (withAddress)
        sub->add_option("-a,--address", o.address, texts::AddressOptionHelp())->type_name("N");
    sub->add_option("--timeout", o.timeout, texts::TimeoutOptionHelp())->type_name("MS");
    if (withJson)
        sub->add_flag("--json", o.json, texts::JsonOptionHelp);
    sub->add_flag("--trace", o.trace, texts::TraceOptionHelp);
}

// A name of the port list, "COM1" to "COM255" exactly as the list writes it.
bool isListedPort(const std::string& name) {
    for (int n = 1; n <= zlink::PortCount; ++n)
        if (zlink::PortName(n) == name)
            return true;
    return false;
}

// Fills in the defaults from the window's settings and checks what was typed. Returns the exit
// status after printing the reason when the target cannot be made.
int resolve(const CommonOptions& o, Target& t) {
    const StoredConnection stored = LoadStoredConnection(SettingsFile());
    if (!o.port.empty()) {
        t.port = o.port;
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
    t.address = stored.address;
    if (!o.address.empty()) {
        const auto a = zparse::TextToInt(o.address);
        if (!a || !zdevice::IsUnitAddress(*a)) {
            std::cerr << o.address << zsession::texts::BadAddressSuffix << "\n";
            return ExitBadUsage;
        }
        t.address = *a;
    }
    if (o.timeout && *o.timeout < 0) {
        std::cerr << texts::BadTimeout << *o.timeout << "\n";
        return ExitBadUsage;
    }
    t.timeout = o.timeout ? *o.timeout : stored.timeout;
    t.trace = o.trace;
    return ExitDone;
}

void russianLabels(CLI::App& app) {
    auto fmt = std::make_shared<CLI::Formatter>();
    for (const texts::HelpLabel& l : texts::HelpLabels)
        fmt->label(l.key, l.text);
    fmt->column_width(34);
    app.formatter(fmt);
}

} // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    CLI::App app{texts::ProgramHelp(), "zrt1ctl"};
    russianLabels(app);
    app.option_defaults()->group(texts::OptionsGroup);
    app.set_help_flag("-h,--help", texts::HelpOption);
    app.require_subcommand(1);

    CommonOptions common;
    auto* scan = app.add_subcommand("scan", texts::ScanHelp());
    auto* status = app.add_subcommand("status", texts::StatusHelp);
    auto* watch = app.add_subcommand("watch", texts::WatchHelp());
    auto* params = app.add_subcommand("params", texts::ParamsHelp);
    auto* set = app.add_subcommand("set", texts::SetHelp);
    auto* send = app.add_subcommand("send", texts::SendHelp());
    for (CLI::App* sub : {scan, status, watch, params, set, send}) {
        sub->group(texts::CommandsGroup);
        sub->set_help_flag("-h,--help", texts::HelpOption);
    }
    addCommon(scan, common, false, true);
    addCommon(status, common, true, true);
    addCommon(watch, common, true, true);
    addCommon(params, common, true, true);
    addCommon(set, common, true, true);
    addCommon(send, common, true, true);

    std::string saveFile;
    params->add_option("--save", saveFile, texts::SaveOptionHelp)->type_name("FILE");

    SetRequest setRequest;
    set->add_option("assignments", setRequest.assignments, texts::AssignmentsHelp())
        ->type_name("NAME=VALUE");
    set->add_option("--load", setRequest.loadFile, texts::LoadOptionHelp)->type_name("FILE");
    set->add_flag("--ignore-extra", setRequest.ignoreExtra, texts::IgnoreExtraOptionHelp);

    // The command names as the parser shows and checks them: "open|close|stop|reset".
    const std::string commandChoice = JoinedCommandNames("|");
    std::string watchCommand;
    watch->add_option("--send", watchCommand, texts::WatchSendOptionHelp)
        ->type_name(commandChoice)
        ->check(CLI::IsMember(CommandNameList()));

    std::string command;
    send->add_option("command", command, texts::CommandArgumentHelp)
        ->required()
        ->type_name(commandChoice)
        ->check(CLI::IsMember(CommandNameList()));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? ExitDone : ExitBadUsage;
    }

    Target target;
    if (const int r = resolve(common, target); r != ExitDone)
        return r;
    if (*scan)
        return RunScan(target, common.json);
    if (*status)
        return RunStatus(target, common.json);
    if (*watch)
        return RunWatch(target, common.json, watchCommand);
    if (*params)
        return RunParams(target, common.json, saveFile);
    if (*set)
        return RunSet(target, common.json, setRequest);
    return RunSend(target, common.json, command);
}
