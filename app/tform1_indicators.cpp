// The status indicators: bit groups, the two valve-state lists, and the look of indications
// the connected unit does not support.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "tform1.h"
#include "tshape.h"
#include "valvestates.h"

namespace {

bool enabledInWindow(const QWidget* w) {
    return w->isEnabledTo(w->window());
}

} // namespace

void TForm1::SetGroupAvailable(device::Availability availability, bool available) {
    const std::vector<Indicator>* tables[] = {&IoShapes, &AbnormalShapes, &BlockReasonShapes,
                                              &LastCmdShapes};
    const device::BitTable* data[] = {&device::IoTable, &device::AbnormalTable,
                                      &device::BlockReasonTable, &device::LastCommandTable};
    for (int t = 0; t < 4; ++t) {
        const auto& table = *tables[t];
        for (std::size_t i = 0; i < table.size(); ++i) {
            if ((*data[t])[i].availability != availability)
                continue;
            TShape* shape = table[i].shape;
            shape->setEnabled(available);
            shape->setPenColor(available ? ColorBtnText(shape->palette())
                                         : ColorBtnShadow(shape->palette()));
            table[i].label->setEnabled(available);
        }
    }
}

void TForm1::ApplyFeatureLevel(bool firstAcceptedPoll) {
    using device::Availability;
    SetGroupAvailable(Availability::HardwareInterlock,
                      device::IsAvailable(Availability::HardwareInterlock, FeatureLevel));
    if (FeatureLevel >= 4) {
        if (firstAcceptedPoll) {
            ui.ComboBoxIndMedUdef->setEnabled(true);
            ui.Label101->setEnabled(true);
            ui.ComboBoxIndMedUdef->setCurrentIndex(0);
        }
    } else {
        ui.ComboBoxIndMedUdef->setEnabled(false);
        ui.Label101->setEnabled(false);
    }
    SetGroupAvailable(Availability::Failure,
                      device::IsAvailable(Availability::Failure, FeatureLevel));
    SetGroupAvailable(Availability::LocalControl,
                      device::IsAvailable(Availability::LocalControl, FeatureLevel));
}

void TForm1::ShowStatusBits() {
    const std::vector<Indicator>* tables[] = {&IoShapes, &AbnormalShapes, &BlockReasonShapes,
                                              &LastCmdShapes};
    const int regs[] = {device::RegIo, device::RegAbnormal, device::RegBlockReasons,
                        device::RegLastCommand};
    for (int t = 0; t < 4; ++t) {
        const auto& table = *tables[t];
        for (std::size_t i = 0; i < table.size(); ++i) {
            TShape* shape = table[i].shape;
            const bool lit = (Regs[regs[t]] & (1u << i)) && enabledInWindow(shape);
            shape->setBrushColor(lit ? ColorLime() : ColorBtnFace(shape->palette()));
        }
    }
}

void TForm1::ShowValveStates() {
    auto light = [](std::vector<Indicator>& table, int entry) {
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            TShape* shape = table[i].shape;
            shape->setBrushColor(i == entry ? ColorLime() : ColorBtnFace(shape->palette()));
        }
    };
    if (!DataValid) {
        light(ValveState1Shapes, -1);
        light(ValveState2Shapes, -1);
        ui.EditCmdCount->setEnabled(false);
        ui.EditCmdCount->setText(QString());
        return;
    }
    light(ValveState1Shapes, device::ValveState1Entry(Regs[device::RegValveStateDetailed]));
    light(ValveState2Shapes, device::ValveState2Entry(Regs[device::RegValveStateShort]));
    ui.EditCmdCount->setEnabled(true);
    ui.EditCmdCount->setText(QString::number(Regs[device::RegCommandCounter]));
}

void TForm1::SetTextValid(QLineEdit* edit, bool valid) {
    // Valid text keeps the system's text colours (greyed when the edit is disabled); invalid
    // text is pure red.
    const QPalette system = QApplication::palette(edit);
    QPalette p = edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text,
                   valid ? system.color(group, QPalette::Text) : QColor(255, 0, 0));
    edit->setPalette(p);
}
