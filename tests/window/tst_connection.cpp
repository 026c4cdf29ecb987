// Connecting and the polling cycle against a simulated unit: what goes on the wire, how
// versions size the session, how failures end it, and what the window shows afterwards.
#include <QtTest>

#include "app/apptexts.h"
#include "app/tshape.h"
#include "app/tupdown.h"
#include "tests/support/linkreasons.h"
#include "tests/support/wine.h"
#include "tests/window/windowfixture.h"

namespace {

namespace reasons = ztest::linkreasons;

// A reason of the link as the window shows it once a poll has been accepted.
QString withLinkErrorPrefix(const char* reason) {
    // The prefix is added only once a poll has been accepted; before that the reason is shown
    // alone.
    return QStringLiteral("Ошибка связи с блоком. ") + QString::fromUtf8(reason);
}

} // namespace

class TstConnection : public QObject {
    Q_OBJECT

  private slots:
    void firstTickReadsVersionThenPolls_data();
    void firstTickReadsVersionThenPolls();
    void unsupportedVersionsEndTheConnection_data();
    void unsupportedVersionsEndTheConnection();
    void failedPollsBeforeFirstAcceptedPoll();
    void failedPollsAfterAcceptedPollCarryThePrefix();
    void hangUpEndsTheConnectionAtOnce();
    void busyPortShowsTheOpenFailureAlone();
    void disconnectEmptiesDisplaysButKeepsAvailability();
    void levelChangeOnReconnect();
    void addressField_data();
    void addressField();
    void spinnerStaysInRange();
    void actionsFollowTheState();
    void actionRulesHoldFromTheFirstFrame();
    void timerPollsWithoutOverlap();
};

// Per version: the registers read by each poll and which indicator groups are available. Versions
// 1 to 3 poll 22 registers, 4 and 5 poll 23; interlock only at 1 and 2, the failure indicator from
// 2 on, local mode from 3 on and the list from 4 on.
void TstConnection::firstTickReadsVersionThenPolls_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("pollCount");
    QTest::addColumn<bool>("interlock");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("list");
    QTest::newRow("v1") << 1 << 22 << true << false << false << false;
    QTest::newRow("v2") << 2 << 22 << true << true << false << false;
    QTest::newRow("v3") << 3 << 22 << false << true << true << false;
    QTest::newRow("v4") << 4 << 23 << false << true << true << true;
    QTest::newRow("v5") << 5 << 23 << false << true << true << true;
}

void TstConnection::firstTickReadsVersionThenPolls() {
    QFETCH(int, version);
    QFETCH(int, pollCount);
    QFETCH(bool, interlock);
    QFETCH(bool, failure);
    QFETCH(bool, local);
    QFETCH(bool, list);
    WindowRig rig;
    // Register 22 is set to 1 so that the list's index shows whether the 23-register poll reached
    // it.
    QVERIFY(rig.startSim({"--unit", "1:" + std::to_string(version), "--set", "22=1"}));
    TForm1& f = rig.makeForm();
    // connect(2) gives three requests: the version read of 9 registers and the first poll on the
    // first tick, then one poll on the second.
    rig.connect(2);
    QVERIFY(rig.boxes.shown.empty());

    const auto req = rig.requests(3);
    QCOMPARE(req.size(), std::size_t(3));
    QCOMPARE(req[0], ReadRequestHex(1, 9));
    QCOMPARE(req[1], ReadRequestHex(1, pollCount));
    QCOMPARE(req[2], ReadRequestHex(1, pollCount));

    QVERIFY(f.DataValid);
    QCOMPARE(f.Poll.FeatureLevel, version);
    QCOMPARE(f.Poll.PollCount, pollCount);
    // Eight setpoints go with a 22-register poll, ten with a 23-register one.
    QCOMPARE(f.Poll.SetpointCount, pollCount == 23 ? 10 : 8);
    // A 22-register poll stops at register 21, so register 22 stays 0 although the unit holds 1.
    QCOMPARE(f.Poll.Regs[22], std::uint16_t(pollCount == 23 ? 1 : 0));

    // Available means shape and label enabled and the button-text pen; unavailable means both
    // disabled and the shadow pen.
    auto looksAvailable = [](TShape* s, QLabel* l) {
        return s->isEnabled() && l->isEnabled() &&
               s->penColor() == zapp::ColorBtnText(s->palette());
    };
    auto looksUnavailable = [](TShape* s, QLabel* l) {
        return !s->isEnabled() && !l->isEnabled() &&
               s->penColor() == zapp::ColorBtnShadow(s->palette());
    };
    auto check = [&](TShape* s, QLabel* l, bool available) {
        return available ? looksAvailable(s, l) : looksUnavailable(s, l);
    };
    QVERIFY(check(f.ui.Shape47, f.ui.Label69, interlock));
    QVERIFY(check(f.ui.Shape48, f.ui.Label70, interlock));
    QVERIFY(check(f.ui.Shape49, f.ui.Label72, interlock));
    QVERIFY(check(f.ui.Shape79, f.ui.Label94, failure));
    for (auto [s, l] : {std::pair{f.ui.Shape80, f.ui.Label95},
                        {f.ui.Shape81, f.ui.Label96},
                        {f.ui.Shape83, f.ui.Label98},
                        {f.ui.Shape84, f.ui.Label99},
                        {f.ui.Shape85, f.ui.Label100}})
        QVERIFY(check(s, l, local));
    // Lubrication is never available.
    QVERIFY(looksUnavailable(f.ui.Shape41, f.ui.Label62));
    QVERIFY(looksUnavailable(f.ui.Shape52, f.ui.Label59));
    // The list and its label follow availability alone.
    QCOMPARE(f.ui.ComboBoxIndMedUdef->isEnabled(), list);
    QCOMPARE(f.ui.Label101->isEnabled(), list);
    // Index 1 is the value 1 set in register 22 by the simulator.
    if (list) // filled from register 22 by the first accepted poll
        QCOMPARE(f.ui.ComboBoxIndMedUdef->currentIndex(), 1);
}

