// Checks the main window's form as the operator meets it before any unit is connected: the
// indicators against the unit's tables, the initial enabled and visible states, the page and
// tab order, the address spinner, the window size, and that every caption fits.

#include "app/buttonpictures.h"
#include "app/controlnames.h"
#include "app/formsetup.h"
#include "app/tshape.h"
#include "app/tupdown.h"
#include "device/dipword.h"
#include "device/indications.h"
#include "device/setpoints.h"
#include "device/valvestates.h"
#include "ui_tform1.h"

#include <QAccessible>
#include <QFontInfo>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// The form built as the program builds it: generated widgets, the set-up, then the tool-tip
// font that start-up gives the window.
struct Form {
    // The window under test; every generated control is its child, so each test's local Form
    // removes them all when it goes out of scope.
    QWidget widget;
    // Pointers to the generated controls, filled by setupUi. They are only valid while the widget
    // above lives.
    Ui::TForm1 ui;

    // The order mirrors start-up. setupUi must run first because SetUpForm works through the
    // pointers it fills. The tool-tip font comes last, so each test meets the window after that
    // font change, as the program shows it.
    Form() {
        ui.setupUi(&widget);
        zapp::SetUpForm(&widget, ui);
        widget.setFont(QToolTip::font());
    }
    // findChild searches all descendants and returns nullptr when no child of type T carries that
    // name, which is why most callers check the result before use.
    template <class T> T* get(const char* name) { return widget.findChild<T*>(name); }
    // Shows a page and lets its layout settle, so geometries are final.
    void showPage(int index) {
        // The page is switched before showing, so the page whose geometry a test reads is the one
        // being laid out.
        ui.PageControl->setCurrentIndex(index);
        widget.show();
        // Lets the pending layout and show events run. Without this, widgets could still report
        // their pre-layout sizes and positions.
        QCoreApplication::processEvents();
    }
};

// One indicator joined from the form's names and the unit's table. The bit tables always give
// hidden as false; only the valve-state entries can hide a row.
struct IndicatorRow {
    const char* shapeName;
    const char* labelName;
    const char* caption;
    bool hidden;
};

// A group box name with its rows, in the order of the table they come from.
struct IndicatorGroup {
    const char* groupBox;
    std::vector<IndicatorRow> rows;
};

// The six indicator groups of the unit's tables, each with the group box that shows it.
std::vector<IndicatorGroup> IndicatorGroups() {
    std::vector<IndicatorGroup> groups;
    // The four bit groups. Each name array is indexed in step with its table, so names[i] must
    // exist for every i below table.size.
    const std::tuple<const char*, zdevice::BitTable, const zapp::IndicatorNames*> bitGroups[] = {
        {"GroupBox4", zdevice::IoTable, zapp::IoIndicatorNames},
        {"GroupBox6", zdevice::AbnormalTable, zapp::AbnormalIndicatorNames},
        {"GroupBox7", zdevice::BlockReasonTable, zapp::BlockReasonIndicatorNames},
        {"GroupBox8", zdevice::LastCommandTable, zapp::LastCommandIndicatorNames}};
    for (const auto& [box, table, names] : bitGroups) {
        IndicatorGroup group{box, {}};
        // Every row of a bit table is shown, so hidden is always false here.
        for (std::size_t i = 0; i < table.size; ++i)
            group.rows.push_back({names[i].shape, names[i].label, table[i].caption, false});
        groups.push_back(group);
    }
    // The valve-state arrays are copied into vectors so both list groups can share one loop
    // bounded by entries.size().
    const std::tuple<const char*, std::vector<zdevice::ValveStateEntry>,
                     const zapp::IndicatorNames*>
        listGroups[] = {
            {"GroupBox5",
             {std::begin(zdevice::ValveState1Entries), std::end(zdevice::ValveState1Entries)},
             zapp::ValveState1Names},
            {"GroupBox10",
             {std::begin(zdevice::ValveState2Entries), std::end(zdevice::ValveState2Entries)},
             zapp::ValveState2Names}};
    for (const auto& [box, entries, names] : listGroups) {
        IndicatorGroup group{box, {}};
        for (std::size_t i = 0; i < entries.size(); ++i)
            group.rows.push_back(
                {names[i].shape, names[i].label, entries[i].caption, entries[i].hidden});
        groups.push_back(group);
    }
    return groups;
}

// Maps the widget's origin into the ancestor and keeps its size, giving its rectangle in the
// ancestor's coordinates. The ancestor must be one of the widget's parents.
QRect RectIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The part of `widget` that its ancestors up to `window` leave visible, in window coordinates.
QRect VisibleRect(const QWidget* widget, const QWidget* window) {
    // Starts from the widget's own rectangle and narrows it by each ancestor in turn. A widget
    // spanning x 10 to 110 inside a box spanning 0 to 100 keeps only 10 to 100.
    QRect visible = RectIn(widget, window);
    for (const QWidget* a = widget->parentWidget(); a && a != window; a = a->parentWidget())
        visible &= RectIn(a, window);
    // The window's own rectangle is the last clip, since the loop stops before reaching the
    // window.
    return visible & window->rect();
}

