#pragma once

#include <QString>

class QWidget;

namespace zapp {

// Every message box of the program goes through this small layer, so that the window's
// behaviour can be driven and read in tests with a scripted stand-in.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // An error: stop icon, OK button, the application title as caption.
    virtual void Stop(QWidget* parent, const QString& text) = 0;
    // A yes-or-no question with the question icon; true for Yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    // A notice with the information icon and OK, under `caption`.
    virtual void Information(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// Makes Qt's own texts (standard buttons, edit menus) Russian, whatever the system locale.
void InstallRussianQtTexts();

// The real boxes: modal, run their own event loop, so timers keep ticking while one is open.
class QtMessageBoxes : public MessageBoxes {
  public:
    void Stop(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    void Information(QWidget* parent, const QString& caption, const QString& text) override;
};

} // namespace zapp
