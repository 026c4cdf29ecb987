#include "messageboxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "apptexts.h"

void QtMessageBoxes::Stop(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, texts::AppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtMessageBoxes::Question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, texts::AppTitle, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void QtMessageBoxes::Information(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void InstallRussianQtTexts() {
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
