#include "cli/commandline.h"

#include <memory>

#include "cli/clitexts.h"
#include "cli/names.h"
#include "utils/versiontext.h"

namespace zcli {
namespace {

void addCommon(CLI::App* sub, CommonOptions& o, bool withAddress, bool withJson) {
    sub->add_option("--port", o.port, texts::PortOptionHelp())->type_name(valuenames::Port);
    if (withAddress)
        sub->add_option("-a,--address", o.address, texts::AddressOptionHelp())
            ->type_name(valuenames::Address);
    sub->add_option("--timeout", o.timeout, texts::TimeoutOptionHelp())
        ->type_name(valuenames::Milliseconds);
    if (withJson)
        sub->add_flag("--json", o.json, texts::JsonOptionHelp);
    sub->add_flag("--trace", o.trace, texts::TraceOptionHelp);
}

void russianLabels(CLI::App& app) {
    auto fmt = std::make_shared<CLI::Formatter>();
    for (const texts::HelpLabel& l : texts::HelpLabels)
        fmt->label(l.key, l.text);
    fmt->column_width(34);
    app.formatter(fmt);
}

} // namespace

CommandLine::CommandLine() : app{texts::ProgramHelp(), "zrt1ctl"} {
    russianLabels(app);
    app.option_defaults()->group(texts::OptionsGroup);
    app.set_help_flag("-h,--help", texts::HelpOption);
    // The version of the program's own version block; CLI11 ends the text with a line feed.
    app.set_version_flag(
        "--version",
        [] {
            std::string text = zutils::VersionText("zrt1ctl");
            text.pop_back();
            return text;
        },
        texts::VersionOption);
    app.require_subcommand(1);

    scan = app.add_subcommand("scan", texts::ScanHelp());
    status = app.add_subcommand("status", texts::StatusHelp);
    watch = app.add_subcommand("watch", texts::WatchHelp());
    params = app.add_subcommand("params", texts::ParamsHelp);
    set = app.add_subcommand("set", texts::SetHelp);
    send = app.add_subcommand("send", texts::SendHelp());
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

    params->add_option("--save", saveFile, texts::SaveOptionHelp)->type_name(valuenames::File);

    set->add_option("assignments", setRequest.assignments, texts::AssignmentsHelp())
        ->type_name(valuenames::Assignment);
    set->add_option("--load", setRequest.loadFile, texts::LoadOptionHelp)
        ->type_name(valuenames::File);
    set->add_flag("--ignore-extra", setRequest.ignoreExtra, texts::IgnoreExtraOptionHelp);

    // The command names as the parser shows and checks them: "open|close|stop|reset".
    const std::string commandChoice = JoinedCommandNames("|");
    watch->add_option("--send", watchCommand, texts::WatchSendOptionHelp)
        ->type_name(commandChoice)
        ->check(CLI::IsMember(CommandNameList()));

    send->add_option("command", command, texts::CommandArgumentHelp)
        ->required()
        ->type_name(commandChoice)
        ->check(CLI::IsMember(CommandNameList()));
}

} // namespace zcli
