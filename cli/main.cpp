// zrt1ctl: the ZRT-1 unit from the command line, for commissioning and for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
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
    sub->add_option("--port", o.port,
                    "порт: COM1...COM255 (через карту портов) или путь к устройству; "
                    "по умолчанию порт из настроек программы")
        ->type_name("COMn|PATH");
    if (withAddress)
        sub->add_option("-a,--address", o.address,
                        "адрес блока 1...32; по умолчанию адрес из настроек программы")
            ->type_name("N");
    sub->add_option("--timeout", o.timeout,
                    "таймаут порта, мс; по умолчанию из настроек программы (100)")
        ->type_name("MS");
    if (withJson)
        sub->add_flag("--json", o.json, "вывод в JSON");
    sub->add_flag("--trace", o.trace,
                  "выводить каждый запрос и ответ на линии в стандартный поток ошибок");
}

// Fills in the defaults from the window's settings and checks what was typed. Returns the exit
// status after printing the reason when the target cannot be made.
int resolve(const CommonOptions& o, Target& t) {
    const StoredConnection stored = LoadStoredConnection(SettingsFile());
    if (!o.port.empty()) {
        t.port = o.port;
        if (t.port.find('/') == std::string::npos) {
            std::transform(t.port.begin(), t.port.end(), t.port.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            const auto n = t.port.compare(0, 3, "COM") == 0 ? zparse::TextToInt(t.port.substr(3))
                                                            : std::nullopt;
            if (!n || *n < 1 || *n > zlink::PortCount || t.port.size() > 6 || t.port[3] < '1' ||
                t.port[3] > '9') {
                std::cerr << "Недопустимый порт: " << o.port << "\n";
                return ExitBadUsage;
            }
        }
    } else if (stored.port) {
        t.port = *stored.port;
    } else {
        std::cerr << texts::NoPort << "\n";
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
        std::cerr << "Недопустимый таймаут: " << *o.timeout << "\n";
        return ExitBadUsage;
    }
    t.timeout = o.timeout ? *o.timeout : stored.timeout;
    t.trace = o.trace;
    return ExitDone;
}

void russianLabels(CLI::App& app) {
    auto fmt = std::make_shared<CLI::Formatter>();
    fmt->label("Usage", "Использование");
    fmt->label("OPTIONS", "ПАРАМЕТРЫ");
    fmt->label("SUBCOMMAND", "КОМАНДА");
    fmt->label("SUBCOMMANDS", "КОМАНДЫ");
    fmt->label("Positionals", "Аргументы");
    fmt->label("REQUIRED", "ОБЯЗАТЕЛЬНО");
    fmt->label("TEXT", "ТЕКСТ");
    fmt->label("Excludes", "Несовместимо с");
    fmt->column_width(34);
    app.formatter(fmt);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"zrt1ctl: блоки ZRT-1 из командной строки (поиск, состояние, наблюдение за "
                 "ходом крана, параметры, команды).\nКоды завершения: 0 - выполнено, 1 - блок не "
                 "ответил или отказал, 2 - неверный вызов или значение, 3 - ошибка порта.",
                 "zrt1ctl"};
    russianLabels(app);
    app.option_defaults()->group("Параметры");
    app.set_help_flag("-h,--help", "показать эту справку");
    app.require_subcommand(1);

    CommonOptions common;
    auto* scan =
        app.add_subcommand("scan", "опросить адреса 1...32 и перечислить ответившие блоки");
    auto* status = app.add_subcommand("status", "один опрос блока: индикация, состояние крана, "
                                                "счетчики");
    auto* watch = app.add_subcommand(
        "watch", "опрашивать блок каждые 250 мс, выводить изменения и время хода крана; "
                 "Ctrl+C - итог и выход");
    auto* params = app.add_subcommand("params", "параметры блока с диапазонами и значениями");
    auto* set = app.add_subcommand(
        "set", "проверить и записать параметры одной записью, затем прочитать и сравнить");
    auto* send = app.add_subcommand("send", "послать команду: open, close, stop, reset");
    for (CLI::App* sub : {scan, status, watch, params, set, send}) {
        sub->group("Команды");
        sub->set_help_flag("-h,--help", "показать эту справку");
    }
    addCommon(scan, common, false, true);
    addCommon(status, common, true, true);
    addCommon(watch, common, true, true);
    addCommon(params, common, true, true);
    addCommon(set, common, true, true);
    addCommon(send, common, true, true);

    std::string saveFile;
    params->add_option("--save", saveFile, "записать параметры в файл JSON")->type_name("FILE");

    SetRequest setRequest;
    set->add_option("assignments", setRequest.assignments,
                    "ИМЯ=ЗНАЧЕНИЕ; ИМЯ - leave-closed, leave-open, reach-open, reach-closed, "
                    "hold-open, hold-closed, pause, debounce, intermediate или номер регистра")
        ->type_name("NAME=VALUE");
    set->add_option("--load", setRequest.loadFile, "взять значения из файла params --save")
        ->type_name("FILE");
    set->add_flag("--ignore-extra", setRequest.ignoreExtra,
                  "пропустить параметры файла, которых нет у блока");

    std::string watchCommand;
    watch->add_option("--send", watchCommand, "послать команду после первого опроса и измерить ход")
        ->type_name("open|close|stop|reset")
        ->check(CLI::IsMember({"open", "close", "stop", "reset"}));

    std::string command;
    send->add_option("command", command, "команда")
        ->required()
        ->type_name("open|close|stop|reset")
        ->check(CLI::IsMember({"open", "close", "stop", "reset"}));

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
