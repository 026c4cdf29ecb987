// The parameter page: the unit's timing parameters with their range check, the change counter,
// the DIP switches, and writing all parameters in one transaction.
#include <QLabel>
#include <QLineEdit>

#include "app/apptexts.h"
#include "app/tform1.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/setpoints.h"
#include "session/setpointwrite.h"

bool TForm1::SetpointInRange(std::int32_t value, int slot) const {
    return zdevice::SetpointInRange(value, slot);
}

// On failure returns false and leaves value as it was.
bool TForm1::ReadSetpointEdit(QLineEdit* edit, std::int32_t& value, int slot) const {
    const auto number = zsession::ReadSetpointText(edit->text().toStdString(), slot);
    if (!number)
        return false;
    value = *number;
    return true;
}

// A negative value marks a setpoint with no data (Disconnect fills -1), so its edit is emptied and
// disabled. An out-of-range value is still shown, but in red.
void TForm1::ShowSetpoint(QLineEdit* edit, std::int32_t value, int slot) {
    if (value < 0) {
        edit->setText(QString());
        edit->setEnabled(false);
        return;
    }
    edit->setEnabled(true);
    edit->setText(QString::number(value));
    SetTextValid(edit, SetpointInRange(value, slot));
}

// Needs SetpointEdits and SetpointValues to hold at least SetpointCount entries. Clearing each
// edit's modified flag keeps the write action disabled until the user edits again.
void TForm1::ShowSetpoints() {
    for (int i = 0; i < Poll.SetpointCount; ++i) {
        if (SetpointEdits[i]) {
            ShowSetpoint(SetpointEdits[i], SetpointValues[i], i);
            SetpointEdits[i]->setModified(false);
        } else if (zdevice::HasIntermediateSlot(Poll.FeatureLevel) && i == Poll.SetpointCount - 1) {
            ui.ComboBoxIndMedUdef->setCurrentIndex(SetpointValues[i] != 0 ? 1 : 0);
        }
    }

    if (DataValid) {
        ui.EditSetpointChCount->setEnabled(true);
        ui.EditSetpointChCount->setText(QString::number(CurrentStatus().setpointChangeCounter));
    } else {
        ui.EditSetpointChCount->setEnabled(false);
        ui.EditSetpointChCount->setText(QString());
    }

    QLineEdit* dipFields[] = {ui.EditDIPMbAddr, ui.EditDIPSolenoidPwr, ui.EditDIPKvoKvzInversion};
    // With no DIP word, the three DIP fields are emptied and disabled rather than showing decoded
    // zeros.
    if (!DipWord) {
        for (QLineEdit* e : dipFields) {
            e->setEnabled(false);
            e->setText(QString());
        }
    } else {
        const std::uint16_t dip = *DipWord;
        for (QLineEdit* e : dipFields)
            e->setEnabled(true);
        ui.EditDIPMbAddr->setText(QString::number(zdevice::DipAddress(dip)));
        ui.EditDIPSolenoidPwr->setText(QString::fromUtf8(zdevice::CoilVoltageText(dip)));
        ui.EditDIPKvoKvzInversion->setText(QString::fromUtf8(zdevice::LimitSwitchTypeText(dip)));
    }
}

// Only recolours the edit that sent the change; the parsed value is thrown away, and senders that
// are not setpoint edits are ignored.
void TForm1::EditSetpoinstChange(QObject* sender) {
    for (int i = 0; i < Poll.SetpointCount; ++i) {
        if (SetpointEdits[i] && SetpointEdits[i] == sender) {
            std::int32_t ignored = 0;
            SetTextValid(SetpointEdits[i], ReadSetpointEdit(SetpointEdits[i], ignored, i));
            return;
        }
    }
}

// The combo box has no modified flag of its own, so a changed choice is recorded as a modification
// of EditOpenKVZ.
void TForm1::ComboBoxIndMedUdefChange() {
    ui.EditOpenKVZ->setModified(true);
}

void TForm1::ActionEscSetpointsExecute() {
    ShowSetpoints();
}

// Slots without both an edit and a label keep the default text in input. The plan checks every
// slot before anything is written, so a bad value sends nothing and puts focus on the slot the
// plan reports.
void TForm1::ActionWrSetpointsExecute() {
    TimerMb.stop();
    zsession::SetpointInput input;
    for (int i = 0; i < Poll.SetpointCount; ++i)
        if (SetpointEdits[i] && SetpointLabels[i])
            input.texts[i] = SetpointEdits[i]->text().toStdString();
    input.intermediateOn = ui.ComboBoxIndMedUdef->currentIndex() != 0;

    const zsession::SetpointPlan plan =
        zsession::PlanSetpointWrite(input, Poll.SetpointCount, Poll.FeatureLevel);
    if (!plan.ok()) {
        const int i = plan.badSlot;
        Boxes().Stop(this, SetpointLabels[i]->text() + QLatin1Char(' ') + SetpointEdits[i]->text() +
                               zapp::texts::BadValueSuffix);
        SetpointEdits[i]->setFocus();
        TimerMb.start();
        return;
    }

    // On Done, RefreshSetpoints makes the next accepted poll redraw the edits from what the unit
    // now holds. On NoAnswer the user's text is kept so the write can be retried.
    switch (zsession::WriteSetpoints(Session, plan)) {
    case zsession::LinkStatus::PortFailed:
        ShowLinkError(QString::fromStdString(Session.LastError));
        Disconnect();
        return;
    case zsession::LinkStatus::Done:
        RefreshSetpoints = true;
        break;
    case zsession::LinkStatus::NoAnswer:
        RefreshSetpoints = false;
        Boxes().Stop(this, zapp::texts::SetpointWriteFailed);
        break;
    }
    TimerMb.start();
}
