// The parameter page: the unit's timing parameters with their range check, the change counter,
// the DIP switches, and writing all parameters in one transaction.
#include <QLabel>
#include <QLineEdit>

#include "apptexts.h"
#include "dipword.h"
#include "setpoints.h"
#include "texttoint.h"
#include "tform1.h"

bool TForm1::SetpointInRange(std::int32_t value, int slot) const {
    return device::SetpointInRange(value, slot);
}

bool TForm1::ReadSetpointEdit(QLineEdit* edit, std::int32_t& value, int slot) const {
    const auto number = device::TextToInt(edit->text().toStdString());
    if (!number || !SetpointInRange(*number, slot))
        return false;
    value = *number;
    return true;
}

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

void TForm1::ShowSetpoints() {
    for (int i = 0; i < SetpointCount; ++i) {
        if (SetpointEdits[i]) {
            ShowSetpoint(SetpointEdits[i], SetpointValues[i], i);
            SetpointEdits[i]->setModified(false);
        } else if (FeatureLevel >= 4 && i == SetpointCount - 1) {
            ui.ComboBoxIndMedUdef->setCurrentIndex(SetpointValues[i] != 0 ? 1 : 0);
        }
    }

    if (DataValid) {
        ui.EditSetpointChCount->setEnabled(true);
        ui.EditSetpointChCount->setText(QString::number(Regs[device::RegSetpointChangeCounter]));
    } else {
        ui.EditSetpointChCount->setEnabled(false);
        ui.EditSetpointChCount->setText(QString());
    }

    QLineEdit* dipFields[] = {ui.EditDIPMbAddr, ui.EditDIPSolenoidPwr, ui.EditDIPKvoKvzInversion};
    if (SetpointValues[SetpointCount] == -1) {
        for (QLineEdit* e : dipFields) {
            e->setEnabled(false);
            e->setText(QString());
        }
    } else {
        const std::uint16_t dip = Regs[device::RegDipWord];
        for (QLineEdit* e : dipFields)
            e->setEnabled(true);
        ui.EditDIPMbAddr->setText(QString::number(device::DipAddress(dip)));
        ui.EditDIPSolenoidPwr->setText(QString::fromUtf8(device::CoilVoltageText(dip)));
        ui.EditDIPKvoKvzInversion->setText(QString::fromUtf8(device::LimitSwitchTypeText(dip)));
    }
}

void TForm1::EditSetpoinstChange(QObject* sender) {
    for (int i = 0; i < SetpointCount; ++i) {
        if (SetpointEdits[i] && SetpointEdits[i] == sender) {
            std::int32_t ignored = 0;
            SetTextValid(SetpointEdits[i], ReadSetpointEdit(SetpointEdits[i], ignored, i));
            return;
        }
    }
}

void TForm1::ComboBoxIndMedUdefChange() {
    ui.EditOpenKVZ->setModified(true);
}

void TForm1::ActionEscSetpointsExecute() {
    ShowSetpoints();
}

void TForm1::ActionWrSetpointsExecute() {
    TimerMb.stop();
    std::array<std::uint16_t, 10> words{};
    for (int i = 0; i < SetpointCount; ++i) {
        std::int32_t value = 0;
        if (SetpointEdits[i] && SetpointLabels[i]) {
            if (!ReadSetpointEdit(SetpointEdits[i], value, i)) {
                Boxes().Stop(this, SetpointLabels[i]->text() + QLatin1Char(' ') +
                                       SetpointEdits[i]->text() + texts::BadValueSuffix);
                SetpointEdits[i]->setFocus();
                TimerMb.start();
                return;
            }
        } else if (FeatureLevel >= 4 && i == SetpointCount - 1) {
            value = ui.ComboBoxIndMedUdef->currentIndex() != 0 ? 1 : 0;
        }
        words[i] = zlink::ToWireOrder(static_cast<std::uint16_t>(value & 0xFFFF));
    }

    const int r =
        zlink::WriteMultipleRegisters(Session, Session.hComm, device::RegFirstSetpoint,
                                      words.data(), static_cast<std::uint16_t>(SetpointCount));
    if (r < 0) {
        ShowLinkError(QString::fromStdString(Session.LastError));
        Disconnect();
        return;
    }
    if (r == SetpointCount) {
        RefreshSetpoints = true;
    } else {
        RefreshSetpoints = false;
        Boxes().Stop(this, texts::SetpointWriteFailed);
    }
    TimerMb.start();
}
