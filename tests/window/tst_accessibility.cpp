// The window as an assistive technology meets it, through the same accessible interfaces that
// the platform bridge (AT-SPI on Linux) hands to a screen reader or a test tool: pressing every
// button, reading every indicator, and the port list with nothing chosen.
#include <QAccessible>
#include <QtTest>

#include "app/apptexts.h"
#include "app/tshape.h"
#include "tests/window/windowfixture.h"

namespace {

// Requests that write the command word ("01 10 00 00 ...") in the simulator's log.
int CommandWrites(const WindowRig& rig) {
    int n = 0;
    for (const auto& frame : rig.requests(0, 0))
        if (frame.rfind("01 10 00 00", 0) == 0)
            ++n;
    return n;
}

QAccessibleActionInterface* Actions(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->actionInterface() : nullptr;
}

} // namespace

class TstAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void pressReturnsBeforeTheActionRuns_data();
    void pressReturnsBeforeTheActionRuns();
    void indicatorsTellTheirCaptionAndState_data();
    void indicatorsTellTheirCaptionAndState();
    void everyIndicatorIsNamedByItsCaption();
    void portListWithoutPortIsEmpty();
};

void TstAccessibility::pressReturnsBeforeTheActionRuns_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clicks");   // clicks that follow the press
    QTest::addColumn<int>("boxes");    // message boxes that follow it
    QTest::addColumn<int>("commands"); // command-word writes that follow it
    // Idle: the address field holds "0", no unit on the line.
    QTest::newRow("connect, bad address") << false << 0 << "ButtonConnect" << 1 << 1 << 0;
    QTest::newRow("search, no port") << false << 0 << "ButtonSearch" << 1 << 1 << 0;
    QTest::newRow("about") << false << 0 << "Button4" << 1 << 1 << 0;
    QTest::newRow("exit") << false << 0 << "Button3" << 1 << 0 << 0;
    QTest::newRow("disconnect (disabled)") << false << 0 << "ButtonDisconnect" << 0 << 0 << 0;
    // Connected to a unit.
    QTest::newRow("disconnect") << true << 0 << "ButtonDisconnect" << 1 << 0 << 0;
    QTest::newRow("open") << true << 1 << "ButtonBitOpen" << 1 << 0 << 1;
    QTest::newRow("close") << true << 1 << "ButtonBitClose" << 1 << 0 << 1;
    QTest::newRow("stop") << true << 1 << "ButtonBitStop" << 1 << 0 << 1;
    QTest::newRow("reset") << true << 1 << "ButtonBitCln" << 1 << 0 << 1;
    QTest::newRow("lubricate (never enabled)") << true << 1 << "ButtonBitOil" << 0 << 0 << 0;
    QTest::newRow("read") << true << 2 << "Button2" << 1 << 0 << 0;
    QTest::newRow("write, bad value") << true << 2 << "Button1" << 1 << 1 << 0;
    QTest::newRow("connect (disabled)") << true << 0 << "ButtonConnect" << 0 << 0 << 0;
}

// A press through the accessible interface returns at once; the button's action runs after it,
// once, whether or not it opens a message box.
void TstAccessibility::pressReturnsBeforeTheActionRuns() {
    QFETCH(bool, connected);
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(int, clicks);
    QFETCH(int, boxes);
    QFETCH(int, commands);
    WindowRig rig;
    if (connected)
        QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (connected) {
        rig.connect(1);
        QVERIFY(f.DataValid);
        // An edit holding a value out of range makes the write stop at a message.
        f.ui.PageControl->setCurrentIndex(2);
        QTest::keyClicks(f.ui.EditOpen, QStringLiteral("9999"));
    } else {
        f.ui.EditMbAddr->setText(QStringLiteral("0"));
    }
    f.ui.PageControl->setCurrentIndex(page);
    f.ActionList1Update();
    QCoreApplication::processEvents();

    auto* b = f.findChild<QAbstractButton*>(button);
    QVERIFY(b);
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    const int writesBefore = connected ? CommandWrites(rig) : 0;
    const auto shownBefore = rig.boxes.shown.size();
    QAccessibleActionInterface* actions = Actions(b);
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Nothing of the action has happened when the press returns.
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(rig.boxes.shown.size(), shownBefore);
    if (connected)
        QCOMPARE(CommandWrites(rig), writesBefore);

    if (clicks > 0)
        QVERIFY(QTest::qWaitFor([&] { return clicked.count() >= clicks; }, 3000));
    QTest::qWait(300); // room for a second run that must not come
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(int(rig.boxes.shown.size() - shownBefore), boxes);
    if (connected) {
        f.TimerMb.stop();
        QCOMPARE(CommandWrites(rig) - writesBefore, commands);
    }
    if (button == QLatin1String("Button3"))
        QVERIFY(!f.isVisible());
}

