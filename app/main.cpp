// ZRT1Setup: sets up and watches ZRT-1 valve control units over a Modbus RTU line.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/apptexts.h"
#include "app/commandline.h"
#include "app/fontconfigpreload.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
    if (const auto answer = zapp::CommandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    zapp::FontConfigPreload fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(zapp::texts::AppTitle);
    // Ties the window to its menu entry and icon on the desktop.
    QApplication::setDesktopFileName(QStringLiteral(ZRT_DESKTOP_ID));
    try {
        zapp::InstallRussianQtTexts();

        fonts.wait();
        TForm1 Form1;
        Form1.show();
        app.exec();
    } catch (const std::exception& e) {
        // The standard display of an error that escaped everything else; the program then
        // ends normally.
        zapp::QtMessageBoxes().Stop(nullptr, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