// The longest text each edit of the form shows: addresses, 16-bit register values and the
// texts of the DIP switches.
QString WidestText(const QString& editName) {
    // The longer of the two texts a DIP switch shows.
    const auto longer = [](const char* (*text)(std::uint16_t)) {
        // Passes the word with every switch off (0) and every switch on (0xFFFF), and keeps
        // whichever text is longer.
        const QString off = QString::fromUtf8(text(0)), on = QString::fromUtf8(text(0xFFFF));
        return off.size() > on.size() ? off : on;
    };
    // The address edits never show more than the spinner's maximum of 32.
    if (editName == "EditMbAddr" || editName == "EditDIPMbAddr")
        return "32";
    if (editName == "EditDIPSolenoidPwr")
        return longer(zdevice::CoilVoltageText);
    if (editName == "EditDIPKvoKvzInversion")
        return longer(zdevice::LimitSwitchTypeText);
    // Every other edit holds a 16-bit register value, and 65535 is the widest of these at five
    // digits.
    return "65535";
}

// The width an edit needs to show `text` whole: the text, the edit's frame and the margins Qt
// keeps between frame and text (2 pixels each side).
int TextWidthInEdit(const QLineEdit* edit, const QString& text) {
    // The style's frame width for this edit. It is counted on both sides below, together with the
    // 2-pixel gap Qt keeps inside the frame.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // Text margins and contents margins are added together, so either kind of margin set on the
    // edit widens the need.
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // For example, a text advance of 35 with a 1-pixel frame and no margins gives 35 + 2 × (1 + 2)
    // = 41 pixels.
    return edit->fontMetrics().horizontalAdvance(text) + 2 * (frame + 2) + margins.left() +
           margins.right();
}

// Collects object names for failure messages only.
QStringList Names(const std::vector<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets)
        names << w->objectName();
    return names;
}

} // namespace

// QtTest runs each private slot as one test. A slot ending in _data supplies rows, and its partner
// slot runs once per row.
class TestForm : public QObject {
    Q_OBJECT

  private slots:
    // Checks captions, parentage, visibility and row order of every indicator against the unit's
    // tables.
    void indicatorsFollowTheUnitTables();
    void indicatorsAsLaidOut();
    void shapePaintsItsColours();
    void initialStates();
    void parameterCaptionsAndBuddies();
    void pagesAndTabOrder();
    // Rows give a start position, an input kind, how many times to apply it and the position
    // expected afterwards.
    void upDownStopsAtItsEnds_data();
    void upDownStopsAtItsEnds();
    void upDownFollowsValidEditTextOnly_data();
    void upDownFollowsValidEditTextOnly();
    void upDownWritesItsPosition();
    // Checks the designed size at the current logical DPI and how the size reacts to font changes.
    void fixedSizeAtLogicalDpi();
    void fieldsStandInOneColumn();
    // Rows are fonts. The check runs on all three pages for each font.
    void nothingIsClipped_data();
    void nothingIsClipped();
    void buttonFollowsItsAction();
    void buttonPicturesGreyWhenDisabled();
};

void TestForm::indicatorsFollowTheUnitTables() {
    Form form;
    // The window must be shown so the layout gives the indicators real geometry before positions
    // are compared.
    form.showPage(0);
    int rowCount = 0;
    for (const IndicatorGroup& group : IndicatorGroups()) {
        auto* box = form.get<QGroupBox>(group.groupBox);
        QVERIFY2(box, group.groupBox);
        // Starting below zero lets the first row sit at any top of zero or more.
        int lastRowY = -1;
        for (const IndicatorRow& row : group.rows) {
            ++rowCount;
            auto* shape = form.get<TShape>(row.shapeName);
            auto* label = form.get<QLabel>(row.labelName);
            QVERIFY2(shape && label, row.labelName);
            QCOMPARE(label->text(), QString::fromUtf8(row.caption));
            QVERIFY2(box->isAncestorOf(shape) && box->isAncestorOf(label), row.labelName);
            // isVisibleTo(box) reflects the row's own hidden state, whether or not the box's page
            // is the one shown.
            QCOMPARE(shape->isVisibleTo(box), !row.hidden);
            QCOMPARE(label->isVisibleTo(box), !row.hidden);
            if (row.hidden)
                continue;
            // Each row: the circle, and its caption to the right on the same line; rows in the
            // order of the table, top to bottom.
            form.showPage(form.ui.PageControl->indexOf(
                qobject_cast<QWidget*>(box->parentWidget()->parentWidget())));
            const QRect s = RectIn(shape, box);
            const QRect l = RectIn(label, box);
            // QRect::right() is the last pixel column, so the label may start on the shape's last
            // column but never further left.
            QVERIFY2(l.left() >= s.right(), row.labelName);
            // Shape and label centres may differ by at most 2 pixels vertically, so both count as
            // one line.
            QVERIFY2(qAbs(l.center().y() - s.center().y()) <= 2, row.labelName);
            // Each row's shape must start strictly below the previous shape's bottom, which
            // enforces table order from top to bottom.
            QVERIFY2(s.top() > lastRowY, row.labelName);
            lastRowY = s.bottom();
        }
    }
    // No indicator beyond those of the tables.
    QCOMPARE(form.widget.findChildren<TShape*>().size(), rowCount);
}

