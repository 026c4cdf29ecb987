// The window's frame trace: off unless the logging category "zrt1.link" is enabled; when it is,
// every request and answer of a poll appears with its outcome.
#include <QtTest>

#include "app/linktracelog.h"
#include "tests/support/frames.h"
#include "tests/support/linkreasons.h"
#include "tests/window/windowfixture.h"

namespace {

QStringList g_lines;

// The trace line of a request, without its time stamp.
QString requestLine(const char* frame) {
    return QStringLiteral(" -> ") + QLatin1String(frame);
}

void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "zrt1.link")
        g_lines << message.mid(12); // without the time stamp
}

// The trace lines of one window run: `rules` enable or not, `simArgs` shape the unit's answers.
QStringList traceOf(const QString& rules, const std::vector<std::string>& simArgs, int ticks,
                    std::vector<std::string>* answers = nullptr) {
    g_lines.clear();
    QLoggingCategory::setFilterRules(rules);
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    {
        WindowRig rig;
        if (!rig.startSim(simArgs))
            return {QStringLiteral("simulator did not start")};
        rig.makeForm();
        rig.connect(ticks);
        rig.form().Disconnect();
        if (answers)
            *answers = ztest::SimProcess::WaitForFrames(rig.logFile, "tx", 2, 3000);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    return g_lines;
}

} // namespace

class TstTrace : public QObject {
    Q_OBJECT

  private slots:
    void offByDefault();
    void enabledShowsTheFramesOfAPoll();
    void failedReadNamesItsReason();
};

void TstTrace::offByDefault() {
    QCOMPARE(traceOf(QString(), {}, 2), QStringList());
    WindowRig rig;
    QVERIFY(rig.makeForm().Session.Trace == nullptr); // off costs nothing: no hook at all
}

void TstTrace::enabledShowsTheFramesOfAPoll() {
    std::vector<std::string> answers;
    const QStringList lines = traceOf(QStringLiteral("zrt1.link.debug=true"), {}, 1, &answers);
    QCOMPARE(answers.size(), std::size_t(2));
    const QStringList expected = {
        requestLine(ztest::frames::ReadVersionRequest),
        QStringLiteral(" <- %1 | ok, registers: 9").arg(QString::fromStdString(answers[0])),
        requestLine(ztest::frames::Poll23Request),
        QStringLiteral(" <- %1 | ok, registers: 23").arg(QString::fromStdString(answers[1])),
    };
    QCOMPARE(lines, expected);
}

void TstTrace::failedReadNamesItsReason() {
    const QStringList dropped = traceOf(QStringLiteral("zrt1.link.debug=true"), {"--drop", "1"}, 1);
    QCOMPARE(dropped, QStringList({requestLine(ztest::frames::ReadVersionRequest),
                                   QStringLiteral(" <- (nothing) | time-out: ") +
                                       QString::fromUtf8(ztest::linkreasons::NoAnswer)}));
    const QStringList corrupted =
        traceOf(QStringLiteral("zrt1.link.debug=true"), {"--bad-crc", "1"}, 1);
    QCOMPARE(corrupted.size(), 2);
    QVERIFY2(corrupted[1].endsWith(QStringLiteral(" | CRC error: ") +
                                   QString::fromUtf8(ztest::linkreasons::BadCrc)),
             qPrintable(corrupted[1]));
}

QTEST_MAIN(TstTrace)
#include "tst_trace.moc"
