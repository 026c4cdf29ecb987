// Searching the line: probes of addresses 1 to 32, the offer for each unit found, and the end.
#include <QtTest>

#include "app/tupdown.h"
#include "tests/support/linkreasons.h"
#include "tests/support/wine.h"
#include "tests/window/windowfixture.h"

namespace reasons = ztest::linkreasons;

class TstSearch : public QObject {
    Q_OBJECT

  private slots:
    void secondOfTwoUnitsAccepted();
    void emptyLineProbesAllAddresses();
    void declinedUnitAndUnsupportedOnes();
    void corruptedAnswersArePassedOver();
    void busyPortShowsOnlyTheOpenFailure();
    void hangUpEndsTheSearch();
};

void TstSearch::secondOfTwoUnitsAccepted() {
    WindowRig rig;
    // Two units, at addresses 3 and 12, with versions 3 and 4.
    QVERIFY(rig.startSim({"--unit", "3:3", "--unit", "12:4"}));
    TForm1& f = rig.makeForm();
    // The first offer is declined and the second accepted, so the search must continue past
    // address 3.
    rig.boxes.answers = {false, true};
    // While the search holds the line no action is available, not even disconnecting; a tick
    // left armed by an earlier connection does not poll in between.
    f.TimerMb.start();
    int enabledDuringSearch = 0;
    // Runs as each question box appears, while the search holds the line. It counts every enabled
    // action, which must come to zero, and checks that the timer is stopped and the wait cursor is
    // set.
    rig.boxes.onQuestion = [&] {
        f.ActionList1Update();
        for (QAction* a : f.findChildren<QAction*>())
            enabledDuringSearch += a->isEnabled();
        QVERIFY(!f.TimerMb.isActive());
        QVERIFY(QApplication::overrideCursor() &&
                QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    f.ActionSearchExecute();
    QCOMPARE(enabledDuringSearch, 0);
    QCOMPARE(rig.boxes.texts(),
             (QStringList{QStringLiteral("Найден блок ZRT-1 с адресом 3.\n\n Подключиться?"),
                          QStringLiteral("Найден блок ZRT-1 с адресом 12.\n\n Подключиться?")}));
    QCOMPARE(rig.boxes.shown[0].kind, QStringLiteral("question"));
    // Accepting fills the address edit, the spinner and the session with 12, then restarts polling
    // with a zero failure count and removes the wait cursor.
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("12"));
    QCOMPARE(f.ui.UpDown1->position(), 12);
    QCOMPARE(int(f.Session.MbAddr), 12);
    QVERIFY(f.TimerMb.isActive());
    QCOMPARE(f.Poll.FailCount, 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    rig.tick();
    QVERIFY(f.DataValid);
    QCOMPARE(f.Poll.FeatureLevel, 4);
}

void TstSearch::emptyLineProbesAllAddresses() {
    WindowRig rig;
    // A unit at 40 lies outside the probed range 1 to 32, so it is never found.
    QVERIFY(rig.startSim({"--unit", "40:5"}));
    TForm1& f = rig.makeForm();
    f.ui.EditMbAddr->setText(QStringLiteral("5"));
    f.ActionSearchExecute();
    QCOMPARE(rig.boxes.texts(),
             QStringList{QStringLiteral("Поиск завершен. Блоки ZRT-1 не найдены.")});
    QCOMPARE(rig.boxes.shown[0].kind, QStringLiteral("information"));
    const auto rx = rig.requests(32);
    QCOMPARE(rx.size(), std::size_t(32));
    // The probes go in ascending order, one 9-register read per address.
    for (int a = 1; a <= 32; ++a)
        QCOMPARE(rx[a - 1], ReadRequestHex(a, 9));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    QVERIFY(f.ui.ComboBoxCom->isEnabled() && f.ui.EditMbAddr->isEnabled() &&
            f.ui.UpDown1->isEnabled());
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("5")); // the field is left alone
    // The session keeps the last probed address, 32, while the edit keeps its 5.
    QCOMPARE(int(f.Session.MbAddr), 32);
    QVERIFY(!f.TimerMb.isActive());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Offered are exactly the units a connection would accept: version 5 is, 0 and 6 are not.
void TstSearch::declinedUnitAndUnsupportedOnes() {
    WindowRig rig;
    // Of the three units only version 5, at address 7, is offered. Since one was offered, the
    // closing text differs from the one for an empty line.
    QVERIFY(rig.startSim({"--unit", "2:0", "--unit", "5:6", "--unit", "7:5"}));
    TForm1& f = rig.makeForm();
    f.ActionSearchExecute();
    QCOMPARE(rig.boxes.texts(),
             (QStringList{QStringLiteral("Найден блок ZRT-1 с адресом 7.\n\n Подключиться?"),
                          QStringLiteral("Поиск завершен. Другие блоки ZRT-1 не найдены.")}));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
}

void TstSearch::corruptedAnswersArePassedOver() {
    WindowRig rig;
    // With a corruption rate of 1, every answer fails its CRC check, so the unit at 4 is never
    // offered.
    QVERIFY(rig.startSim({"--unit", "4:3", "--bad-crc", "1"}));
    TForm1& f = rig.makeForm();
    f.ActionSearchExecute();
    QCOMPARE(rig.boxes.texts(),
             QStringList{QStringLiteral("Поиск завершен. Блоки ZRT-1 не найдены.")});
}

void TstSearch::busyPortShowsOnlyTheOpenFailure() {
    if (ztest::RunsUnderWine())
        QSKIP("Wine hands a serial device to every program that opens it: the refusal of a port "
              "held by another program shows only on Windows itself");
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    {
        // The other program holds the port only inside this block; it is released after the
        // search.
        const PortHeldElsewhere other("COM1");
        QVERIFY(other.held());
        f.ActionSearchExecute();
    }
    QCOMPARE(rig.boxes.texts(), QStringList{QString::fromStdString(reasons::OpenFailed("COM1"))});
    QCOMPARE(rig.boxes.shown[0].kind, QStringLiteral("stop"));
    // No request goes out within 200 ms: the search ends at the failed open.
    QVERIFY(rig.requests(0, 200).empty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstSearch::hangUpEndsTheSearch() {
    WindowRig rig;
    // The unit at 3 hangs up when its probe comes, after the one at 1 answered.
    QVERIFY(rig.startSim({"--unit", "1:5", "--unit", "3:5", "--hangup-after", "1"}));
    TForm1& f = rig.makeForm();
    // The unit at 1 is declined, so the search moves on to the unit at 3.
    rig.boxes.answers = {false};
    f.ActionSearchExecute();
    QCOMPARE(rig.boxes.texts().size(), 2);
    // Depending on when the hang-up takes effect, the probe fails on either the read or the write.
    // Both reasons are accepted, each followed by the search's closing words.
    QVERIFY2(rig.boxes.texts()[1] ==
                     QString::fromUtf8(reasons::ReadFailed) + QStringLiteral(" Поиск завершен.") ||
                 rig.boxes.texts()[1] ==
                     QString::fromUtf8(reasons::WriteFailed) + QStringLiteral(" Поиск завершен."),
             qPrintable(rig.boxes.texts()[1]));
    QCOMPARE(rig.boxes.shown[1].kind, QStringLiteral("stop"));
    QCOMPARE(f.Session.hComm, zlink::InvalidHandle);
    // After the failure the port is closed and the port list can be used again.
    QVERIFY(f.ui.ComboBoxCom->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(TstSearch)
#include "tst_search.moc"