void TestForm::indicatorsAsLaidOut() {
    Form form;
    // Shape1's palette supplies the reference colours for all shapes. This relies on the form's
    // shapes sharing one palette.
    const QPalette& palette = form.ui.Shape1->palette();
    for (std::size_t t = 0; t < std::size(zdevice::StatusBitTables); ++t) {
        const zdevice::BitTable& table = zdevice::StatusBitTables[t];
        for (std::size_t i = 0; i < table.size; ++i) {
            const zdevice::BitIndication& e = table[i];
            // StatusBitNames[t] runs in step with StatusBitTables[t], row for row.
            auto* shape = form.get<TShape>(zapp::StatusBitNames[t][i].shape);
            auto* label = form.get<QLabel>(zapp::StatusBitNames[t][i].label);
            // Lubrication never exists and the hardware interlock only on old firmware: the
            // window starts with both looking unavailable, everything else available.
            const bool available = e.availability != zdevice::Availability::Never &&
                                   e.availability != zdevice::Availability::HardwareInterlock;
            // Unavailable rows show a greyed caption.
            QCOMPARE(label->isEnabled(), available);
            // Only the outline marks availability: text colour when available, shadow colour when
            // not.
            QCOMPARE(shape->penColor(),
                     available ? zapp::ColorBtnText(palette) : zapp::ColorBtnShadow(palette));
            // At start every indicator is unlit, whatever its availability, so every brush is the
            // shadow colour.
            QCOMPARE(shape->brushColor(), zapp::ColorBtnShadow(palette));
        }
    }
    // Valve-state indicators have no availability rule, and all of them start with the
    // text-coloured outline.
    for (const auto& names : zapp::ValveState1Names)
        QCOMPARE(form.get<TShape>(names.shape)->penColor(), zapp::ColorBtnText(palette));
    // The shadow must be told apart from the face, or unavailable rows would look unlit.
    QVERIFY(zapp::ColorBtnShadow(palette) != zapp::ColorBtnFace(palette));
    // Lime must be pure green, as the lit colour, so it is compared exactly.
    QCOMPARE(zapp::ColorLime(), QColor(0, 255, 0));
}

void TestForm::shapePaintsItsColours() {
    TShape shape;
    // Within a 40 × 40 widget, pixel (20, 20) is the centre and (20, 0) is the middle of the top
    // edge.
    shape.resize(40, 40);
    const struct {
        QColor brush, pen;
    } cases[] = {{Qt::green, Qt::black}, {Qt::gray, Qt::darkGray}};
    for (const auto& c : cases) {
        shape.setBrushColor(c.brush);
        shape.setPenColor(c.pen);
        const QImage image = shape.grab().toImage();
        // The centre lies inside the circle, so it must be exactly the brush colour.
        QCOMPARE(image.pixelColor(20, 20), c.brush);
        // The outline runs along the circle's edge; the corners stay untouched.
        const QColor edge = image.pixelColor(20, 0);
        // Antialiasing blends pen and background, so each channel may differ from the pen by up to
        // 39. Only red and green are compared.
        QVERIFY2(qAbs(edge.red() - c.pen.red()) < 40 && qAbs(edge.green() - c.pen.green()) < 40,
                 qPrintable(edge.name()));
        // Pixel (1, 1) lies outside the circle and must show neither colour.
        QVERIFY(image.pixelColor(1, 1) != c.brush && image.pixelColor(1, 1) != c.pen);
    }
}

