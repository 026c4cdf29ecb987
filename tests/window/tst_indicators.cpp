// What the indicators show for given register values, at given firmware levels.
#include <QtTest>

#include "app/tshape.h"
#include "tests/window/windowfixture.h"

namespace {

// Connects to a unit of `version`, then puts `regs` into the image and refreshes, as an
// accepted poll would.
struct Shown {
    WindowRig rig;
    TForm1* f = nullptr;
    // Starts the simulator with unit 1 at firmware level `version`, builds the form and connects
    // to address 1. Returns false when the simulator does not start, otherwise whether the form
    // took the first poll as valid.
    bool start(int version) {
        if (!rig.startSim({"--unit", "1:" + std::to_string(version)}))
            return false;
        f = &rig.makeForm();
        rig.connect(1);
        return f->DataValid;
    }
    // Each value is cut to 16 bits before it goes into the image. Both refreshes then run over the
    // whole image, so a later call also redraws registers set by earlier calls.
    void show(const std::vector<std::pair<int, int>>& regs) {
        for (auto [r, v] : regs)
            f->Poll.Regs[r] = static_cast<std::uint16_t>(v);
        f->ShowStatusBits();
        f->ShowValveStates();
    }
    // Gives the indices of the entries whose brush is lime. Disabled or hidden entries are counted
    // too when they are lime, since only the colour is checked.
    static QList<int> lit(const std::vector<TForm1::Indicator>& table) {
        QList<int> out;
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            if (table[i].shape->brushColor() == zapp::ColorLime())
                out << i;
        return out;
    }
};

} // namespace

class TstIndicators : public QObject {
    Q_OBJECT

  private slots:
    void startUpLook();
    void bitsRespectAvailability();
    void valveStateLists_data();
    void valveStateLists();
    void commandCounter();
};

void TstIndicators::startUpLook() {
    WindowRig rig;
    TForm1& f = rig.makeForm();
    // Before any connection, every entry of all six tables shows the button-face colour of its own
    // palette.
    for (const auto* table : {&f.IoShapes, &f.AbnormalShapes, &f.BlockReasonShapes,
                              &f.LastCmdShapes, &f.ValveState1Shapes, &f.ValveState2Shapes})
        for (const auto& ind : *table)
            QCOMPARE(ind.shape->brushColor(), zapp::ColorBtnFace(ind.shape->palette()));
    QCOMPARE(f.IoShapes.size(), std::size_t(16));
    QCOMPARE(f.AbnormalShapes.size(), std::size_t(14));
    QCOMPARE(f.BlockReasonShapes.size(), std::size_t(14));
    QCOMPARE(f.LastCmdShapes.size(), std::size_t(13));
    QCOMPARE(f.ValveState1Shapes.size(), std::size_t(18));
    QCOMPARE(f.ValveState2Shapes.size(), std::size_t(8));
    // Lubrication and interlock unavailable, failure and local control available.
    QVERIFY(!f.ui.Shape41->isEnabled() && !f.ui.Label62->isEnabled());
    QVERIFY(!f.ui.Shape47->isEnabled() && !f.ui.Label69->isEnabled());
    QVERIFY(f.ui.Shape79->isEnabled() && f.ui.Label94->isEnabled());
    QVERIFY(f.ui.Shape80->isEnabled() && f.ui.Label95->isEnabled());
    QVERIFY(f.ui.Shape75->isHidden() && f.ui.Label87->isHidden());
    QVERIFY(f.ui.Shape76->isHidden() && f.ui.Label88->isHidden());
    QVERIFY(!f.ui.EditCmdCount->isEnabled());
    QCOMPARE(f.ui.PageControl->currentIndex(), 0);
}

void TstIndicators::bitsRespectAvailability() {
    {
        Shown s;
        QVERIFY(s.start(3));
        // With every bit set, the lists show which entries the level lets through. Register 1
        // leaves 6, 9 and 12 to 14 dark, and register 6 leaves index 8 dark. Register 4 lights all
        // 14 entries, because the table has no shape for bits 14 and 15.
        s.show({{1, 0xFFFF}, {5, 0x0400}, {4, 0xFFFF}, {6, 0xFFFF}});
        QCOMPARE(Shown::lit(s.f->IoShapes), (QList<int>{0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 15}));
        QCOMPARE(Shown::lit(s.f->BlockReasonShapes), QList<int>{}); // interlock greyed at 3
        QVERIFY(!s.f->ui.Shape49->isEnabled());
        QCOMPARE(Shown::lit(s.f->AbnormalShapes).size(), 14); // bits 14, 15 ignored
        QCOMPARE(Shown::lit(s.f->LastCmdShapes),
                 (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    }
    {
        Shown s;
        QVERIFY(s.start(1));
        // 0x2400 sets bits 10 and 13, but only entry 10 lights. 0xE000 sets bits 13 to 15, and
        // only entries 13 and 14 light.
        s.show({{5, 0x2400}, {1, 0xE000}});
        QCOMPARE(Shown::lit(s.f->BlockReasonShapes), QList<int>{10}); // no failure at level 1
        QCOMPARE(Shown::lit(s.f->IoShapes), (QList<int>{13, 14}));
    }
}

void TstIndicators::valveStateLists_data() {
    QTest::addColumn<int>("reg2");
    QTest::addColumn<int>("reg3");
    QTest::addColumn<QList<int>>("lit1");
    QTest::addColumn<QList<int>>("lit2");
    // Register 2 picks the entry in list 1 and register 3 the entry in list 2. The expected lists
    // hold exactly one index each.
    QTest::newRow("travel to open") << 22 << 2 << QList<int>{3} << QList<int>{2};
    QTest::newRow("short code in list 1") << 2 << 4 << QList<int>{0} << QList<int>{4};
    // Codes with no entry of their own fall back to entry 0 of list 1 and entry 7 of list 2.
    QTest::newRow("unknown codes") << 100 << 9 << QList<int>{0} << QList<int>{7};
    QTest::newRow("closing hold-on") << 43 << 4 << QList<int>{11} << QList<int>{4};
    QTest::newRow("undetermined") << 6 << 6 << QList<int>{16} << QList<int>{6};
}

void TstIndicators::valveStateLists() {
    QFETCH(int, reg2);
    QFETCH(int, reg3);
    QFETCH(QList<int>, lit1);
    QFETCH(QList<int>, lit2);
    Shown s;
    QVERIFY(s.start(5));
    s.show({{2, reg2}, {3, reg3}});
    QCOMPARE(Shown::lit(s.f->ValveState1Shapes), lit1);
    QCOMPARE(Shown::lit(s.f->ValveState2Shapes), lit2);
    // The hidden entry may be "lit", but nothing visible is then.
    QVERIFY(s.f->ui.Shape76->isHidden());
}

void TstIndicators::commandCounter() {
    Shown s;
    QVERIFY(s.start(5));
    // The largest 16-bit value must show as 65535, not as a negative number.
    s.show({{7, 65535}});
    QCOMPARE(s.f->ui.EditCmdCount->text(), QStringLiteral("65535"));
    QVERIFY(s.f->ui.EditCmdCount->isEnabled());
    // The field is rewritten on every refresh, so zero replaces the earlier text.
    s.show({{7, 0}});
    QCOMPARE(s.f->ui.EditCmdCount->text(), QStringLiteral("0"));
}

QTEST_MAIN(TstIndicators)
#include "tst_indicators.moc"
