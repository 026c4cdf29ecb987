// The three stored connection values: loaded at start with their defaults and the
// text-to-integer rule, saved at every close.
#include <QtTest>

#include "app/settings.h"
#include "app/tupdown.h"
#include "tests/window/windowfixture.h"

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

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
    QVERIFY(QFileInfo::exists(zapp::SettingsFilePath()));
    QCOMPARE(f.ui.ComboBoxCom->count(), 255);
    QCOMPARE(f.ui.ComboBoxCom->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(f.ui.ComboBoxCom->itemText(254), QStringLiteral("COM255"));
    QCOMPARE(f.ui.ComboBoxCom->currentText(), QStringLiteral("COM1"));
    QCOMPARE(f.ui.EditMbAddr->text(), QStringLiteral("1"));
    QCOMPARE(f.Session.CommTimeout, 100);
    f.close();
    QSettings s(zapp::SettingsFilePath(), QSettings::IniFormat);
    QCOMPARE(s.value("Connection/CommPort"), QVariant(QStringLiteral("0")));
    QCOMPARE(s.value("Connection/RtuAddr"), QVariant(QStringLiteral("1")));
    QCOMPARE(s.value("Connection/Timeout"), QVariant(QStringLiteral("100")));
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
    // A value is read up to its first zero byte, whether the byte stands in the file as it is
    // or as the store's escape for it.
    QTest::newRow("zero byte in port") << QByteArray("CommPort=4\0junk\n", 16) << 4 << "1" << 100
                                       << QByteArray("CommPort=4\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("escaped zero in address")
        << QByteArray("RtuAddr=\"7\\0\"\nTimeout=\"250\\0x9\"\n") << 0 << "7" << 250
        << QByteArray("CommPort=0\nRtuAddr=7\nTimeout=250\n");
    // A value that is not text stops loading: the port before it applies, the rest default.
    QTest::newRow("typed address")
        << QByteArray("CommPort=3\nRtuAddr=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTimeout=700\n")
        << 3 << "1" << 100 << QByteArray("CommPort=3\nRtuAddr=1\nTimeout=100\n");
    QTest::newRow("list timeout") << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=1, 2\n") << 2 << "9"
                                  << 100 << QByteArray("CommPort=2\nRtuAddr=9\nTimeout=100\n");
}

void TstSettings::storedValues() {
    QFETCH(QByteArray, stored);
    QFETCH(int, port);
    QFETCH(QString, addr);
    QFETCH(int, timeout);
    QFETCH(QByteArray, saved);
    WindowRig rig;
    writeFile(zapp::SettingsFilePath(), "[Connection]\n" + stored);
    TForm1& f = rig.makeForm();
    QCOMPARE(f.ui.ComboBoxCom->currentIndex(), port);
    QCOMPARE(f.ui.EditMbAddr->text(), addr);
    QCOMPARE(f.Session.CommTimeout, timeout);
    QVERIFY(rig.boxes.shown.empty());
    f.close();
    QCOMPARE(readFile(zapp::SettingsFilePath()), "[Connection]\n" + saved);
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
    // The port is free again: another program can open it.
    QVERIFY(PortHeldElsewhere("COM1").held());
    QSettings s(zapp::SettingsFilePath(), QSettings::IniFormat);
    QCOMPARE(s.value("Connection/RtuAddr"), QVariant(QStringLiteral("1")));
}

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
