// The parameter page against a simulated unit: range checks while typing, the single write of
// all parameters, and what the page shows before and after it.
#include <QtTest>

#include "device/setpoints.h"
#include "tests/support/frames.h"
#include "tests/support/linkreasons.h"
#include "tests/window/windowfixture.h"

namespace {

// Each pair is passed to the simulator as "--set N=V", so the unit starts with fixed register
// values and the write frame built from the polled values can be compared byte for byte with a
// stored frame.
const std::vector<std::string> WorkedValues = {"--set", "13=0",  "--set", "14=0",  "--set", "15=10",
                                               "--set", "16=10", "--set", "17=2",  "--set", "18=2",
                                               "--set", "19=5",  "--set", "20=100"};

// The first list is taken by value, so the caller's vector is left as it was and the extended copy
// is returned.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A field counts as invalid only when its text colour is exactly pure red; any other colour,
// including the palette default, counts as valid.
bool isRed(QLineEdit* e) {
    return e->palette().color(QPalette::Text) == QColor(255, 0, 0);
}

// Types `text` into `edit` the way an operator does (the modified flag follows).
void type(QLineEdit* edit, const QString& text) {
    // Selecting everything first makes the typed text replace the old content. An empty text is
    // entered with Delete, because keyClicks with no characters would leave the selected text in
    // place.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class TstParameters : public QObject {
    Q_OBJECT

  private slots:
    void workedFramesOnTheWire_data();
    void workedFramesOnTheWire();
    void rangeWhileTyping_data();
    void rangeWhileTyping();
    void invalidValueBlocksTheWrite();
    void outOfRangeValueHeldByTheUnit();
    void listChangeAloneEnablesTheWrite();
    void readRestoresThePolledValues();
    void confirmedWriteRefillsOnNextPoll();
    void unconfirmedWriteKeepsTheTypedValues();
    void refusedWriteKeepsTheTypedValues();
    void hangUpDuringWriteEndsTheConnection();
    void dipWordAndDisconnect();
    void cleanupTestCase() { m_typing.reset(); }

  private:
    std::unique_ptr<WindowRig> m_typing; // one connected window serves every typing row
};

// Each row pairs a unit version with the write request the window must send and the answer the
// simulator must give.
void TstParameters::workedFramesOnTheWire_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("v3") << 3 << ztest::frames::WriteParams8Request
                        << ztest::frames::WriteParams8Answer;
    QTest::newRow("v4") << 4 << ztest::frames::WriteParams10Request
                        << ztest::frames::WriteParams10Answer;
}

void TstParameters::workedFramesOnTheWire() {
    QFETCH(int, version);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    WindowRig rig;
    QVERIFY(rig.startSim(with({"--unit", "1:" + std::to_string(version)}, WorkedValues)));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    f.ui.PageControl->setCurrentIndex(2);
    // Some parameter must be marked modified or the write action stays disabled. Version 4 gets
    // there through a list change, version 3 by setting the edit's modified flag directly.
    if (version >= 4) {
        f.ui.ComboBoxIndMedUdef->setCurrentIndex(1);
        f.ComboBoxIndMedUdefChange();
    } else {
        f.ui.EditOpenKVZ->setModified(true);
    }
    f.ActionList1Update();
    QVERIFY(f.ui.ActionWrSetpoints->isEnabled());
    f.ui.ActionWrSetpoints->trigger();
    // A write that passed validation shows no message box, and RefreshSetpoints is set with the
    // poll timer still running, so the next tick refills the page.
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(f.RefreshSetpoints);
    QVERIFY(f.TimerMb.isActive());
    // The third logged request is compared with the expected write, and the third logged answer
    // with the unit's reply.
    const auto rx = rig.requests(3);
    QCOMPARE(QString::fromStdString(rx.at(2)), request);
    const auto tx = ztest::SimProcess::WaitForFrames(rig.logFile, "tx", 3, 3000);
    QCOMPARE(QString::fromStdString(tx.at(2)), answer);
}

