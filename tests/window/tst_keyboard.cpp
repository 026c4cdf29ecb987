// The window at the keyboard: every accelerator of the window pressed as real key events on the
// shown window, idle and connected, on every page where it matters.
#include <QtTest>

#include "tests/support/frames.h"
#include "tests/window/windowfixture.h"

namespace {

// The buttons of the window, each watched for clicks.
const char* const Buttons[] = {
    "ButtonConnect",  "ButtonDisconnect", "ButtonSearch",  "ButtonBitOpen",
    "ButtonBitClose", "ButtonBitOil",     "ButtonBitStop", "ButtonBitCln",
    "Button2",        "Button1",          "Button3",       "Button4",
};

// Writes of the command word and of the parameters in the simulator's log.
std::vector<std::string> Writes(const WindowRig& rig) {
    std::vector<std::string> out;
    for (const auto& frame : rig.requests(0, 0))
        if (frame.rfind("01 10 ", 0) == 0)
            out.push_back(frame);
    return out;
}

} // namespace

class TstKeyboard : public QObject {
    Q_OBJECT

  private slots:
    void accelerators_data();
    void accelerators();
};

void TstKeyboard::accelerators_data() {
    QTest::addColumn<QString>("state"); // idle, connected, edited (connected, a parameter typed)
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("focus");   // widget that takes the focus, or empty
    QTest::addColumn<QString>("clicked"); // button clicked once, or empty
    QTest::addColumn<QString>("write");   // how the one write on the wire begins, or empty

    const QString stop = ztest::frames::StopCommandRequest;
    const QString open = ztest::frames::OpenCommandRequest;
    const QString close = ztest::frames::CloseCommandRequest;
    const QString reset = ztest::frames::ResetCommandRequest;
    const QString none;
    // Idle: the port list and the address field take the focus, connect and search run.
    QTest::newRow("idle 1 С") << "idle" << 0 << "С"
                              << "ComboBoxCom" << none << none;
    QTest::newRow("idle 2 С") << "idle" << 1 << "С"
                              << "ComboBoxCom" << none << none;
    QTest::newRow("idle 3 С") << "idle" << 2 << "С"
                              << "ComboBoxCom" << none << none;
    QTest::newRow("idle 1 А") << "idle" << 0 << "А"
                              << "EditMbAddr" << none << none;
    QTest::newRow("idle 1 П") << "idle" << 0 << "П" << none << "ButtonConnect" << none;
    QTest::newRow("idle 3 П") << "idle" << 2 << "П" << none << "ButtonConnect" << none;
    QTest::newRow("idle 1 Т") << "idle" << 0 << "Т" << none << none << none;
    QTest::newRow("idle 1 И") << "idle" << 0 << "И" << none << "ButtonSearch" << none;
    QTest::newRow("idle 2 О") << "idle" << 1 << "О" << none << none << none;
    QTest::newRow("idle 2 З") << "idle" << 1 << "З" << none << none << none;
    QTest::newRow("idle 2 М") << "idle" << 1 << "М" << none << none << none;
    QTest::newRow("idle 2 Б") << "idle" << 1 << "Б" << none << none << none;
    QTest::newRow("idle 3 З") << "idle" << 2 << "З" << none << none << none;
    QTest::newRow("idle 1 Ы") << "idle" << 0 << "Ы" << none << "Button3" << none;
    // Connected: the port list and the address field are disabled, so their letters go on to
    // the buttons that carry the same letter, where one is shown.
    QTest::newRow("connected 1 С") << "connected" << 0 << "С" << none << none << none;
    QTest::newRow("connected 2 С") << "connected" << 1 << "С" << none << "ButtonBitStop" << stop;
    QTest::newRow("connected 3 С") << "connected" << 2 << "С" << none << none << none;
    QTest::newRow("connected 1 А") << "connected" << 0 << "А" << none << none << none;
    QTest::newRow("connected 2 О") << "connected" << 1 << "О" << none << "ButtonBitOpen" << open;
    QTest::newRow("connected 2 З") << "connected" << 1 << "З" << none << "ButtonBitClose" << close;
    QTest::newRow("connected 2 Б") << "connected" << 1 << "Б" << none << "ButtonBitCln" << reset;
    QTest::newRow("connected 2 М") << "connected" << 1 << "М" << none << none << none;
    QTest::newRow("connected 1 Т") << "connected" << 0 << "Т" << none << "ButtonDisconnect" << none;
    QTest::newRow("connected 1 П") << "connected" << 0 << "П" << none << none << none;
    QTest::newRow("connected 3 П") << "connected" << 2 << "П" << none << "Button2" << none;
    QTest::newRow("connected 3 З") << "connected" << 2 << "З" << none << none << none;
    // All ten parameters from register 13 on.
    QTest::newRow("edited 3 З") << "edited" << 2 << "З" << none << "Button1"
                                << "01 10 00 0D 00 0A 14 ";
    QTest::newRow("connected 1 Ы") << "connected" << 0 << "Ы" << none << "Button3" << none;
}

void TstKeyboard::accelerators() {
    QFETCH(QString, state);
    QFETCH(int, page);
    QFETCH(QString, letter);
    QFETCH(QString, focus);
    QFETCH(QString, clicked);
    QFETCH(QString, write);
    WindowRig rig;
    const bool connected = state != QLatin1String("idle");
    if (connected)
        QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (connected) {
        rig.connect(1);
        QVERIFY(f.DataValid);
    }
    f.ui.PageControl->setCurrentIndex(page);
    if (state == QLatin1String("edited")) {
        f.ui.EditOpen->selectAll();
        QTest::keyClicks(f.ui.EditOpen, QStringLiteral("20"));
    }
    f.ActionList1Update();
    // The focus rests on the one button without an accelerator.
    f.ui.Button4->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), f.ui.Button4);

    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    for (const char* name : Buttons)
        spies[name] = std::make_unique<QSignalSpy>(f.findChild<QAbstractButton*>(name),
                                                   &QAbstractButton::clicked);
    const auto writesBefore = connected ? Writes(rig).size() : 0;
    f.TimerMb.stop(); // the polls would only add reads

    const QKeyCombination key = QKeySequence::mnemonic(QLatin1Char('&') + letter)[0];
    QCOMPARE(key.keyboardModifiers(), Qt::AltModifier);
    // Alt goes down, then the letter (its text the small letter, as a keyboard sends it).
    QTest::sendKeyEvent(QTest::Click, &f, key.key(), letter.toLower(), Qt::AltModifier);

    if (!clicked.isEmpty())
        QVERIFY(QTest::qWaitFor([&] { return spies[clicked]->count() > 0; }, 3000));
    QTest::qWait(300); // room for a second effect that must not come
    for (const auto& [name, spy] : spies)
        QVERIFY2(spy->count() == (name == clicked ? 1 : 0), qPrintable(name));
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    else if (clicked.isEmpty())
        QCOMPARE(QApplication::focusWidget(), f.ui.Button4);
    if (connected) {
        f.TimerMb.stop();
        const auto writes = Writes(rig);
        QCOMPARE(writes.size() - writesBefore, std::size_t(write.isEmpty() ? 0 : 1));
        if (!write.isEmpty())
            QVERIFY2(QString::fromStdString(writes.back()).startsWith(write),
                     writes.back().c_str());
    }
}

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