// The second request is still a poll, sized 23 for version 6 and 22 for version 0, so the refusal
// comes after the first tick's poll.
void TstConnection::unsupportedVersionsEndTheConnection_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pollCount");
    QTest::newRow("v6") << 6
                        << QStringLiteral("Версия ПО блока (6) не поддерживается. Загрузите более "
                                          "новую версию программы с сайта производителя ") +
                               zapp::texts::MakerWebAddress + QStringLiteral(". ")
                        << 23;
    QTest::newRow("v0") << 0 << QStringLiteral("Неизвестная версия ПО блока (0).") << 22;
}

void TstConnection::unsupportedVersionsEndTheConnection() {
    QFETCH(int, version);
    QFETCH(QString, message);
    QFETCH(int, pollCount);
    WindowRig rig;
    QVERIFY(rig.startSim({"--unit", "1:" + std::to_string(version)}));
    TForm1& f = rig.makeForm();
    // Three ticks are asked for, but the stop box closes the port on the first, so the later ones
    // send nothing.
    rig.connect(3);
    QCOMPARE(rig.boxes.texts(), QStringList{message});
    QCOMPARE(rig.boxes.shown[0].kind, QStringLiteral("stop"));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(!f.DataValid);
    // FeatureLevel returns to 0 although the unit reported a number.
    QCOMPARE(f.Poll.FeatureLevel, 0);
    QVERIFY(!f.TimerMb.isActive());
    const auto req = rig.requests(2);
    QCOMPARE(req.size(), std::size_t(2)); // the later ticks found the port closed
    QCOMPARE(req[1], ReadRequestHex(1, pollCount));
    // The port list is usable again for another try.
    QVERIFY(f.ui.ComboBoxCom->isEnabled());
}

void TstConnection::failedPollsBeforeFirstAcceptedPoll() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--drop", "1"}));
    TForm1& f = rig.makeForm();
    rig.connect(2);
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(f.Session.hComm != zlink::InvalidHandle);
    QVERIFY(f.TimerMb.isActive());
    // The next tick ends the connection; with no accepted poll the reason carries no prefix.
    rig.tick();
    // No poll was ever accepted: the reason stands alone.
    QCOMPARE(rig.boxes.texts(), QStringList{QString::fromUtf8(reasons::NoAnswer)});
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(!f.TimerMb.isActive());
}

void TstConnection::failedPollsAfterAcceptedPollCarryThePrefix() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--set", "7=42"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    QVERIFY(f.DataValid);
    QCOMPARE(f.ui.EditCmdCount->text(), QStringLiteral("42"));

    // A silent unit: two failures pass, the displays keep the last accepted values ...
    QVERIFY(rig.sim->pause());
    // Two ticks with the unit paused: FailCount reaches 2, no box yet, and the displays keep their
    // last accepted values.
    rig.tick(2);
    QVERIFY(rig.boxes.shown.empty());
    QCOMPARE(f.Poll.FailCount, 2);
    QCOMPARE(f.ui.EditCmdCount->text(), QStringLiteral("42"));
    // ... an accepted poll starts the count again ...
    QVERIFY(rig.sim->resume());
    rig.tick();
    // One answered poll brings FailCount back to 0.
    QCOMPARE(f.Poll.FailCount, 0);
    QVERIFY(rig.sim->pause());
    rig.tick(2);
    QVERIFY(rig.boxes.shown.empty());
    // ... and the third failure in a row ends it, with the prefix.
    rig.tick();
    // Resuming only lets the simulator run on; the box has already come from the third failed
    // tick.
    QVERIFY(rig.sim->resume());
    QCOMPARE(rig.boxes.texts(), QStringList{withLinkErrorPrefix(reasons::NoAnswer)});
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
}

