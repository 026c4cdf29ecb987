// The real message boxes: icon, caption, buttons and their Russian texts.
#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include "apptexts.h"
#include "messageboxes.h"

namespace {

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Looks at the box once it is up, then presses `press` on it.
void inspectNextBox(Seen& seen, QMessageBox::StandardButton press) {
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        seen.buttons.sort();
        box->button(press)->click();
    });
}

} // namespace

class TstMessageBoxes : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallRussianQtTexts(); }
    void stopBox();
    void questionBox();
    void informationBox();
};

void TstMessageBoxes::stopBox() {
    QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Ok);
    boxes.Stop(nullptr, QStringLiteral("Таймаут ответа блока."));
    QCOMPARE(seen.title, texts::AppTitle);
    QCOMPARE(seen.text, QStringLiteral("Таймаут ответа блока."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), 1);
}

void TstMessageBoxes::questionBox() {
    QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Yes);
    QVERIFY(boxes.Question(nullptr, texts::UnitFound(7)));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.title, texts::AppTitle);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    inspectNextBox(seen, QMessageBox::No);
    QVERIFY(!boxes.Question(nullptr, texts::UnitFound(7)));
}

void TstMessageBoxes::informationBox() {
    QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Ok);
    boxes.Information(nullptr, texts::AboutCaption, QStringLiteral("x"));
    QCOMPARE(seen.title, QStringLiteral("О программе"));
    QCOMPARE(seen.icon, QMessageBox::Information);
}

QTEST_MAIN(TstMessageBoxes)
#include "tst_messageboxes.moc"
