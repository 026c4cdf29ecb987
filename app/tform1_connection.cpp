// Connecting, the polling cycle, disconnecting and the idle-time enabling of the actions.
#include "app/apptexts.h"
#include "app/tform1.h"
#include "app/tupdown.h"
#include "device/address.h"
#include "parse/texttoint.h"
#include "session/pollcycle.h"
#include "session/port.h"

// Returns 0 as the failure value when the text is not a number or fails zdevice::IsUnitAddress,
// and marks the text red. A good address does not reset the colour here; EditMbAddrChange does
// that.
int TForm1::ParseMbAddr() {
    const auto value = zparse::TextToInt(ui.EditMbAddr->text().toStdString());
    if (!value || !zdevice::IsUnitAddress(*value)) {
        SetTextValid(ui.EditMbAddr, false);
        return 0;
    }
    return *value;
}

void TForm1::EditMbAddrChange() {
    SetTextValid(ui.EditMbAddr, ParseMbAddr() != 0);
}

// On success the port name, address edit and spinner are locked, so none of them can change under
// an open session; Disconnect unlocks them.
int TForm1::OpenCommPort() {
    const int handle = zsession::OpenPort(Session, ui.ComboBoxCom->currentText().toStdString());
    if (handle != zlink::InvalidHandle) {
        ui.ComboBoxCom->setEnabled(false);
        ui.EditMbAddr->setEnabled(false);
        ui.UpDown1->setEnabled(false);
    }
    return handle;
}

void TForm1::ShowLinkError(const QString& reason) {
    Boxes().Stop(this, zapp::texts::LinkError(reason, DataValid));
}

// The address is checked before the port is opened, so a bad address never opens it. FailCount is
// cleared so the new connection starts with no failed polls counted, and the first poll runs on
// the next timer tick.
void TForm1::ActionConnectClick() {
    Session.MbAddr = static_cast<std::uint8_t>(ParseMbAddr());
    if (Session.MbAddr == 0) {
        Boxes().Stop(this, ui.EditMbAddr->text() + zapp::texts::BadAddressSuffix);
        return;
    }
    Session.hComm = OpenCommPort();
    if (Session.hComm == zlink::InvalidHandle) {
        ShowLinkError(QString::fromStdString(Session.LastError));
        return;
    }
    Poll.FailCount = 0;
    TimerMb.start();
}

void TForm1::ActionDisconnectClick() {
    Disconnect();
}

// Resets every polled value to the disconnected state before redrawing, so no stale data stays on
// screen. Setpoints of -1 are shown by ShowSetpoint as empty, disabled edits, and DataValid false
// blanks the valve lists.
void TForm1::Disconnect() {
    zsession::ClosePort(Session);
    Poll.Regs.fill(0);
    DataValid = false;
    Poll.FeatureLevel = 0;
    SetpointValues.fill(-1);
    DipWord.reset();
    ShowSetpoints();
    ShowStatusBits();
    ShowValveStates();
    ui.ComboBoxCom->setEnabled(true);
    ui.EditMbAddr->setEnabled(true);
    ui.UpDown1->setEnabled(true);
}

// The timer is stopped on entry and restarted only when polling should go on, so a slow poll never
// overlaps the next one. With the port closed it returns without restarting.
void TForm1::TimerMbTimer() {
    TimerMb.stop();
    if (Session.hComm == zlink::InvalidHandle)
        return;

    const zsession::PollResult poll = zsession::Poll(Session, Poll.fields());
    switch (poll.outcome) {
    case zsession::PollOutcome::Tolerated:
        TimerMb.start();
        return;
    case zsession::PollOutcome::GaveUp:
    case zsession::PollOutcome::PortFailed:
        ShowLinkError(QString::fromStdString(Session.LastError));
        Disconnect();
        return;
    case zsession::PollOutcome::VersionRefused:
        Boxes().Stop(this, zapp::texts::VersionRefused(poll.version));
        Disconnect();
        return;
    case zsession::PollOutcome::Accepted:
        break;
    }

    // The setpoint edits are rewritten only on the first accepted poll or after a successful write
    // (RefreshSetpoints). This keeps text the user is typing from being overwritten on every poll.
    DataValid = true;
    ApplyFeatureLevel(poll.firstAccepted);
    const zsession::PolledSetpoints setpoints =
        zsession::CopySetpoints(Poll.Regs, Poll.SetpointCount);
    SetpointValues = setpoints.values;
    DipWord = setpoints.dipWord;

    if (poll.firstAccepted || RefreshSetpoints) {
        ShowSetpoints();
        RefreshSetpoints = false;
    }
    ShowStatusBits();
    ShowValveStates();
    TimerMb.start();
}

// Writing setpoints needs valid data, the parameter page (tab index 2) showing, and at least one
// edited field among the first SetpointCount edits. The lubricate action is always disabled here.
void TForm1::ActionList1Update() {
    const bool open = Session.hComm != zlink::InvalidHandle;
    const bool valid = open && DataValid;
    const bool paramsPage = valid && ui.PageControl->currentIndex() == 2;

    bool anyModified = false;
    for (int i = 0; i < Poll.SetpointCount && i < static_cast<int>(SetpointEdits.size()); ++i)
        if (SetpointEdits[i] && SetpointEdits[i]->isModified())
            anyModified = true;

    ui.ActionConnect->setEnabled(!open);
    ui.ActionSearch->setEnabled(!open);
    ui.ActionDisconnect->setEnabled(valid);
    ui.ActionEscSetpoints->setEnabled(paramsPage);
    ui.ActionWrSetpoints->setEnabled(paramsPage && anyModified);
    ui.ActionCmdOpen->setEnabled(valid);
    ui.ActionCmdClose->setEnabled(valid);
    ui.ActionCmdStop->setEnabled(valid);
    ui.ActionCmdRstAbnormal->setEnabled(valid);
    ui.ActionCmdOil->setEnabled(false);
}