// Each row names an edit by its index in SetpointEdits. For example slot 0 accepts 0 and 3 to 255,
// so 1, 2, 256 and -1 fail. A leading $ is read as hex, so "$1F" is 31 and slot 2 accepts it.
// Letters, empty text and a trailing space all fail.
void TstParameters::rangeWhileTyping_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    struct Row {
        int slot;
        const char* text;
        bool valid;
    };
    const Row rows[] = {
        {0, "0", true},     {0, "3", true},    {0, "255", true},  {0, "1", false},
        {0, "2", false},    {0, "256", false}, {0, "-1", false},  {1, "0", true},
        {1, "2", false},    {2, "0", false},   {2, "3", true},    {3, "0", false},
        {6, "0", false},    {6, "255", true},  {4, "0", true},    {5, "0", true},
        {5, "256", false},  {7, "50", true},   {7, "1000", true}, {7, "49", false},
        {7, "1001", false}, {2, "$1F", true},  {2, "abc", false}, {2, "", false},
        {2, "10 ", false},
    };
    for (const Row& r : rows)
        QTest::addRow("slot%d '%s'", r.slot, r.text) << r.slot << QString(r.text) << r.valid;
}

void TstParameters::rangeWhileTyping() {
    QFETCH(int, slot);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The rig is created on the first row only and reused by every later row; cleanupTestCase
    // releases it. type() replaces the whole text, so one row's input does not carry over into the
    // next.
    if (!m_typing) {
        m_typing = std::make_unique<WindowRig>();
        QVERIFY(m_typing->startSim({"--unit", "1:3"}));
        m_typing->makeForm();
        m_typing->connect(1);
    }
    TForm1& f = m_typing->form();
    QLineEdit* edit = f.SetpointEdits[slot];
    type(edit, text);
    QCOMPARE(!isRed(edit), valid);
    // -7 is a sentinel: when the text is rejected, ReadSetpointEdit must leave its output argument
    // untouched.
    std::int32_t value = -7;
    QCOMPARE(f.ReadSetpointEdit(edit, value, slot), valid);
    if (!valid)
        QCOMPARE(value, -7);
}

void TstParameters::invalidValueBlocksTheWrite() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:5"}));
    TForm1& f = rig.makeForm();
    // The window must be shown and active, otherwise focusWidget cannot report where the failed
    // check put the focus.
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    rig.connect(1);
    f.ui.PageControl->setCurrentIndex(2);
    type(f.ui.EditOpen, "");        // slot 2, empty
    // Two slots are now invalid, 2 and 5; only slot 2 should be reported.
    type(f.ui.EditCloseEnd, "999"); // slot 5
    f.ActionWrSetpointsExecute();
    // Only the lowest invalid slot is reported; the caption, a space, the empty text.
    QCOMPARE(rig.boxes.texts(), QStringList{QStringLiteral(
                                    "Время дохода до КВО (3...255 c):  - недопустимое значение.")});
    QCOMPARE(QApplication::focusWidget(), f.ui.EditOpen);
    QVERIFY(f.TimerMb.isActive());
    rig.tick();
    // No frame may start with address 01 and function 10, which is the write; polling alone goes
    // on.
    const auto rx = rig.requests(3);
    for (const auto& frame : rx)
        QVERIFY(frame.rfind("01 10", 0) != 0); // nothing was written
    QVERIFY(f.ui.EditOpen->text().isEmpty());  // polling leaves the typing alone
}

