// Remote commands: one bit written into the unit's command word.
#include "apptexts.h"
#include "command.h"
#include "commands.h"
#include "tform1.h"

void TForm1::ActionSendCmd(QObject* sender) {
    TimerMb.stop();
    const std::pair<QAction*, std::uint16_t> commands[] = {
        {ui.ActionCmdOpen, device::CmdOpen},
        {ui.ActionCmdClose, device::CmdClose},
        {ui.ActionCmdStop, device::CmdStop},
        {ui.ActionCmdRstAbnormal, device::CmdResetProtections},
        {ui.ActionCmdOil, device::CmdLubricate},
    };
    const std::uint16_t* value = nullptr;
    for (const auto& [action, v] : commands) {
        if (action == sender) {
            value = &v;
            break;
        }
    }
    if (!value) {
        TimerMb.start();
        return;
    }
    const zsession::LinkStatus status = zsession::SendCommand(Session, *value);
    if (status == zsession::LinkStatus::PortFailed) {
        ShowLinkError(QString::fromStdString(Session.LastError));
        Disconnect();
        return;
    }
    if (status != zsession::LinkStatus::Done)
        Boxes().Stop(this, texts::CommandWriteFailed);
    TimerMb.start();
}