void TestForm::initialStates() {
    Form form;
    // The exact set of named widgets disabled at start. The comparison is for equality, so an
    // extra disabled control fails just as a missing one does.
    const std::set<QString> disabled = {"EditOpenKVZ",
                                        "EditCloseKVO",
                                        "EditOpen",
                                        "EditClose",
                                        "EditOpenEnd",
                                        "EditCloseEnd",
                                        "EditStop",
                                        "EditDebounce",
                                        "ComboBoxIndMedUdef",
                                        "Label101",
                                        "EditCmdCount",
                                        "EditSetpointChCount",
                                        "EditDIPMbAddr",
                                        "EditDIPSolenoidPwr",
                                        "EditDIPKvoKvzInversion",
                                        "Label69",
                                        "Label70",
                                        "Label72",
                                        "ButtonBitOil",
                                        "Label62",
                                        "Label65",
                                        "Label68",
                                        "Label71",
                                        "Label59"};
    // The five edits that only display values read from the unit. Every other edit must be
    // writable.
    const std::set<QString> readOnly = {"EditCmdCount", "EditSetpointChCount", "EditDIPMbAddr",
                                        "EditDIPSolenoidPwr", "EditDIPKvoKvzInversion"};
    std::set<QString> foundDisabled;
    for (const QWidget* w : form.widget.findChildren<QWidget*>()) {
        // Unnamed widgets are skipped, so only named controls are compared.
        if (!w->objectName().isEmpty() && !w->isEnabled())
            foundDisabled.insert(w->objectName());
    }
    QCOMPARE(foundDisabled, disabled);
    for (const QLineEdit* edit : form.widget.findChildren<QLineEdit*>()) {
        // count() is 1 only for names in the read-only set.
        QCOMPARE(edit->isReadOnly(), readOnly.count(edit->objectName()) == 1);
        // Every edit starts empty except the address edit, which shows the spinner's starting
        // position of 1.
        QCOMPARE(edit->text(), edit == form.ui.EditMbAddr ? QString("1") : QString());
    }
    // Both lists accept only their items.
    QVERIFY(!form.ui.ComboBoxCom->isEditable());
    QVERIFY(!form.ui.ComboBoxIndMedUdef->isEditable());
    // The list holds exactly the two texts of the unit's table, in table order.
    QCOMPARE(form.ui.ComboBoxIndMedUdef->count(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(form.ui.ComboBoxIndMedUdef->itemText(i),
                 QString::fromUtf8(zdevice::IntermediateListTexts[i]));
    // The spinner covers addresses 1 to 32, does not wrap past either end, and drives the address
    // edit.
    QCOMPARE(form.ui.UpDown1->position(), 1);
    QCOMPARE(form.ui.UpDown1->minimum(), 1);
    QCOMPARE(form.ui.UpDown1->maximum(), 32);
    QVERIFY(!form.ui.UpDown1->wrap());
    QCOMPARE(form.ui.UpDown1->associate(), form.ui.EditMbAddr);
}

void TestForm::parameterCaptionsAndBuddies() {
    Form form;
    // The captions of the parameters are repeated by the invalid-value message, so they must be
    // those of the unit's table.
    for (int i = 0; i < zdevice::SetpointSlotCount; ++i) {
        const zapp::SetpointControlNames& names = zapp::SetpointNames[i];
        // Slots with no caption label have no captioned field to check.
        if (!names.label)
            continue;
        auto* label = form.get<QLabel>(names.label);
        QVERIFY2(label, names.label);
        QCOMPARE(label->text(), QString::fromUtf8(zdevice::SetpointSlots[i].caption));
        // The label's buddy is the field its accelerator focuses.
        QCOMPARE(label->buddy(), form.get<QWidget>(names.edit));
    }
    // The intermediate list's caption comes from the slot that IntermediateSetpointSlot selects.
    QCOMPARE(form.get<QLabel>(zapp::IntermediateLabelName)->text(),
             QString::fromUtf8(zdevice::SetpointSlots[zdevice::IntermediateSetpointSlot].caption));

    // Every field is named by its caption: the accelerators focus it, and assistive technology
    // reads the caption as the field's name.
    const std::pair<QLabel*, QWidget*> captioned[] = {
        {form.ui.Label1, form.ui.ComboBoxCom},
        {form.ui.Label2, form.ui.EditMbAddr},
        {form.ui.Label3, form.ui.EditOpenKVZ},
        {form.ui.Label10, form.ui.EditDebounce},
        {form.ui.Label101, form.ui.ComboBoxIndMedUdef},
        {form.ui.Label90, form.ui.EditSetpointChCount},
        {form.ui.Label91, form.ui.EditCmdCount},
        {form.ui.Label60, form.ui.EditDIPMbAddr},
        {form.ui.Label61, form.ui.EditDIPSolenoidPwr},
        {form.ui.Label89, form.ui.EditDIPKvoKvzInversion}};
    for (const auto& [label, field] : captioned) {
        QCOMPARE(label->buddy(), field);
        // The accessibility interface for the field. It must exist for the label relation below to
        // be read.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        bool labelled = false;
        // Each relation pairs an interface with a relation kind. The field counts as labelled if
        // any Label relation leads to this label's object.
        for (const auto& relation : accessible->relations(QAccessible::Label))
            labelled = labelled || relation.first->object() == label;
        QVERIFY2(labelled, qPrintable(field->objectName()));
        // An edit is read out by its caption (a list by its current item, as Qt does it).
        if (qobject_cast<QLineEdit*>(field))
            QCOMPARE(accessible->text(QAccessible::Name), QString(label->text()).remove('&'));
    }
}

void TestForm::pagesAndTabOrder() {
    Form form;
    const struct {
        const char* sheet;
        const char* title;
        std::vector<const char*> groups;
    } pages[] = {
        {"TabSheet2", "Контроль", {"GroupBox4", "GroupBox6", "GroupBox7", "GroupBox8"}},
        {"TabSheet3", "Управление", {"GroupBox5", "GroupBox10", "GroupBox9", "GroupBox12"}},
        {"TabSheet1", "Параметры", {"GroupBox2", "GroupBox11", "GroupBox3"}}};
    // Exactly three pages, with the first shown at start.
    QCOMPARE(form.ui.PageControl->count(), 3);
    QCOMPARE(form.ui.PageControl->currentIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        QWidget* sheet = form.ui.PageControl->widget(i);
        // Pages must be in this order, and each sheet must carry its listed title and group boxes.
        QCOMPARE(sheet->objectName(), QString(pages[i].sheet));
        QCOMPARE(form.ui.PageControl->tabText(i), QString::fromUtf8(pages[i].title));
        // Each group box must sit somewhere inside its page, not necessarily as a direct child.
        for (const char* group : pages[i].groups)
            QVERIFY2(sheet->isAncestorOf(form.get<QGroupBox>(group)), group);
    }

    // Focus moves through the controls in this order, whichever page is shown.
    const QStringList order = {"ComboBoxCom",
                               "EditMbAddr",
                               "UpDown1",
                               "ButtonConnect",
                               "ButtonDisconnect",
                               "ButtonSearch",
                               "PageControl",
                               "ButtonBitOpen",
                               "ButtonBitClose",
                               "ButtonBitOil",
                               "ButtonBitStop",
                               "ButtonBitCln",
                               "EditCmdCount",
                               "EditOpenKVZ",
                               "EditCloseKVO",
                               "EditOpen",
                               "EditClose",
                               "EditOpenEnd",
                               "EditCloseEnd",
                               "EditStop",
                               "EditDebounce",
                               "ComboBoxIndMedUdef",
                               "Button2",
                               "Button1",
                               "EditSetpointChCount",
                               "EditDIPMbAddr",
                               "EditDIPSolenoidPwr",
                               "EditDIPKvoKvzInversion",
                               "Button4",
                               "Button3"};
    // Walks the whole focus ring from the port list until it comes back. Widgets missing from the
    // list, such as labels and Qt's internal parts, are filtered out, so only the relative order
    // of the listed controls is compared.
    QStringList chain;
    QWidget* w = form.ui.ComboBoxCom;
    do {
        if (order.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form.ui.ComboBoxCom);
    QCOMPARE(chain, order);
    // nextInFocusChain also passes widgets that Tab skips, so each listed control must accept Tab
    // focus as well.
    for (const QString& name : order)
        QVERIFY2(form.get<QWidget>(qPrintable(name))->focusPolicy() & Qt::TabFocus,
                 qPrintable(name));
}

void TestForm::upDownStopsAtItsEnds_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("expected");
    // At 32 an up click leaves 32 in place, because the spinner does not wrap.
    QTest::newRow("up arrow at the top") << 32 << "up-button" << 1 << 32;
    QTest::newRow("down arrow at the bottom") << 1 << "down-button" << 1 << 1;
    // Starting at 30, five up clicks stop at 32, not 35.
    QTest::newRow("up arrow to the top") << 30 << "up-button" << 5 << 32;
    QTest::newRow("down arrow to the bottom") << 3 << "down-button" << 5 << 1;
    QTest::newRow("up key on the spinner") << 32 << "key-up" << 1 << 32;
    // From 2, three down keys reach 1 and then stay there.
    QTest::newRow("down key on the spinner") << 2 << "key-down" << 3 << 1;
    QTest::newRow("up key in the edit") << 31 << "edit-key-up" << 2 << 32;
    QTest::newRow("down key in the edit") << 1 << "edit-key-down" << 1 << 1;
    // Each wheel notch moves one step, so 31 with three notches stops at 32.
    QTest::newRow("wheel up") << 31 << "wheel-up" << 3 << 32;
    QTest::newRow("wheel down") << 1 << "wheel-down" << 1 << 1;
    // From 10, three up clicks give 13, which shows each step is 1 away from the ends.
    QTest::newRow("steps in between") << 10 << "up-button" << 3 << 13;
}

void TestForm::upDownStopsAtItsEnds() {
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(int, repeat);
    QFETCH(int, expected);
    Form form;
    form.showPage(0);
    TUpDown* spinner = form.ui.UpDown1;
    spinner->setPosition(start);
    QToolButton* upArrow = nullptr;
    QToolButton* downArrow = nullptr;
    // The arrow buttons are told apart by arrow type. Any button that is not the up arrow is taken
    // as the down arrow.
    for (QToolButton* b : spinner->findChildren<QToolButton*>())
        (b->arrowType() == Qt::UpArrow ? upArrow : downArrow) = b;
    QVERIFY(upArrow && downArrow);
    for (int i = 0; i < repeat; ++i) {
        if (input == "up-button") {
            QTest::mouseClick(upArrow, Qt::LeftButton);
        } else if (input == "down-button") {
            QTest::mouseClick(downArrow, Qt::LeftButton);
        } else if (input == "key-up" || input == "key-down") {
            QTest::keyClick(spinner, input == "key-up" ? Qt::Key_Up : Qt::Key_Down);
        } else if (input == "edit-key-up" || input == "edit-key-down") {
            // The arrow keys typed in the edit step the spinner too.
            QTest::keyClick(form.ui.EditMbAddr, input == "edit-key-up" ? Qt::Key_Up : Qt::Key_Down);
        } else {
            const QPoint centre = spinner->rect().center();
            // An angle delta of 120 is one standard wheel notch. Its sign picks the direction.
            QWheelEvent wheel(centre, spinner->mapToGlobal(centre), QPoint(),
                              QPoint(0, input == "wheel-up" ? 120 : -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(spinner, &wheel);
        }
    }
    QCOMPARE(spinner->position(), expected);
    // The edit always mirrors the spinner after it steps.
    QCOMPARE(form.ui.EditMbAddr->text(), QString::number(expected));
}

void TestForm::upDownFollowsValidEditTextOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // The position before typing is 5.
    QTest::newRow("in range") << "7" << 7;
    QTest::newRow("top of the range") << "32" << 32;
    QTest::newRow("bottom of the range") << "1" << 1;
    // A $ prefix marks hexadecimal, so $1F is read as 31.
    QTest::newRow("hexadecimal") << "$1F" << 31;
    QTest::newRow("leading blanks") << "  12" << 12;
    // Each rejected text leaves the position at 5.
    QTest::newRow("above the range") << "33" << 5;
    QTest::newRow("zero") << "0" << 5;
    QTest::newRow("negative") << "-1" << 5;
    // Leading blanks are accepted but a trailing blank is not.
    QTest::newRow("trailing blank") << "12 " << 5;
    QTest::newRow("letters") << "abc" << 5;
    QTest::newRow("empty") << "" << 5;
    // This is 2^32 + 1, so a 32-bit wrap would turn it into the valid address 1. The position must
    // still stay at 5.
    QTest::newRow("beyond 32 bits") << "4294967297" << 5;
}

void TestForm::upDownFollowsValidEditTextOnly() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    Form form;
    form.ui.UpDown1->setPosition(5);
    // The spy starts after the position is set to 5, so it records only moves caused by the text.
    QSignalSpy moved(form.ui.UpDown1, &TUpDown::positionChanged);
    // Set at once, as a paste does: typing a digit at a time passes through other numbers.
    form.ui.EditMbAddr->setText(text);
    QCOMPARE(form.ui.UpDown1->position(), expected);
    // What was typed stays as typed; the spinner writes only when it is used itself.
    QCOMPARE(form.ui.EditMbAddr->text(), text);
    // The spy stays empty exactly when the position stays at 5. No accepted row types 5 itself, so
    // this holds for every row.
    QCOMPARE(moved.isEmpty(), expected == 5);
    // Stepping continues from the last valid position and puts a valid number back.
    QTest::keyClick(form.ui.UpDown1, Qt::Key_Down);
    // One step down from the last valid position, clamped at 1: "7" gives 6, "1" stays 1, and a
    // rejected text gives 4.
    QCOMPARE(form.ui.EditMbAddr->text(), QString::number(std::max(expected - 1, 1)));
}

void TestForm::upDownWritesItsPosition() {
    Form form;
    QSignalSpy edited(form.ui.EditMbAddr, &QLineEdit::textChanged);
    // Stored addresses out of range show as the nearest end.
    const std::pair<int, int> cases[] = {{100, 32}, {-3, 1}, {17, 17}, {0, 1}};
    for (const auto& [set, shown] : cases) {
        form.ui.UpDown1->setPosition(set);
        QCOMPARE(form.ui.UpDown1->position(), shown);
        QCOMPARE(form.ui.EditMbAddr->text(), QString::number(shown));
    }
    // The edit's change handler hears every write, as if the operator had typed.
    QCOMPARE(edited.size(), 4);
    // The spinner is usable only together with its edit.
    form.ui.EditMbAddr->setEnabled(false);
    QVERIFY(!form.ui.UpDown1->isEnabled());
    form.ui.EditMbAddr->setEnabled(true);
    QVERIFY(form.ui.UpDown1->isEnabled());
}

void TestForm::fixedSizeAtLogicalDpi() {
    Form form;
    form.showPage(0);
    // The window is designed at 120 DPI. At 96 DPI the scale is 0.8, so 671 × 918 becomes 536.8 ×
    // 734.4, which rounds to 537 × 734.
    const double scale = form.widget.logicalDpiY() / 120.0;
    const QSize designed(qRound(671 * scale), qRound(918 * scale));
    // Size, minimum and maximum all equal the design, so the window cannot be resized.
    QCOMPARE(form.widget.size(), designed);
    QCOMPARE(form.widget.minimumSize(), designed);
    QCOMPARE(form.widget.maximumSize(), designed);
    if (form.widget.logicalDpiY() == 96)
        QCOMPARE(designed, QSize(537, 734));
    // Only close and title are offered: no minimise or maximise button.
    const Qt::WindowFlags flags = form.widget.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.widget.windowTitle(), QString::fromUtf8("Настройка блоков ZRT-1"));
    // A smaller font keeps the designed size; a font that needs more room makes the window as
    // large as its content needs, still fixed; the usual font brings the designed size back.
    const QFont usual = form.widget.font();
    // The point sizes tried are 2 smaller, 4 larger and then the usual size, so the last case
    // checks that the design size returns.
    const struct {
        double points;
        bool larger;
    } fonts[] = {{usual.pointSizeF() - 2, false},
                 {usual.pointSizeF() + 4, true},
                 {usual.pointSizeF(), false}};
    for (const auto& f : fonts) {
        QFont font = usual;
        font.setPointSizeF(f.points);
        form.widget.setFont(font);
        QCoreApplication::processEvents();
        // The layout's minimum after the new font has taken effect.
        const QSize needed = form.widget.layout()->totalMinimumSize();
        // expandedTo keeps the larger value of each dimension, so only the dimensions the content
        // needs grow.
        QCOMPARE(form.widget.size(), f.larger ? designed.expandedTo(needed) : designed);
        // The larger font must actually grow the window, or this case would not test growth at
        // all.
        QVERIFY(form.widget.size() != designed || !f.larger);
        // The window stays fixed at whatever size it now has.
        QCOMPARE(form.widget.minimumSize(), form.widget.size());
        QCOMPARE(form.widget.maximumSize(), form.widget.size());
    }
    // Centred on its screen when first shown.
    const QRect area = form.widget.screen()->availableGeometry();
    // frameGeometry includes the window frame. Its centre must lie within 1 pixel of the screen's
    // available area centre.
    QVERIFY(qAbs(form.widget.frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(form.widget.frameGeometry().center().y() - area.center().y()) <= 1);
}

void TestForm::fieldsStandInOneColumn() {
    Form form;
    const std::vector<QWidget*> fields = {
        form.ui.EditCmdCount,        form.ui.EditOpenKVZ,
        form.ui.EditCloseKVO,        form.ui.EditOpen,
        form.ui.EditClose,           form.ui.EditOpenEnd,
        form.ui.EditCloseEnd,        form.ui.EditStop,
        form.ui.EditDebounce,        form.ui.ComboBoxIndMedUdef,
        form.ui.EditSetpointChCount, form.ui.EditDIPMbAddr,
        form.ui.EditDIPSolenoidPwr,  form.ui.EditDIPKvoKvzInversion};
    std::set<int> lefts, widths;
    // Pages 1 and 2 hold the fields. Each field is measured only while its own page is shown.
    for (int page : {1, 2}) {
        form.showPage(page);
        for (QWidget* field : fields) {
            if (!form.ui.PageControl->widget(page)->isAncestorOf(field))
                continue;
            // Each field must sit directly in a group box, since its column position is measured
            // within that box.
            auto* box = qobject_cast<QGroupBox*>(field->parentWidget());
            QVERIFY2(box, qPrintable(field->objectName()));
            lefts.insert(RectIn(field, box).left());
            widths.insert(field->width());
        }
    }
    // One left edge and one width across both pages means every field lines up in a single column.
    QVERIFY2(lefts.size() == 1 && widths.size() == 1, qPrintable(Names(fields).join(' ')));
    // The two parameter buttons end where the column ends.
    form.showPage(2);
    // Button1's right edge must match the right edge of the first parameter field.
    QCOMPARE(RectIn(form.ui.Button1, form.ui.GroupBox2).right(),
             RectIn(form.ui.EditOpenKVZ, form.ui.GroupBox2).right());
}

void TestForm::nothingIsClipped_data() {
    QTest::addColumn<QFont>("font");
    // The tool-tip font is always tested. The named families are tested only where installed.
    QTest::newRow("tool-tip font") << QToolTip::font();
    // The usual desktop fonts of Linux, at the sizes desktops ship with and a larger one.
    for (const char* family : {"DejaVu Sans", "Nimbus Sans"}) {
        // Two families at three sizes give six rows.
        for (int points : {9, 11, 13})
            QTest::addRow("%s %d pt", family, points) << QFont(family, points);
    }
}

void TestForm::nothingIsClipped() {
    QFETCH(QFont, font);
    // QFontInfo reports the family actually matched. If it does not start with the requested name,
    // the font was substituted, so the row is skipped. The tool-tip row is never skipped.
    if (!QFontInfo(font).family().startsWith(font.family()) && font != QToolTip::font())
        QSKIP("font not installed");
    Form form;
    form.widget.setFont(font);
    const double scale = form.widget.logicalDpiY() / 120.0;
    const QSize designed(qRound(671 * scale), qRound(918 * scale));
    for (int page = 0; page < 3; ++page) {
        form.showPage(page);
        // Fixed in size, and never smaller than designed.
        QCOMPARE(form.widget.minimumSize(), form.widget.maximumSize());
        // Fonts may only grow the window, never shrink it below the design.
        QVERIFY(form.widget.width() >= designed.width() &&
                form.widget.height() >= designed.height());
        // The whole layout's minimum must fit the window's current size.
        const QSize least = form.widget.layout()->totalMinimumSize();
        QVERIFY2(
            least.width() <= form.widget.width() && least.height() <= form.widget.height(),
            qPrintable(QString("the window needs %1 x %2").arg(least.width()).arg(least.height())));
        for (QWidget* w : form.widget.findChildren<QWidget*>()) {
            // Qt's own parts of a control are checked as part of the control.
            if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            const QString what = w->objectName() + " on page " + QString::number(page);
            // Every visible control lies wholly inside what its ancestors leave visible.
            const QRect area = RectIn(w, &form.widget);
            // The visible part must equal the widget's whole rectangle, or a container cuts it
            // off.
            QVERIFY2(VisibleRect(w, &form.widget) == area,
                     qPrintable(what + " is cut off by a container"));
            QSize needed = w->sizeHint();
            // A word-wrapped label can fit any width, so only the height it needs at its current
            // width is checked.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
                needed = QSize(0, label->heightForWidth(label->width()));
            else if (qobject_cast<QGroupBox*>(w) || qobject_cast<QTabWidget*>(w))
                needed = w->minimumSizeHint();
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                needed = QSize(TextWidthInEdit(edit, WidestText(edit->objectName())),
                               w->sizeHint().height());
            else if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) &&
                     !qobject_cast<QComboBox*>(w))
                continue;
            QVERIFY2(needed.width() <= w->width() && needed.height() <= w->height(),
                     qPrintable(QString("%1 needs %2 x %3, has %4 x %5")
                                    .arg(what)
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(w->width())
                                    .arg(w->height())));
        }
        // Every page's tab shows its whole title, with no scroll arrows.
        const QTabBar* tabs = form.ui.PageControl->tabBar();
        // A tab bar wider than its hint fits every title without scroll arrows.
        QVERIFY(tabs->sizeHint().width() <= tabs->width());
        // Each tab's rectangle must lie wholly within the bar.
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
    }
}

