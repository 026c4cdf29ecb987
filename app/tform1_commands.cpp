// Remote commands: one bit written into the unit's command word.
#include "app/apptexts.h"
#include "app/tform1.h"
#include "device/commands.h"
#include "session/command.h"

// Polling is stopped first so that no timer tick uses the session while the command is written.
// Each path except a port failure restarts the timer; a port failure disconnects instead.
void TForm1::ActionSendCmd(QObject* sender) {
    TimerMb.stop();
    const std::pair<QAction*, std::uint16_t> commands[] = {
        {ui.ActionCmdOpen, zdevice::CmdOpen},
        {ui.ActionCmdClose, zdevice::CmdClose},
        {ui.ActionCmdStop, zdevice::CmdStop},
        {ui.ActionCmdRstAbnormal, zdevice::CmdResetProtections},
        {ui.ActionCmdOil, zdevice::CmdLubricate},
    };
    // Only actions listed in the table send anything. Any other sender restarts polling and
    // returns without touching the line.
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
    // Any status other than Done or PortFailed keeps the connection open and only reports the
    // failed write.
    if (status != zsession::LinkStatus::Done)
        Boxes().Stop(this, zapp::texts::CommandWriteFailed);
    TimerMb.start();
}
