// Renders the real window on Windows, connected to a unit on a COM port, one PNG per page:
//   win32_window_shot OUTDIR PORT [POLLS]
// It starts as the program does (Qt's Russian texts from the translations folder beside it),
// selects PORT, clicks Connect, lets the window's own timer poll the unit POLLS times (5 by
// default) and grabs each page. The window is then closed as the operator closes it, which
// saves the connection settings. Message boxes are printed on stderr instead of shown, since
// nobody is there to answer them. Exits non-zero when the unit did not answer.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QStyle>
#include <cstdlib>
#include <iostream>

#include "app/apptexts.h"
#include "app/messageboxes.h"
#include "app/tform1.h"

namespace {

// Message boxes that print what they would show; a question is answered No.
class PrintedBoxes : public zapp::MessageBoxes {
  public:
    void Stop(QWidget*, const QString& text) override { print("stop", text); }
    bool Question(QWidget*, const QString& text) override {
        print("question", text);
        return false;
    }
    void Information(QWidget*, const QString& caption, const QString& text) override {
        print("information", caption + QStringLiteral(": ") + text);
    }

  private:
    static void print(const char* kind, const QString& text) {
        std::cerr << kind << ": " << text.toStdString() << "\n";
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(zapp::texts::AppTitle);
    if (argc < 3) {
        std::cerr << "usage: win32_window_shot OUTDIR PORT [POLLS]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString port = QString::fromLocal8Bit(argv[2]);
    const int polls = argc > 3 ? std::atoi(argv[3]) : 5;

    zapp::InstallRussianQtTexts();
    // What a question box's buttons would say: Russian when qtbase_ru was found.
    std::cerr << "Qt texts: " << QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString()
              << " / " << QCoreApplication::translate("QPlatformTheme", "&No").toStdString()
              << "\n";

    std::cerr << "style: " << QApplication::style()->name().toStdString() << "\n";

    PrintedBoxes boxes;
    TForm1 f(&boxes);
    f.show();
    const int index = f.ui.ComboBoxCom->findText(port);
    if (index < 0) {
        std::cerr << "no port " << port.toStdString() << " in the list\n";
        return 2;
    }
    f.ui.ComboBoxCom->setCurrentIndex(index);
    QApplication::processEvents();
    f.ui.ButtonConnect->click();

    // The window polls on its own timer; its handler runs before this counter.
    int answered = 0;
    QObject::connect(&f.TimerMb, &QTimer::timeout, &f, [&] {
        if (f.DataValid)
            ++answered;
    });
    // A bound for a unit that never answers, not a measure of anything.
    const QDeadlineTimer limit(30000);
    while (answered < polls && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    std::cerr << "polls answered: " << answered << "\n";

    QDir().mkpath(out);
    for (int page = 0; page < f.ui.PageControl->count(); ++page) {
        f.ui.PageControl->setCurrentIndex(page);
        f.ActionList1Update();
        QApplication::processEvents();
        f.grab().save(out + QStringLiteral("/window-page%1.png").arg(page + 1));
    }
    f.ui.PageControl->setCurrentIndex(0);
    f.close();
    return answered >= polls ? 0 : 1;
}
