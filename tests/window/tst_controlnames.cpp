// The names of the form's controls that show the unit's tables: each names one control, and the
// rows whose names do not follow the form's numbering name the right controls. (That each name
// is a control of the form, with the caption of its row, is checked by tst_form.)
#include <QtTest>
#include <set>
#include <string>

#include "app/controlnames.h"

class TstControlNames : public QObject {
    Q_OBJECT

  private slots:
    void everyControlIsNamedOnce();
    void rowsNameTheirControls();
};

void TstControlNames::everyControlIsNamedOnce() {
    std::set<std::string> names;
    std::size_t count = 0;
    auto add = [&](const char* name) {
        QVERIFY(name != nullptr && name[0] != '\0');
        names.insert(name);
        ++count;
    };
    auto addRows = [&](const auto& rows) {
        for (const zapp::IndicatorNames& row : rows) {
            add(row.shape);
            add(row.label);
        }
    };
    for (const zapp::IndicatorNameTable& table : zapp::StatusBitNames)
        addRows(table);
    addRows(zapp::ValveState1Names);
    addRows(zapp::ValveState2Names);
    for (const zapp::SetpointControlNames& slot : zapp::SetpointNames)
        if (slot.edit) {
            add(slot.edit);
            add(slot.label);
        }
    add(zapp::IntermediateListName);
    add(zapp::IntermediateLabelName);
    QCOMPARE(names.size(), count);
}

void TstControlNames::rowsNameTheirControls() {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {zapp::IoIndicatorNames[15].shape, "Shape80"},
        {zapp::BlockReasonIndicatorNames[13].shape, "Shape79"},
        // Rows 5 and 6 of this group have their labels the other way round.
        {zapp::BlockReasonIndicatorNames[5].label, "Label45"},
        {zapp::BlockReasonIndicatorNames[6].label, "Label44"},
        {zapp::ValveState2Names[7].shape, "Shape76"},
        {zapp::SetpointNames[0].label, "Label3"},
        {zapp::SetpointNames[7].edit, "EditDebounce"},
        {zapp::IntermediateListName, "ComboBoxIndMedUdef"},
        {zapp::IntermediateLabelName, "Label101"},
    };
    for (const auto& c : cases)
        QCOMPARE(QString::fromUtf8(c.name), QString::fromUtf8(c.expected));
}

QTEST_MAIN(TstControlNames)
#include "tst_controlnames.moc"
