// Renders the real window, idle or connected to a simulated unit, one PNG per page:
//   zrt-window-shot OUTDIR [PREFIX] [--point-size PT] [-- zrt1-sim arguments]
// With simulator arguments the window connects to it as COM1 and polls a few times first.
// --point-size gives the window a font of that size, as a desktop with larger fonts does.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <cstdlib>
#include <iostream>

#include "tests/window/windowfixture.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: zrt-window-shot OUTDIR [PREFIX] [--point-size PT] [-- zrt1-sim "
                     "arguments]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QString prefix = QStringLiteral("window");
    std::vector<std::string> simArgs;
    bool connect = false;
    double pointSize = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--point-size" && i + 1 < argc) {
            pointSize = std::atof(argv[++i]);
            continue;
        }
        if (std::string(argv[i]) == "--") {
            connect = true;
            simArgs.assign(argv + i + 1, argv + argc);
            break;
        }
        prefix = QString::fromLocal8Bit(argv[i]);
    }
    QTranslator ru;
    if (ru.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&ru);

    WindowRig rig;
    if (connect && !rig.startSim(simArgs)) {
        std::cerr << "zrt1-sim did not start: " << rig.sim->error() << "\n";
        return 1;
    }
    TForm1& f = rig.makeForm();
    if (pointSize > 0) {
        QFont font = f.font();
        font.setPointSizeF(pointSize);
        f.setFont(font);
    }
    f.show();
    if (connect) {
        rig.connect(2);
        for (int i = 0; i < 6; ++i) {
            QThread::msleep(100);
            rig.tick();
        }
    }
    QApplication::processEvents();
    QDir().mkpath(out);
    for (int page = 0; page < 3; ++page) {
        f.ui.PageControl->setCurrentIndex(page);
        f.ActionList1Update();
        QApplication::processEvents();
        f.grab().save(out + QStringLiteral("/%1-page%2.png").arg(prefix).arg(page + 1));
    }
    for (const auto& s : rig.boxes.shown)
        std::cerr << s.kind.toStdString() << ": " << s.text.toStdString() << "\n";
    return 0;
}