void TstAccessibility::indicatorsTellTheirCaptionAndState_data() {
    QTest::addColumn<QStringList>("sim"); // empty: no unit connected
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("state");
    const QStringList none;
    const QStringList v3 = {"--unit", "1:3", "--set", "1=65535"};
    const QStringList v1 = {"--unit", "1:1", "--set", "1=65535"};
    const QString lit = zapp::texts::IndicatorLit;
    const QString unlit = zapp::texts::IndicatorUnlit;
    const QString na = zapp::texts::IndicatorUnavailable;
    QTest::newRow("idle, available") << none << "Shape1"
                                     << "КВО включен" << unlit;
    QTest::newRow("idle, lubrication") << none << "Shape41"
                                       << "Соленоид смазки включен" << na;
    QTest::newRow("idle, interlock") << none << "Shape47"
                                     << "Выход аппаратной блокировки" << na;
    QTest::newRow("idle, valve list") << none << "Shape33"
                                      << "Закрыт" << unlit;
    QTest::newRow("v3, bit set") << v3 << "Shape1"
                                 << "КВО включен" << lit;
    QTest::newRow("v3, local mode") << v3 << "Shape80"
                                    << "Режим внешнего упр. МЕСТНЫЙ" << lit;
    QTest::newRow("v3, lubrication") << v3 << "Shape41"
                                     << "Соленоид смазки включен" << na;
    QTest::newRow("v3, interlock") << v3 << "Shape47"
                                   << "Выход аппаратной блокировки" << na;
    QTest::newRow("v3, bit clear") << v3 << "Shape8"
                                   << "Не выполнено открытие" << unlit;
    QTest::newRow("v3, valve closed") << v3 << "Shape33"
                                      << "Закрыт" << lit;
    QTest::newRow("v3, valve not open") << v3 << "Shape59"
                                        << "Открыт" << unlit;
    QTest::newRow("v1, interlock") << v1 << "Shape47"
                                   << "Выход аппаратной блокировки" << lit;
    QTest::newRow("v1, local mode") << v1 << "Shape80"
                                    << "Режим внешнего упр. МЕСТНЫЙ" << na;
}

// Each indicator is named by its caption and tells whether it is lit, unlit, or not available
// with the connected unit: as its description (spoken by screen readers) and as its states
// (checked when lit, disabled when not available).
void TstAccessibility::indicatorsTellTheirCaptionAndState() {
    QFETCH(QStringList, sim);
    QFETCH(QString, shape);
    QFETCH(QString, caption);
    QFETCH(QString, state);
    WindowRig rig;
    std::vector<std::string> args;
    for (const QString& a : sim)
        args.push_back(a.toStdString());
    if (!sim.isEmpty())
        QVERIFY(rig.startSim(args));
    TForm1& f = rig.makeForm();
    if (!sim.isEmpty())
        rig.connect(2);
    auto* s = f.findChild<TShape*>(shape);
    QVERIFY(s);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), caption);
    QCOMPARE(a->text(QAccessible::Description), state);
    QCOMPARE(a->text(QAccessible::Value), state);
    QCOMPARE(bool(a->state().checkable), true);
    QCOMPARE(bool(a->state().checked), state == zapp::texts::IndicatorLit);
    QCOMPARE(bool(a->state().disabled), state == zapp::texts::IndicatorUnavailable);
}

void TstAccessibility::everyIndicatorIsNamedByItsCaption() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    int n = 0;
    for (const auto* table : {&f.IoShapes, &f.AbnormalShapes, &f.BlockReasonShapes,
                              &f.LastCmdShapes, &f.ValveState1Shapes, &f.ValveState2Shapes}) {
        for (const TForm1::Indicator& ind : *table) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ind.shape);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), ind.label->text());
            bool labelled = false;
            for (const auto& relation : a->relations(QAccessible::Label))
                labelled = labelled || relation.first->object() == ind.label;
            QVERIFY2(labelled, qPrintable(ind.shape->objectName()));
            ++n;
        }
    }
    QCOMPARE(n, 16 + 14 + 14 + 13 + 18 + 8);
}

// The port list is announced by the port it holds (on Linux; by its caption on Windows); with
// none chosen it says nothing, and its caption still reaches the reader as the list's label.
void TstAccessibility::portListWithoutPortIsEmpty() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.ui.ComboBoxCom);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::ComboBox);
    // The name is the port on Linux; on Windows the screen readers take the name of a list for
    // its caption, so there it is the caption, as Qt has it.
#if defined(Q_OS_UNIX)
    const QString chosen = QStringLiteral("COM3");
    const QString none;
#else
    const QString chosen = QStringLiteral("СОМ-порт:");
    const QString none = chosen;
#endif
    f.ui.ComboBoxCom->setCurrentIndex(2);
    QCOMPARE(a->text(QAccessible::Name), chosen);
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("COM3"));
    f.ui.ComboBoxCom->setCurrentIndex(-1);
    QCOMPARE(a->text(QAccessible::Name), none);
    QCOMPARE(a->text(QAccessible::Value), QString());
    bool labelled = false;
    for (const auto& relation : a->relations(QAccessible::Label))
        labelled = labelled || relation.first->object() == f.ui.Label1;
    QVERIFY(labelled);
    // The list still opens and shows its ports to the reader.
    QCOMPARE(a->childCount(), 1);
    QVERIFY(a->child(0));
    QCOMPARE(a->child(0)->childCount() > 0, true);
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
