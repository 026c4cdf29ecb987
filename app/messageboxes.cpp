#include "app/messageboxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "app/apptexts.h"

namespace zapp {

namespace {

// Runs a modal box. Its text often holds what the operator typed or what the unit or the
// system reported, so it is shown character for character, never read as markup.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const QString& caption,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QWidget* parent) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtMessageBoxes::Stop(QWidget* parent, const QString& text) {
    RunBox(QMessageBox::Critical, texts::AppTitle, text, QMessageBox::Ok, parent);
}

bool QtMessageBoxes::Question(QWidget* parent, const QString& text) {
    return RunBox(QMessageBox::Question, texts::AppTitle, text, QMessageBox::Yes | QMessageBox::No,
                  parent) == QMessageBox::Yes;
}

void QtMessageBoxes::Information(QWidget* parent, const QString& caption, const QString& text) {
    RunBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
}

void InstallRussianQtTexts() {
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(qApp);
#if defined(Q_OS_WIN)
    // A Windows program carries Qt's translations in its own folder, in "translations" beside
    // the executable; Qt's own translations path points into a Qt installation, which the
    // program folder is not. tools/windows-build.sh puts qtbase_ru.qm there; windeployqt merges
    // Qt's texts into qt_ru.qm instead.
    const QString folder = QApplication::applicationDirPath() + QStringLiteral("/translations");
    const bool loaded = translator->load(QStringLiteral("qtbase_ru"), folder) ||
                        translator->load(QStringLiteral("qt_ru"), folder);
#else
    const bool loaded = translator->load(QStringLiteral("qtbase_ru"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
#endif
    if (loaded)
        QApplication::installTranslator(translator);
}

} // namespace zapp
