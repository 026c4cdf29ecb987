// The real message boxes: icon, caption, buttons and their Russian texts.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include "app/apptexts.h"
#include "app/messageboxes.h"
#include "tests/support/linkreasons.h"
#include "tests/window/windowfixture.h"

namespace {

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // The label that carries the text: how it reads it, and what a screen reader hears.
    Qt::TextFormat format = Qt::AutoText;
    QString heard;
};

// Looks at the box once it is up, then presses `press` on it.
void inspectNextBox(Seen& seen, QMessageBox::StandardButton press) {
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != seen.text)
                continue;
            seen.format = label->textFormat();
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label))
                seen.heard = a->text(QAccessible::Name);
        }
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
    void initTestCase() { zapp::InstallRussianQtTexts(); }
    void stopBox();
    void questionBox();
    void informationBox();
    void textShownAsWritten_data();
    void textShownAsWritten();
    void operatorTextInTheAddressMessage_data();
    void operatorTextInTheAddressMessage();
};

void TstMessageBoxes::stopBox() {
    zapp::QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Ok);
    boxes.Stop(nullptr, QString::fromUtf8(ztest::linkreasons::NoAnswer));
    QCOMPARE(seen.title, zapp::texts::AppTitle);
    QCOMPARE(seen.text, QString::fromUtf8(ztest::linkreasons::NoAnswer));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), 1);
}

void TstMessageBoxes::questionBox() {
    zapp::QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Yes);
    QVERIFY(boxes.Question(nullptr, zapp::texts::UnitFound(7)));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.title, zapp::texts::AppTitle);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    inspectNextBox(seen, QMessageBox::No);
    QVERIFY(!boxes.Question(nullptr, zapp::texts::UnitFound(7)));
}

void TstMessageBoxes::informationBox() {
    zapp::QtMessageBoxes boxes;
    Seen seen;
    inspectNextBox(seen, QMessageBox::Ok);
    boxes.Information(nullptr, zapp::texts::AboutCaption, QStringLiteral("x"));
    QCOMPARE(seen.title, QStringLiteral("О программе"));
    QCOMPARE(seen.icon, QMessageBox::Information);
}

void TstMessageBoxes::textShownAsWritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    for (const char* kind : {"stop", "question", "information"}) {
        for (const char* text : {"<b>5</b> - недопустимый адрес блока.", "&lt;5",
                                 "Время (3...255 c): <i>x</i> - недопустимое значение."})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, text))) << kind << text;
    }
}

// Text of the operator or of the unit is never read as markup: it shows character for
// character, in every kind of box.
void TstMessageBoxes::textShownAsWritten() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    zapp::QtMessageBoxes boxes;
    Seen seen;
    if (kind == QLatin1String("stop")) {
        inspectNextBox(seen, QMessageBox::Ok);
        boxes.Stop(nullptr, text);
    } else if (kind == QLatin1String("question")) {
        inspectNextBox(seen, QMessageBox::No);
        boxes.Question(nullptr, text);
    } else {
        inspectNextBox(seen, QMessageBox::Ok);
        boxes.Information(nullptr, zapp::texts::AboutCaption, text);
    }
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.heard, text);
}

void TstMessageBoxes::operatorTextInTheAddressMessage_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("bold") << "<b>5</b>";
    QTest::newRow("entity") << "&lt;5";
}

// The whole road: the operator types into the address field, connects, and the real box shows
// exactly what was typed.
void TstMessageBoxes::operatorTextInTheAddressMessage() {
    QFETCH(QString, typed);
    WindowRig rig; // a throwaway settings folder
    TForm1 form;   // the real message boxes
    form.ui.EditMbAddr->setText(typed);
    Seen seen;
    inspectNextBox(seen, QMessageBox::Ok);
    form.ActionConnectClick();
    QCOMPARE(seen.text, typed + zapp::texts::BadAddressSuffix);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.heard, typed + zapp::texts::BadAddressSuffix);
}

QTEST_MAIN(TstMessageBoxes)
#include "tst_messageboxes.moc"