void TstConnection::hangUpEndsTheConnectionAtOnce() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--hangup-after", "3"}));
    TForm1& f = rig.makeForm();
    rig.connect(2); // three requests answered
    QVERIFY(rig.boxes.shown.empty());
    rig.hangUpNowUnderWine();
    rig.tick(); // a time-out would show its own reason and keep the connection
    QCOMPARE(rig.boxes.texts().size(), 1);
    // Either the read or the write may be the first to meet the hang-up, so either reason is
    // accepted.
    QVERIFY(rig.boxes.texts()[0] == withLinkErrorPrefix(reasons::ReadFailed) ||
            rig.boxes.texts()[0] == withLinkErrorPrefix(reasons::WriteFailed));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(!f.TimerMb.isActive());
}

void TstConnection::busyPortShowsTheOpenFailureAlone() {
    if (ztest::RunsUnderWine())
        QSKIP("Wine hands a serial device to every program that opens it: the refusal of a port "
              "held by another program shows only on Windows itself");
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    {
        // Another handle holds COM1 only inside this block; connect(0) opens the port without
        // ticking, so the only box is the open failure.
        const PortHeldElsewhere other("COM1");
        QVERIFY(other.held());
        rig.connect(0);
    }
    QCOMPARE(rig.boxes.texts(), QStringList{QString::fromStdString(reasons::OpenFailed("COM1"))});
    // The port and address controls are enabled again after the failed open.
    QVERIFY(f.ui.ComboBoxCom->isEnabled());
    QVERIFY(f.ui.EditMbAddr->isEnabled());
    QVERIFY(f.ui.UpDown1->isEnabled());
    QVERIFY(!f.TimerMb.isActive());
}