void TstParameters::outOfRangeValueHeldByTheUnit() {
    WindowRig rig;
    // Register 13 is preset to 2, which its edit shows in red because 2 lies outside 3 to 255.
    QVERIFY(rig.startSim({"--unit", "1:3", "--set", "13=2"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    QCOMPARE(f.ui.EditOpenKVZ->text(), QStringLiteral("2"));
    QVERIFY(isRed(f.ui.EditOpenKVZ));
    QVERIFY(!isRed(f.ui.EditOpen));
    type(f.ui.EditOpenEnd, "7");
    // Only EditOpenEnd was typed into, yet the write still rejects the polled 2. Validation covers
    // every field, not only the modified ones.
    f.ActionWrSetpointsExecute();
    QCOMPARE(rig.boxes.texts(),
             QStringList{QStringLiteral(
                 "Время схода с КВЗ (3...255 с, 0 - откл.): 2 - недопустимое значение.")});
}

void TstParameters::listChangeAloneEnablesTheWrite() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:4"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    f.ui.PageControl->setCurrentIndex(2);
    f.ActionList1Update();
    // With nothing modified yet, the write action is disabled.
    QVERIFY(!f.ui.ActionWrSetpoints->isEnabled());
    f.ui.ComboBoxIndMedUdef->setCurrentIndex(1);
    // The activated signal is emitted by hand because setCurrentIndex alone does not emit it. The
    // handler records the list change as EditOpenKVZ's modified flag, which is what enables the
    // write.
    emit f.ui.ComboBoxIndMedUdef->activated(1);
    f.ActionList1Update();
    QVERIFY(f.ui.EditOpenKVZ->isModified());
    QVERIFY(f.ui.ActionWrSetpoints->isEnabled());
    f.ActionWrSetpointsExecute();
    QVERIFY(rig.boxes.shown.empty());
    rig.tick();
    // After the poll the list's index 1 is held in register 22, register 21 holds 0, and the list
    // keeps the selection it was given.
    QCOMPARE(f.Poll.Regs[22], std::uint16_t(1));
    QCOMPARE(f.Poll.Regs[21], std::uint16_t(0));
    QCOMPARE(f.ui.ComboBoxIndMedUdef->currentIndex(), 1);
}

void TstParameters::readRestoresThePolledValues() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:5"}));
    TForm1& f = rig.makeForm();
    rig.connect(2);
    f.ui.PageControl->setCurrentIndex(2);
    type(f.ui.EditOpen, "1");
    QVERIFY(isRed(f.ui.EditOpen));
    f.ActionList1Update();
    QVERIFY(f.ui.ActionWrSetpoints->isEnabled());
    // Escape puts back the last polled value, 30, and clears both the red colour and the modified
    // flag, so the write is disabled again.
    f.ui.ActionEscSetpoints->trigger();
    QCOMPARE(f.ui.EditOpen->text(), QStringLiteral("30"));
    QVERIFY(!isRed(f.ui.EditOpen));
    QVERIFY(!f.ui.EditOpen->isModified());
    f.ActionList1Update();
    QVERIFY(!f.ui.ActionWrSetpoints->isEnabled());
}

void TstParameters::confirmedWriteRefillsOnNextPoll() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:5"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    // The count field reads 0 before any write and 1 after the confirmed one.
    QCOMPARE(f.ui.EditSetpointChCount->text(), QStringLiteral("0"));
    type(f.ui.EditOpen, "40");
    rig.tick(2); // routine polls do not touch the typing
    QCOMPARE(f.ui.EditOpen->text(), QStringLiteral("40"));
    QVERIFY(f.ui.EditOpen->isModified());
    f.ActionWrSetpointsExecute();
    QVERIFY(f.RefreshSetpoints);
    QCOMPARE(f.ui.EditOpen->text(), QStringLiteral("40"));
    // The tick after a confirmed write clears RefreshSetpoints and the modified flag, refilling
    // the page from the unit.
    rig.tick();
    QVERIFY(!f.RefreshSetpoints);
    QVERIFY(!f.ui.EditOpen->isModified());
    QCOMPARE(f.ui.EditOpen->text(), QStringLiteral("40"));
    QCOMPARE(f.ui.EditSetpointChCount->text(), QStringLiteral("1"));
    // The refill shows what the unit holds, not what was typed: a later routine poll after
    // the unit changed would not.
    type(f.ui.EditOpen, "41");
    // RefreshSetpoints is already cleared, so this routine poll keeps the new typed value.
    rig.tick();
    QCOMPARE(f.ui.EditOpen->text(), QStringLiteral("41"));
}

void TstParameters::unconfirmedWriteKeepsTheTypedValues() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:5"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    f.ui.PageControl->setCurrentIndex(2);
    type(f.ui.EditStop, "9");
    // FailCount is set to 1 in advance so the test can check that the failed write leaves it
    // unchanged.
    f.Poll.FailCount = 1;
    // While the simulator is paused the write gets no answer, so it is never confirmed.
    QVERIFY(rig.sim->pause());
    f.ActionWrSetpointsExecute();
    QVERIFY(rig.sim->resume());
    QCOMPARE(rig.boxes.texts(), QStringList{QStringLiteral("Ошибка записи параметров в блок.")});
    // After the failed write, the refresh stays off and polling continues. The typed 9 stays,
    // still marked modified, so the write can be retried.
    QVERIFY(!f.RefreshSetpoints);
    QVERIFY(f.TimerMb.isActive());
    QCOMPARE(f.Poll.FailCount, 1);
    QCOMPARE(f.ui.EditStop->text(), QStringLiteral("9"));
    QVERIFY(f.ui.EditStop->isModified());
    f.ActionList1Update();
    QVERIFY(f.ui.ActionWrSetpoints->isEnabled());
}

