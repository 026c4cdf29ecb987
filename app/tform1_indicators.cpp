// The status indicators: bit groups, the two valve-state lists, and the look of indications
// the connected unit does not support.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "app/tform1.h"
#include "app/tshape.h"
#include "device/firmware.h"
#include "session/statusview.h"

namespace {

// Shows an indicator and its caption available, or greys them.
void ShowAvailable(const TForm1::Indicator& ind, bool available) {
    ind.shape->setEnabled(available);
    ind.shape->setPenColor(available ? zapp::ColorBtnText(ind.shape->palette())
                                     : zapp::ColorBtnShadow(ind.shape->palette()));
    ind.label->setEnabled(available);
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

zsession::StatusView TForm1::CurrentStatus() const {
    return zsession::ViewStatus(Poll.Regs, Poll.FeatureLevel);
}

void TForm1::ForEachBitIndication(
    const zsession::StatusView& view,
    const std::function<void(const Indicator&, const zsession::IndicationView&)>& apply) const {
    const std::array<BitGroup, 4> groups = BitGroups();
    for (std::size_t t = 0; t < groups.size() && t < view.groups.size(); ++t) {
        // Both follow zdevice::StatusBitTables, group for group and row for row.
        Q_ASSERT(view.groups[t].table == groups[t].data);
        const std::vector<Indicator>& shapes = *groups[t].shapes;
        const std::vector<zsession::IndicationView>& indications = view.groups[t].indications;
        for (std::size_t i = 0; i < shapes.size() && i < indications.size(); ++i)
            apply(shapes[i], indications[i]);
    }
}

void TForm1::SetGroupAvailable(zdevice::Availability availability, bool available) {
    for (const BitGroup& group : BitGroups()) {
        for (std::size_t i = 0; i < group.shapes->size(); ++i) {
            if ((*group.data)[i].availability == availability)
                ShowAvailable((*group.shapes)[i], available);
        }
    }
}

void TForm1::ApplyFeatureLevel(bool firstAcceptedPoll) {
    // Each indicator is greyed exactly when the unit's firmware lacks its indication.
    ForEachBitIndication(CurrentStatus(),
                         [](const Indicator& ind, const zsession::IndicationView& indication) {
                             ShowAvailable(ind, indication.supported);
                         });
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
}

void TForm1::ShowStatusBits() {
    ForEachBitIndication(
        CurrentStatus(), [](const Indicator& ind, const zsession::IndicationView& indication) {
            // An indication the unit lacks never lights.
            const bool lit = indication.lit && indication.supported;
            ind.shape->setBrushColor(lit ? zapp::ColorLime()
                                         : zapp::ColorBtnFace(ind.shape->palette()));
        });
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
    const zsession::StatusView view = CurrentStatus();
    light(ValveState1Shapes, view.valveState1Entry);
    light(ValveState2Shapes, view.valveState2Entry);
    ui.EditCmdCount->setEnabled(true);
    ui.EditCmdCount->setText(QString::number(view.commandCounter));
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
