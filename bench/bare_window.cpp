// The yardstick of the start-up benchmark: the least a Qt Widgets program of this kind does
// before its window is mapped. One QMainWindow with the main window's frame and size, nothing
// inside it, built with the same compiler flags and Qt as the program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Настройка блоков ZRT-1"));
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    // The designed client area, 671 x 918 at 120 pixels per inch, on this screen.
    const double scale = window.logicalDpiY() / 120.0;
    window.setFixedSize(qRound(671 * scale), qRound(918 * scale));
    window.show();
    return app.exec();
}
