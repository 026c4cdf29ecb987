// The three stored connection values: loaded at start with their defaults and the
// text-to-integer rule, saved at every close. The store is the settings file on Linux and the
// registry on Windows; the cases of values that are not plain text differ with the store.
#include <QtTest>

#include "app/tupdown.h"
#include "tests/window/settingsstore.h"
#include "tests/window/windowfixture.h"

class TstSettings : public QObject {
    Q_OBJECT

  private slots:
    void firstStartCreatesTheStoreAndSavesDefaults();
    void storedValues_data();
    void storedValues();
    void exitButtonClosesThePortAndSaves();
};

void TstSettings::firstStartCreatesTheStoreAndSavesDefaults() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    QVERIFY(ztest::StoreExists());
    QCOMPARE(f.ui.ComboBoxCom->count(), 255);
    QCOMPARE(f.ui.ComboBoxCom->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(f.ui.ComboBoxCom->itemText(254), QStringLiteral("COM255"));
    QCOMPARE(f.ui.ComboBoxCom->currentText(), QStringLiteral("COM1"));
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("1"));
    QCOMPARE(f.Session.CommTimeout, 100);
    f.close();
    QCOMPARE(ztest::StoreContent(),
             QByteArray("[Connection]\nCommPort=0\nRtuAddr=1\nTimeout=100\n"));
}

void TstSettings::storedValues_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("last port") << QByteArray("CommPort=254\n") << 254 << "1" << 100
                               << QByteArray("CommPort=254\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("no port -1") << QByteArray("CommPort=-1\n") << -1 << "1" << 100
                                << QByteArray("CommPort=-1\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("no port 255") << QByteArray("CommPort=255\n") << -1 << "1" << 100
                                 << QByteArray("CommPort=-1\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("address low") << QByteArray("RtuAddr=0\n") << 0 << "1" << 100
                                 << QByteArray("CommPort=0\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("address high") << QByteArray("RtuAddr=40\n") << 0 << "32" << 100
                                  << QByteArray("CommPort=0\nRtuAddr=32\nTimeout=100\n");
    QTest::newRow("timeout letters") << QByteArray("Timeout=abc\n") << 0 << "1" << 100
                                     << QByteArray("CommPort=0\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("timeout hex") << QByteArray("Timeout=$1F4\nRtuAddr=x1f\n") << 0 << "31" << 500
                                 << QByteArray("CommPort=0\nRtuAddr=31\nTimeout=500\n");
    QTest::newRow("empty value") << QByteArray("CommPort=\nRtuAddr=7\n") << 0 << "7" << 100
                                 << QByteArray("CommPort=0\nRtuAddr=7\nTimeout=100\n");
    // A value is read up to its first zero byte.
    QTest::newRow("zero byte in port") << QByteArray("CommPort=4\0junk\n", 16) << 4 << "1" << 100
                                       << QByteArray("CommPort=4\nRtuAddr=1\nTimeout=100\n");
#if defined(_WIN32)
    // A value that is not a string value stops loading: the port before it applies, the rest
    // default. Expandable text is text.
    QTest::newRow("number address")
        << QByteArray("CommPort=3\nRtuAddr=dword:00000005\nTimeout=700\n") << 3 << "1" << 100
        << QByteArray("CommPort=3\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("bytes timeout")
        << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=hex:32,00,35,00,30,00,00,00\n") << 2 << "9"
        << 100 << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=100\n");
    QTest::newRow("text list timeout")
        << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=hex(7):32,00,35,00,30,00,00,00,00,00\n") << 2
        << "9" << 100 << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=100\n");
    QTest::newRow("expandable timeout")
        << QByteArray("Timeout=hex(2):32,00,35,00,30,00,00,00\n") << 0 << "1" << 250
        << QByteArray("CommPort=0\nRtuAddr=1\nTimeout=250\n");
    QTest::newRow("string value without data")
        << QByteArray("CommPort=hex(1):\nRtuAddr=7\n") << 0 << "7" << 100
        << QByteArray("CommPort=0\nRtuAddr=7\nTimeout=100\n");
#else
    // The same, with the byte as the store's escape for it.
    QTest::newRow("escaped zero in address")
        << QByteArray("RtuAddr=\"7\\0\"\nTimeout=\"250\\0x9\"\n") << 0 << "7" << 250
        << QByteArray("CommPort=0\nRtuAddr=7\nTimeout=250\n");
    // A value that is not text stops loading: the port before it applies, the rest default.
    QTest::newRow("typed address")
        << QByteArray("CommPort=3\nRtuAddr=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTimeout=700\n")
        << 3 << "1" << 100 << QByteArray("CommPort=3\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("list timeout") << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=1, 2\n") << 2 << "9"
                                  << 100 << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=100\n");
#endif
}

void TstSettings::storedValues() {
    QFETCH(QByteArray, stored);
    QFETCH(int, port);
    QFETCH(QString, addr);
    QFETCH(int, timeout);
    QFETCH(QByteArray, saved);
    WindowRig rig;
    ztest::PutConnection(stored);
    TForm1& f = rig.makeForm();
    QCOMPARE(f.ui.ComboBoxCom->currentIndex(), port);
    QCOMPARE(f.ui.EditMbAddr->text(), addr);
    QCOMPARE(f.Session.CommTimeout, timeout);
    QVERIFY(rig.boxes.shown.empty());
    f.close();
    QCOMPARE(ztest::StoreContent(), "[Connection]\n" + saved);
}

void TstSettings::exitButtonClosesThePortAndSaves() {
    WindowRig rig;
    QVERIFY(rig.startSim({}));
    TForm1& f = rig.makeForm();
    f.ui.UpDown1->setPosition(1);
    rig.connect(1);
    QVERIFY(f.DataValid);
    f.show();
    QTest::mouseClick(f.ui.Button3, Qt::LeftButton);
    QVERIFY(!f.isVisible());
    // The port is free again: another program can open it (under Wine it could all along).
    QVERIFY(PortHeldElsewhere("COM1").held());
    QCOMPARE(ztest::StoreContent(),
             QByteArray("[Connection]\nCommPort=0\nRtuAddr=1\nTimeout=100\n"));
}

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