// A unit that answers the write with an exception has not confirmed it either.
void TstParameters::refusedWriteKeepsTheTypedValues() {
    WindowRig rig;
    // --refuse-writes makes the unit answer a write with an exception, not a confirmation.
    QVERIFY(rig.startSim({"--unit", "1:3", "--refuse-writes"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    type(f.ui.EditDebounce, "200");
    f.ActionWrSetpointsExecute();
    QCOMPARE(rig.boxes.texts(), QStringList{QStringLiteral("Ошибка записи параметров в блок.")});
    // The session's error is the wrong-length reason, yet unlike a hang-up the port stays open.
    QCOMPARE(QString::fromStdString(f.Session.LastError),
             QString::fromUtf8(ztest::linkreasons::WriteWrongLength5));
    QVERIFY(f.Session.hComm != zlink::InvalidHandle);
    rig.tick();
    QCOMPARE(f.ui.EditDebounce->text(), QStringLiteral("200"));
    QVERIFY(f.ui.EditDebounce->isModified());
    // Register 20 still holds 100 after the poll, so the unit did not take the typed 200, while
    // the edit keeps it.
    QCOMPARE(f.Poll.Regs[20], std::uint16_t(100));
}

void TstParameters::hangUpDuringWriteEndsTheConnection() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:5", "--hangup-after", "2"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    type(f.ui.EditStop, "9");
    // After the hang-up the write hits a dead line, which closes the session as a whole. The timer
    // stops, and the parameter edits are emptied and disabled.
    rig.hangUpNowUnderWine();
    f.ActionWrSetpointsExecute();
    QCOMPARE(rig.boxes.texts().size(), 1);
    QVERIFY(rig.boxes.texts()[0].startsWith(QStringLiteral("Ошибка связи с блоком. Ошибка ")));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(!f.TimerMb.isActive());
    QVERIFY(f.ui.EditStop->text().isEmpty());
    QVERIFY(!f.ui.EditStop->isEnabled());
}

void TstParameters::dipWordAndDisconnect() {
    struct Row {
        const char* word;
        const char* addr;
        const char* volts;
        const char* type;
    };
    // Each row gives a word for register 11 and the three texts the window must show for it.
    // Register 22 is set to 1 so the list selection can be checked after disconnecting.
    const Row rows[] = {{"0x8005", "5", "110", "Нормально открытый"},
                        {"0x4000", "32", "24", "Нормально закрытый"},
                        {"0xC003", "3", "110", "Нормально закрытый"}};
    for (const Row& r : rows) {
        WindowRig rig;
        QVERIFY(
            rig.startSim({"--unit", "1:4", "--set", std::string("11=") + r.word, "--set", "22=1"}));
        TForm1& f = rig.makeForm();
        rig.connect(1);
        QCOMPARE(f.ui.EditDIPMbAddr->text(), QString::fromUtf8(r.addr));
        QCOMPARE(f.ui.EditDIPSolenoidPwr->text(), QString::fromUtf8(r.volts));
        QCOMPARE(f.ui.EditDIPKvoKvzInversion->text(), QString::fromUtf8(r.type));
        f.Disconnect();
        for (QLineEdit* e :
             {f.ui.EditDIPMbAddr, f.ui.EditDIPSolenoidPwr, f.ui.EditDIPKvoKvzInversion,
              f.ui.EditSetpointChCount, f.ui.EditOpenKVZ, f.ui.EditDebounce}) {
            QVERIFY(e->text().isEmpty());
            QVERIFY(!e->isEnabled());
        }
        // The list keeps its selection and its enabled state.
        QVERIFY(f.ui.ComboBoxIndMedUdef->isEnabled());
        QCOMPARE(f.ui.ComboBoxIndMedUdef->currentIndex(), 1);
    }
}

QTEST_MAIN(TstParameters)
#include "tst_parameters.moc"
