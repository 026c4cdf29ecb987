// The status indicators: bit groups, the two valve-state lists, and the look of indications
// the connected unit does not support.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "app/tform1.h"
#include "app/tshape.h"
#include "device/firmware.h"
#include "device/valvestates.h"

namespace {

bool enabledInWindow(const QWidget* w) {
    return w->isEnabledTo(w->window());
}

} // namespace

std::array<TForm1::BitGroup, 4> TForm1::BitGroups() const {
    // The shape tables in the order of zdevice::StatusBitTables, each with its description.
    const std::vector<Indicator>* shapes[] = {&IoShapes, &AbnormalShapes, &BlockReasonShapes,
                                              &LastCmdShapes};
    std::array<BitGroup, 4> groups{};
    for (std::size_t t = 0; t < groups.size(); ++t)
        groups[t] = {shapes[t], &zdevice::StatusBitTables[t]};
    return groups;
}

void TForm1::SetGroupAvailable(zdevice::Availability availability, bool available) {
    for (const BitGroup& group : BitGroups()) {
        for (std::size_t i = 0; i < group.shapes->size(); ++i) {
            if ((*group.data)[i].availability != availability)
                continue;
            const Indicator& ind = (*group.shapes)[i];
            ind.shape->setEnabled(available);
            ind.shape->setPenColor(available ? zapp::ColorBtnText(ind.shape->palette())
                                             : zapp::ColorBtnShadow(ind.shape->palette()));
            ind.label->setEnabled(available);
        }
    }
}

void TForm1::ApplyFeatureLevel(bool firstAcceptedPoll) {
    using zdevice::Availability;
    SetGroupAvailable(Availability::HardwareInterlock,
                      zdevice::IsAvailable(Availability::HardwareInterlock, Poll.FeatureLevel));
    if (zdevice::HasIntermediateSlot(Poll.FeatureLevel)) {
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
                      zdevice::IsAvailable(Availability::Failure, Poll.FeatureLevel));
    SetGroupAvailable(Availability::LocalControl,
                      zdevice::IsAvailable(Availability::LocalControl, Poll.FeatureLevel));
}

void TForm1::ShowStatusBits() {
    for (const BitGroup& group : BitGroups()) {
        const std::uint16_t reg = Poll.Regs[group.data->reg];
        for (std::size_t i = 0; i < group.shapes->size(); ++i) {
            TShape* shape = (*group.shapes)[i].shape;
            const bool lit = (reg & (1u << i)) && enabledInWindow(shape);
            shape->setBrushColor(lit ? zapp::ColorLime() : zapp::ColorBtnFace(shape->palette()));
        }
    }
}

void TForm1::ShowValveStates() {
    auto light = [](std::vector<Indicator>& table, int entry) {
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            TShape* shape = table[i].shape;
            shape->setBrushColor(i == entry ? zapp::ColorLime()
                                            : zapp::ColorBtnFace(shape->palette()));
        }
    };
    if (!DataValid) {
        light(ValveState1Shapes, -1);
        light(ValveState2Shapes, -1);
        ui.EditCmdCount->setEnabled(false);
        ui.EditCmdCount->setText(QString());
        return;
    }
    light(ValveState1Shapes, zdevice::ValveState1Entry(Poll.Regs[zdevice::RegValveStateDetailed]));
    light(ValveState2Shapes, zdevice::ValveState2Entry(Poll.Regs[zdevice::RegValveStateShort]));
    ui.EditCmdCount->setEnabled(true);
    ui.EditCmdCount->setText(QString::number(Poll.Regs[zdevice::RegCommandCounter]));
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