void TestForm::buttonFollowsItsAction() {
    Form form;
    form.showPage(1);
    QPushButton* button = form.ui.ButtonBitOpen;
    QAction* action = form.ui.ActionCmdOpen;
    // Binds the button to the action. The checks below show that its enabled state then follows
    // the action.
    zapp::BindButtonToAction(button, action);
    QSignalSpy triggered(action, &QAction::triggered);
    const QString caption = button->text();

    action->setEnabled(false);
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // A click on the disabled button must not trigger the action.
    QCOMPARE(triggered.size(), 0);

    action->setEnabled(true);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Once enabled, a single click triggers the action exactly once.
    QCOMPARE(triggered.size(), 1);
    // The button keeps its own caption, not the action's.
    QCOMPARE(button->text(), caption);
    // The action's text differs from the button's caption, so the check above really shows the
    // caption was kept.
    QVERIFY(action->text() != caption);

    // Bound while the action is off, the button starts off.
    action->setEnabled(false);
    QPushButton other;
    zapp::BindButtonToAction(&other, action);
    // The button takes the action's state at the moment of binding, not only on later changes.
    QVERIFY(!other.isEnabled());
}

void TestForm::buttonPicturesGreyWhenDisabled() {
    Form form;
    const struct {
        QToolButton* button;
        // Only the first non-zero channel of this colour matters. It selects the channel that is
        // compared.
        QRgb badge; // the dominant colour of the picture's badge or lens
    } buttons[] = {{form.ui.ButtonConnect, qRgb(0, 255, 0)},
                   {form.ui.ButtonDisconnect, qRgb(255, 0, 0)},
                   {form.ui.ButtonSearch, qRgb(0, 0, 255)}};
    for (const auto& b : buttons) {
        const QIcon icon = b.button->icon();
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        const QImage grey = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        int tinted = 0, coloured = 0, opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor n = normal.pixelColor(x, y);
                const QColor g = grey.pixelColor(x, y);
                // For the green badge, red is 0, so green is compared. For the blue badge both red
                // and green are 0, so blue is compared.
                const int dominant = qRed(b.badge)     ? n.red()
                                     : qGreen(b.badge) ? n.green()
                                                       : n.blue();
                // A fully opaque pixel counts as tinted when its dominant channel exceeds its
                // weakest channel by more than 80. For example, (30, 200, 40) on a green badge
                // gives 170.
                if (n.alpha() == 255 && dominant - std::min({n.red(), n.green(), n.blue()}) > 80)
                    ++tinted;
                // In the disabled picture, any visible pixel whose channels differ is still
                // coloured.
                if (g.alpha() > 0 && (g.red() != g.green() || g.green() != g.blue()))
                    ++coloured;
                // Counts pixels of the normal picture that are not fully transparent.
                opaque += n.alpha() > 0;
            }
        }
        // At least 8 tinted pixels show that the badge's colour is present in the normal picture.
        QVERIFY2(tinted >= 8, qPrintable(b.button->objectName()));
        QCOMPARE(coloured, 0);
        // Between 41 and 255 non-transparent pixels: the picture is neither nearly empty nor a
        // full square.
        QVERIFY(opaque > 40 && opaque < 256);
    }
}

// QTEST_MAIN supplies main, creates the application object that widgets need, and runs every test
// slot in order.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