void TstConnection::disconnectEmptiesDisplaysButKeepsAvailability() {
    WindowRig rig;
    // Register 1 with all bits set lights the indicators it drives, Shape1 among them; register 7
    // is the command count.
    QVERIFY(rig.startSim({"--unit", "1:3", "--set", "1=0xFFFF", "--set", "7=9"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    QCOMPARE(f.ui.Shape1->brushColor(), zapp::ColorLime());
    f.ActionDisconnectClick();
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    // Every indicator table goes back to the button-face brush, lit ones included.
    for (const auto* table : {&f.IoShapes, &f.AbnormalShapes, &f.BlockReasonShapes,
                              &f.LastCmdShapes, &f.ValveState1Shapes, &f.ValveState2Shapes})
        for (const auto& ind : *table)
            QCOMPARE(ind.shape->brushColor(), zapp::ColorBtnFace(ind.shape->palette()));
    // The command count field is emptied and disabled.
    QVERIFY(!f.ui.EditCmdCount->isEnabled());
    QVERIFY(f.ui.EditCmdCount->text().isEmpty());
    QVERIFY(!f.ui.Shape47->isEnabled()); // interlock: unavailable at level 3, and stays so
    QVERIFY(f.ui.Shape79->isEnabled());
    QVERIFY(f.ui.Shape80->isEnabled());
    QCOMPARE(f.Poll.PollCount, 22); // sizes keep their values until the next version read
    // -1 marks a setpoint with no value read.
    QVERIFY(std::all_of(f.SetpointValues.begin(), f.SetpointValues.end(),
                        [](int v) { return v == -1; }));
    // DipWord is cleared as well.
    QVERIFY(!f.DipWord);
    QVERIFY(f.ui.ComboBoxCom->isEnabled());
}

void TstConnection::levelChangeOnReconnect() {
    WindowRig rig;
    // Two units: address 1 at version 2 and address 2 at version 4, so changing the address
    // changes the level.
    QVERIFY(rig.startSim({"--unit", "1:2", "--unit", "2:4", "--set", "22=1"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    QVERIFY(f.ui.Shape47->isEnabled());
    QVERIFY(!f.ui.ComboBoxIndMedUdef->isEnabled());
    // Disconnect is called directly; the next connect reads the version again and sets
    // availability anew.
    f.Disconnect();
    f.ui.EditMbAddr->setText(QStringLiteral("2"));
    rig.connect(1);
    QCOMPARE(f.Poll.FeatureLevel, 4);
    // At level 4 interlock goes unavailable while local mode, failure and the list come alive, the
    // list taking index 1 from register 22.
    QVERIFY(!f.ui.Shape47->isEnabled());
    QVERIFY(f.ui.Shape80->isEnabled());
    QVERIFY(f.ui.Shape79->isEnabled());
    QVERIFY(f.ui.ComboBoxIndMedUdef->isEnabled());
    QVERIFY(f.ui.Label101->isEnabled());
    QCOMPARE(f.ui.ComboBoxIndMedUdef->currentIndex(), 1);
    // After a disconnect the list keeps its state.
    f.Disconnect();
    QVERIFY(f.ui.ComboBoxIndMedUdef->isEnabled());
    QCOMPARE(f.ui.ComboBoxIndMedUdef->currentIndex(), 1);
}

void TstConnection::addressField_data() {
    // Accepted addresses run from 1 to 32, in decimal or '$'-prefixed hex, with a leading blank
    // allowed but not a trailing one; anything else parses as 0, e.g. "33" and "5 ".
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parsed");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("33") << "33" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("trailing blank") << "5 " << 0;
    QTest::newRow("32") << "32" << 32;
    QTest::newRow("hex") << "$1F" << 31;
    QTest::newRow("leading blank") << " 7" << 7;
}

void TstConnection::addressField() {
    QFETCH(QString, text);
    QFETCH(int, parsed);
    WindowRig rig;
    TForm1& f = rig.makeForm();
    // Starting from a valid "1" makes setting the row's text a change from a valid address in
    // every row.
    f.ui.EditMbAddr->setText(QStringLiteral("1"));
    f.ui.EditMbAddr->setText(text);
    const QColor red(255, 0, 0);
    // The text is red exactly when the address parses as 0.
    QCOMPARE(f.ui.EditMbAddr->palette().color(QPalette::Text) == red, parsed == 0);
    QCOMPARE(f.ParseMbAddr(), parsed);
    if (parsed == 0) {
        // Connecting with an invalid address shows the text quoted back and leaves the port
        // closed.
        f.ActionConnectClick();
        QCOMPARE(rig.boxes.texts(),
                 QStringList{text + QStringLiteral(" - недопустимый адрес блока.")});
        QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    }
}

void TstConnection::spinnerStaysInRange() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    f.ui.UpDown1->setPosition(1);
    // A step below 1 leaves 1; forty steps up stop at 32, the same bound that ParseMbAddr accepts.
    f.ui.UpDown1->stepBy(-1);
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("1"));
    for (int i = 0; i < 40; ++i)
        f.ui.UpDown1->stepBy(1);
    QCOMPARE(f.ui.UpDown1->position(), 32);
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("32"));
    QCOMPARE(f.ParseMbAddr(), 32);
}

void TstConnection::actionsFollowTheState() {
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    const QList<QAction*> all = {f.ui.ActionConnect,        f.ui.ActionSearch,
                                 f.ui.ActionDisconnect,     f.ui.ActionEscSetpoints,
                                 f.ui.ActionWrSetpoints,    f.ui.ActionCmdOpen,
                                 f.ui.ActionCmdClose,       f.ui.ActionCmdStop,
                                 f.ui.ActionCmdRstAbnormal, f.ui.ActionCmdOil};
    // The enabled flags of the ten actions, in the order of the list above.
    auto enabled = [&] {
        QList<bool> out;
        for (QAction* a : all)
            out << a->isEnabled();
        return out;
    };
    using L = QList<bool>;
    f.ActionList1Update();
    // Idle: only connect and search are on.
    QCOMPARE(enabled(), (L{true, true, false, false, false, false, false, false, false, false}));
    rig.connect(0); // port open, nothing accepted yet
    // With the port open but no poll accepted, every action is off, connect and search included.
    QCOMPARE(enabled(), (L{false, false, false, false, false, false, false, false, false, false}));
    rig.tick();
    // After an accepted poll: disconnect and the four commands, with lubricate still off.
    QCOMPARE(enabled(), (L{false, false, true, false, false, true, true, true, true, false}));
    f.ui.PageControl->setCurrentIndex(2);
    f.ActionList1Update();
    // On page 2 ActionEscSetpoints comes on; ActionWrSetpoints waits for an edited value, which
    // the key press in EditOpen gives.
    QCOMPARE(enabled(), (L{false, false, true, true, false, true, true, true, true, false}));
    QTest::keyClick(f.ui.EditOpen, Qt::Key_5);
    f.ActionList1Update();
    QCOMPARE(enabled(), (L{false, false, true, true, true, true, true, true, true, false}));
    // Buttons follow their actions; the lubricate button never comes alive.
    QVERIFY(f.ui.Button1->isEnabled());
    QVERIFY(!f.ui.ButtonBitOil->isEnabled());
    QVERIFY(!f.ui.ButtonConnect->isEnabled());
}

namespace {

// Watches the buttons of the window from before it is built: how each was drawn every time it
// was painted, and whether the lubricate button ever came alive.
class ButtonWatch : public QObject {
  public:
    QMap<QString, QList<bool>> painted; // button -> enabled state at each paint
    // Set when an enabled-change event leaves the lubricate button enabled.
    bool oilEverEnabled = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Only buttons inside a TForm1 window are recorded; everything else passes by.
        if (!button || !button->window()->inherits("TForm1"))
            return false;
        if (event->type() == QEvent::Paint)
            painted[button->objectName()] << button->isEnabled();
        if (event->type() == QEvent::EnabledChange &&
            button->objectName() == QLatin1String("ButtonBitOil") && button->isEnabled())
            oilEverEnabled = true;
        // Never consumes an event, so the window behaves as it would without the filter.
        return false;
    }
};

} // namespace

// No frame of the window shows a button in a state the action rules do not give it: the rules
// are in force before the window is first shown, and the lubricate button is never enabled.
void TstConnection::actionRulesHoldFromTheFirstFrame() {
    WindowRig rig;
    ButtonWatch watch;
    // Installed on the application before makeForm so that paints of the very first frame are
    // seen.
    qApp->installEventFilter(&watch);
    TForm1& f = rig.makeForm();
    // The idle rules: connect, search, exit and about on, all else off.
    const QMap<QString, bool> idle = {
        {"ButtonConnect", true},   {"ButtonSearch", true},  {"ButtonDisconnect", false},
        {"Button2", false},        {"Button1", false},      {"ButtonBitOpen", false},
        {"ButtonBitClose", false}, {"ButtonBitOil", false}, {"ButtonBitStop", false},
        {"ButtonBitCln", false},   {"Button3", true},       {"Button4", true},
    };
    // Before any event has been handled.
    for (auto it = idle.begin(); it != idle.end(); ++it)
        QCOMPARE(f.findChild<QAbstractButton*>(it.key())->isEnabled(), it.value());
    // Every page, every frame.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Visiting each page paints its buttons; ending on page 0 leaves the window as it started.
    for (int page : {1, 2, 0}) {
        f.ui.PageControl->setCurrentIndex(page);
        // A short wait gives each page room to paint.
        QTest::qWait(20);
    }
    qApp->removeEventFilter(&watch);
    QVERIFY(!watch.oilEverEnabled);
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        // Each button must have been painted at least once, and in its idle state every time.
        QVERIFY2(!watch.painted.value(it.key()).isEmpty(), qPrintable(it.key()));
        for (bool enabled : watch.painted.value(it.key()))
            QVERIFY2(enabled == it.value(), qPrintable(it.key()));
    }
}

// The real timer: ticks follow each other 250 ms after the previous tick ended.
void TstConnection::timerPollsWithoutOverlap() {
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    // The real timer drives the polls here, with no rig.tick.
    f.ActionConnectClick();
    // Let the event loop run the real timer until five requests have gone out.
    const auto rxTimes = [&] {
        std::vector<long> times;
        // Each rx line of the simulator log starts with a time in milliseconds, which std::stol
        // reads.
        for (const auto& l : ztest::SimProcess::ReadLines(rig.logFile))
            if (l.find(" rx ") != std::string::npos)
                times.push_back(std::stol(l));
        return times;
    };
    // Waits up to ten seconds for five logged requests.
    QVERIFY(QTest::qWaitFor([&] { return rxTimes().size() >= 5; }, 10000));
    // Disconnecting stops further polls before the times are read.
    f.ActionDisconnectClick();
    QVERIFY(rig.boxes.shown.empty());
    // The version read and the first poll come together, then one poll per tick, never
    // sooner than 250 ms after the previous one.
    const std::vector<long> t = rxTimes();
    // Less than 200 ms between the first two requests shows they come from one tick.
    QVERIFY(t[1] - t[0] < 200);
    // 249 rather than 250 leaves a millisecond for rounding in the logged times.
    for (std::size_t i = 2; i < t.size(); ++i)
        QVERIFY2(t[i] - t[i - 1] >= 249, std::to_string(t[i] - t[i - 1]).c_str());
}

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
