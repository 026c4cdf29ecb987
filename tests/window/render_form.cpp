// zrt-render-form: builds the main window's form without any behaviour, offscreen or on a real
// display, and saves the window with each of its three pages shown as a PNG file, so that the
// layout can be looked at without a unit or a serial port.
//
//   zrt-render-form OUTDIR [--point-size PT] [--family NAME] [--lit] [--show-for MS]
//
// The window takes the tool-tip font, as the program does at start-up; --point-size and
// --family change it to try other desktop fonts. --lit shows every visible indicator lit.
// --show-for keeps the window on the screen for MS milliseconds afterwards, on its first page,
// so that a screen grabber can take it as the window system shows it.

#include "app/formsetup.h"
#include "app/tshape.h"
#include "ui_tform1.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <QToolTip>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first().startsWith('-')) {
        err << "usage: zrt-render-form OUTDIR [--point-size PT] [--family NAME] [--lit] "
               "[--show-for MS]\n";
        return 2;
    }
    const QString outDir = args.first();
    QFont font = QToolTip::font();
    bool lit = false;
    int showFor = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--point-size" && i + 1 < args.size()) {
            font.setPointSizeF(args[++i].toDouble());
        } else if (args[i] == "--family" && i + 1 < args.size()) {
            font.setFamily(args[++i]);
        } else if (args[i] == "--show-for" && i + 1 < args.size()) {
            showFor = args[++i].toInt();
        } else if (args[i] == "--lit") {
            lit = true;
        } else {
            err << "unknown argument: " << args[i] << "\n";
            return 2;
        }
    }
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }

    QWidget form;
    Ui::TForm1 ui;
    ui.setupUi(&form);
    zapp::SetUpForm(&form, ui);
    form.setFont(font);
    if (lit) {
        for (TShape* shape : form.findChildren<TShape*>())
            shape->setBrushColor(zapp::ColorLime());
    }
    form.show();

    const char* pageFiles[] = {"page1-control.png", "page2-management.png", "page3-parameters.png"};
    for (int page = 0; page < ui.PageControl->count(); ++page) {
        ui.PageControl->setCurrentIndex(page);
        QApplication::processEvents();
        const QString file = QDir(outDir).filePath(pageFiles[page]);
        if (!form.grab().save(file)) {
            err << "cannot write " << file << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "window " << form.width() << " x " << form.height() << " at "
                        << form.logicalDpiY() << " dpi, font " << form.font().family() << " "
                        << form.font().pointSizeF() << " pt\n";
    if (showFor > 0) {
        ui.PageControl->setCurrentIndex(0);
        QTimer::singleShot(showFor, &app, &QApplication::quit);
        return app.exec();
    }
    return 0;
}
