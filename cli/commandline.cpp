/*
 * Builds the printable texts and the matching JSON objects for device data and session views.
 * Captions come from the zdevice valve-state tables, which are indexed by what ValveState1Entry or
 * ValveState2Entry returns for a code. Fractional numbers are printed with a decimal comma.
 * StatusJson turns a StatusView's groups and indications into nested arrays, and PrintJson writes
 * any document as one line. None of the functions keeps state between calls.
 */
#include "cli/commandline.h"

#include <memory>

#include "cli/clitexts.h"
#include "cli/names.h"
#include "utils/versiontext.h"

namespace zcli {
namespace {

// Adds --port, --timeout, --trace and, by the two flags, -a/--address and --json to one
// sub-command, all writing into the single CommonOptions passed in. Under "line" the address takes
// the list help and the LIST value name; every other sub-command with an address takes one N. scan
// is called with no address.
void addCommon(CLI::App* sub, CommonOptions& o, bool withAddress, bool withJson) {
    sub->add_option("--port", o.port, texts::PortOptionHelp())->type_name(valuenames::Port);
    if (withAddress && sub->get_name() == "line")
        sub->add_option("-a,--address", o.address, texts::AddressListOptionHelp())
            ->type_name(valuenames::AddressList);
    else if (withAddress)
        sub->add_option("-a,--address", o.address, texts::AddressOptionHelp())
            ->type_name(valuenames::Address);
    sub->add_option("--timeout", o.timeout, texts::TimeoutOptionHelp())
        ->type_name(valuenames::Milliseconds);
    if (withJson)
        sub->add_flag("--json", o.json, texts::JsonOptionHelp);
    sub->add_flag("--trace", o.trace, texts::TraceOptionHelp);
}

// Replaces the help formatter's fixed labels with the key and text pairs of texts::HelpLabels and
// sets the option column to 34 characters; app holds the formatter through the shared_ptr.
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
    // Comes before any option is added, because the default group applies only to options created
    // afterwards.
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
    // Parsing fails unless exactly one sub-command is given, so the shared fields below are filled
    // by one sub-command only.
    app.require_subcommand(1);

    scan = app.add_subcommand("scan", texts::ScanHelp());
    status = app.add_subcommand("status", texts::StatusHelp);
    watch = app.add_subcommand("watch", texts::WatchHelp());
    params = app.add_subcommand("params", texts::ParamsHelp);
    set = app.add_subcommand("set", texts::SetHelp);
    send = app.add_subcommand("send", texts::SendHelp());
    line = app.add_subcommand("line", texts::LineHelp());
    strokeTest = app.add_subcommand("stroke-test", texts::StrokeTestHelp);
    report = app.add_subcommand("report", texts::ReportHelp);
    // Each sub-command gets the commands group heading and the program's own help flag text, since
    // sub-commands carry help flags of their own.
    for (CLI::App* sub : {scan, status, watch, params, set, send, line, strokeTest, report}) {
        sub->group(texts::CommandsGroup);
        sub->set_help_flag("-h,--help", texts::HelpOption);
    }
    // report gets no common options: it takes no port, and its own --json is bound further down to
    // the same common.json.
    addCommon(scan, common, false, true);
    addCommon(status, common, true, true);
    addCommon(watch, common, true, true);
    addCommon(params, common, true, true);
    addCommon(set, common, true, true);
    addCommon(send, common, true, true);
    addCommon(line, common, true, true);
    addCommon(strokeTest, common, true, true);
    for (CLI::App* sub : {line, strokeTest, set, send})
        sub->add_option("--record", recordFile, texts::RecordOptionHelp)
            ->type_name(valuenames::File);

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

    // Required positional: send without a command word fails to parse, and a word outside
    // CommandNameList is rejected before any command runs.
    send->add_option("command", command, texts::CommandArgumentHelp)
        ->required()
        ->type_name(commandChoice)
        ->check(CLI::IsMember(CommandNameList()));

    strokeTest->add_flag("--yes", strokeRequest.yes, texts::YesOptionHelp);
    strokeTest->add_option("--first", strokeRequest.first, texts::FirstOptionHelp)
        ->type_name("open|close")
        ->check(CLI::IsMember({"open", "close"}));
    // The empty description keeps the range text out of the help line, while values below 1 or
    // above MaxStrokeCycles are still rejected.
    strokeTest->add_option("--cycles", strokeRequest.cycles, texts::CyclesOptionHelp)
        ->type_name(valuenames::Count)
        ->check(CLI::Range(1, texts::MaxStrokeCycles).description(""));
    strokeTest->add_option("--suggest", strokeRequest.suggest, texts::SuggestOptionHelp)
        ->type_name(valuenames::Margin);

    report->add_option("files", reportRequest.files, texts::ReportFilesHelp)
        ->required()
        ->type_name(valuenames::File);
    report->add_option("-o,--output", reportRequest.output, texts::ReportOutputHelp)
        ->type_name(valuenames::File);
    report->add_flag("--json", common.json, texts::ReportJsonHelp);
}

} // namespace zcli
