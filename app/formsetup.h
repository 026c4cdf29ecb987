#pragma once

class QAbstractButton;
class QAction;
class QWidget;

namespace Ui {
class TForm1;
}

namespace zapp {

// The form is designed at 120 pixels per inch; this is the factor that brings its sizes to the
// screen the form stands on (logical DPI / 120, so 0.8 on a standard 96-dpi desktop).
double FormScale(const QWidget* form);

// Finishes the main window right after ui.setupUi(form), with what a form file cannot say:
// a fixed dialog-style frame of the designed size scaled to the screen, centred when first shown;
// the indicators' sizes and their colours as laid out; the button pictures; the spinner bound to
// the address edit; equal widths for the field column and for rows of buttons; the first page.
void SetUpForm(QWidget* form, Ui::TForm1& ui);

// Binds a button to an action while the button keeps its own caption: the button is enabled
// exactly when the action is, and clicking the button triggers the action.
void BindButtonToAction(QAbstractButton* button, QAction* action);

} // namespace zapp
