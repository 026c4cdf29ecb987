// The About box: title, version, copyright and comment read from a file's version block.
#include <QtTest>

#include "tests/window/windowfixture.h"

class TstAbout : public QObject {
    Q_OBJECT

  private slots:
    void showsTheProgramsVersionBlock_data();
    void showsTheProgramsVersionBlock();
    void withoutVersionBlock();
};

void TstAbout::showsTheProgramsVersionBlock_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("own file") << QString();                         // this test program's block
    QTest::newRow("the program") << QStringLiteral(ZRT1SETUP_PATH); // the real executable
}

void TstAbout::showsTheProgramsVersionBlock() {
    QFETCH(QString, file);
    WindowRig rig;
    TForm1& f = rig.makeForm();
    // Both data rows expect the same text, so the test program's own block must carry the same
    // version and strings as the program.
    f.VersionFile = file;
    // The click goes through the button's signal; exactly one information box must follow.
    QTest::mouseClick(f.ui.Button4, Qt::LeftButton);
    QCOMPARE(rig.boxes.shown.size(), std::size_t(1));
    QCOMPARE(rig.boxes.shown[0].kind, QStringLiteral("information"));
    QCOMPARE(rig.boxes.shown[0].caption, QStringLiteral("О программе"));
    QCOMPARE(rig.boxes.shown[0].text, QStringLiteral("Настройка блоков ZRT-1\nВерсия 1.1.6.55\n") +
                                          QStringLiteral(ZRT_MAKER_COPYRIGHT) +
                                          QStringLiteral("\n\n") + QStringLiteral(ZRT_MAKER_WEB));
}

void TstAbout::withoutVersionBlock() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    f.VersionFile = QStringLiteral(ZRT_NO_BLOCK_PATH); // an executable of ours without a block
    f.Button4Click();
    QCOMPARE(rig.boxes.texts(),
             QStringList{QStringLiteral("Настройка блоков ZRT-1\nВерсия \n\n\n")});
    // A path that does not exist gives the same text as a file without a block.
    f.VersionFile = QStringLiteral("/nonexistent/ZRT1Setup");
    f.Button4Click();
    QCOMPARE(rig.boxes.texts().last(), QStringLiteral("Настройка блоков ZRT-1\nВерсия \n\n\n"));
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
