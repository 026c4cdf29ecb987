// zrt1ctl send: one command into the command word, once the unit's version is accepted.
#include <iostream>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/record.h"
#include "cli/subcommands.h"
#include "session/command.h"
#include "session/sessiontexts.h"

namespace zcli {

int RunSend(const Target& target, bool json, const std::string& name,
            const std::string& recordFile) {
    const zdevice::RemoteCommand* command = CommandByName(name);
    if (!command)
        return ExitBadUsage; // the parser admits only the names above

    // The record file is opened before the port, so a record file that fails to open ends the run
    // with a usage error without touching the unit.
    Record record;
    if (!record.open(recordFile))
        return ExitBadUsage;
    UnitLink link(target);
    if (int r = link.open(); r != ExitDone)
        return r;
    // Session and unit are recorded only once opening and the first poll have succeeded.
    record.session("send", target.port);
    if (int r = link.firstPoll(); r != ExitDone)
        return r;
    record.unit(target.address, link.state);
    const int sent = link.sendCommand(command->value);
    // The command is recorded whether or not it was confirmed: error is null on success and the
    // session's last error otherwise.
    record.write("command", target.address,
                 {{"command", name},
                  {"confirmed", sent == ExitDone},
                  {"error", sent == ExitDone ? nlohmann::json(nullptr)
                                             : nlohmann::json(link.session.LastError)}});
    // A failed send keeps sendCommand's own exit code.
    if (sent != ExitDone)
        return sent;
    if (json)
        PrintJson({{"address", target.address},
                   {"command", name},
                   {"value", command->value},
                   {"confirmed", true}});
    else
        std::cout << texts::CommandConfirmed << command->caption << std::endl;
    return ExitDone;
}

} // namespace zcli
