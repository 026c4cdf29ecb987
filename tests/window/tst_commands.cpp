// Remote commands: one write of the command word per press, and what a failed write does.
#include <QtTest>

#include "tests/support/frames.h"
#include "tests/window/windowfixture.h"

class TstCommands : public QObject {
    Q_OBJECT

  private slots:
    void eachButtonWritesItsCommand_data();
    void eachButtonWritesItsCommand();
    void unansweredCommandKeepsTheConnection();
    void hangUpDuringCommandEndsTheConnection();
    void openCommandMovesTheValve();
};

void TstCommands::eachButtonWritesItsCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("frame");
    QTest::newRow("open") << "ButtonBitOpen" << ztest::frames::OpenCommandRequest;
    QTest::newRow("close") << "ButtonBitClose" << ztest::frames::CloseCommandRequest;
    QTest::newRow("stop") << "ButtonBitStop" << ztest::frames::StopCommandRequest;
    QTest::newRow("reset") << "ButtonBitCln" << ztest::frames::ResetCommandRequest;
}

void TstCommands::eachButtonWritesItsCommand() {
    QFETCH(QString, button);
    QFETCH(QString, frame);
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    // connect(1) leaves two requests in the log, the version read and the first poll, so the
    // command write is the third.
    rig.connect(1);
    auto* b = f.findChild<QAbstractButton*>(button);
    // Command buttons are enabled only after a poll has been accepted.
    QVERIFY(b && b->isEnabled());
    // With the timer stopped no poll can slip in, so the click's own transaction is the only new
    // one; the click is expected to start the timer again.
    f.TimerMb.stop();
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(f.TimerMb.isActive());
    const auto rx = rig.requests(3);
    QCOMPARE(rx.size(), std::size_t(3)); // exactly one transaction
    QCOMPARE(QString::fromStdString(rx[2]), frame);
    // The simulator's transmit log holds the answer to that third request.
    const auto tx = ztest::SimProcess::WaitForFrames(rig.logFile, "tx", 3, 3000);
    QCOMPARE(QString::fromStdString(tx.at(2)), QLatin1String(ztest::frames::CommandAnswer));
}

void TstCommands::unansweredCommandKeepsTheConnection() {
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    // A failure count left as if by the polls; the command's own failure must not change it.
    f.Poll.FailCount = 2;
    // Pausing the simulator leaves the command write unanswered.
    QVERIFY(rig.sim->pause());
    f.ActionSendCmd(f.ui.ActionCmdStop);
    QVERIFY(rig.sim->resume());
    QCOMPARE(rig.boxes.texts(),
             QStringList{QStringLiteral("Ошибка записи команды управления в блок.")});
    QCOMPARE(f.Poll.FailCount, 2); // the polling cycle's count is not the command's business
    // The connection, its timer and the last accepted data all survive the failed write.
    QVERIFY(f.Session.hComm != zlink::InvalidHandle);
    QVERIFY(f.TimerMb.isActive());
    QVERIFY(f.DataValid);
}

void TstCommands::hangUpDuringCommandEndsTheConnection() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--hangup-after", "2"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    // The simulator hangs up after two answers, which connect(1) has already used, so the command
    // write finds the line gone.
    rig.hangUpNowUnderWine();
    f.ActionSendCmd(f.ui.ActionCmdOpen);
    QCOMPARE(rig.boxes.texts().size(), 1);
    QVERIFY(rig.boxes.texts()[0].startsWith(QStringLiteral("Ошибка связи с блоком. Ошибка ")));
    // Unlike an unanswered command, a broken line ends the session: handle closed and timer
    // stopped.
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(!f.TimerMb.isActive());
    // Refreshing the action states shows the command buttons disabled once the session is gone.
    f.ActionList1Update();
    QVERIFY(!f.ui.ButtonBitOpen->isEnabled());
    QVERIFY(!f.ui.ButtonBitOil->isEnabled());
}

void TstCommands::openCommandMovesTheValve() {
    WindowRig rig;
    QVERIFY(rig.startSim({"--time-scale", "50", "--travel", "5"}));
    TForm1& f = rig.makeForm();
    rig.connect(1);
    QCOMPARE(f.Poll.Regs[3], std::uint16_t(1)); // closed
    f.ActionSendCmd(f.ui.ActionCmdOpen);
    // Ticks by hand until register 3 holds 3, with a ten-second bound.
    QVERIFY(QTest::qWaitFor(
        [&] {
            rig.tick();
            return f.Poll.Regs[3] == 3;
        },
        10000));
    QCOMPARE(f.Poll.Regs[6] & 1, 1); // open, remote
    // At least one command has been counted by the unit.
    QVERIFY(f.ui.EditCmdCount->text().toInt() >= 1);
    QCOMPARE(f.ui.Shape59->brushColor(), zapp::ColorLime()); // list 1: "Открыт"
}

QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
