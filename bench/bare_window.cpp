// The yardstick of the start-up benchmark: the least a Qt Widgets program of this kind does
// before its window is mapped. One QMainWindow with the main window's frame and size, nothing
// inside it, built with the same compiler flags and Qt as the program.
//
// Built a second time as captioned_window (ONE_CAPTION): the same window holding one caption,
// the least a window that shows any text does; text makes Qt read the system's font
// configuration and load a font before the window is mapped, which the bare window never does.
#include <QApplication>
#include <QMainWindow>
#ifdef ONE_CAPTION
#include <QLabel>
#endif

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
#ifdef ONE_CAPTION
    window.setCentralWidget(new QLabel(QStringLiteral("СОМ-порт:")));
#endif
    window.show();
    return app.exec();
}
