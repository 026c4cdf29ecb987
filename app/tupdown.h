#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

// An up-down spinner: two small stacked arrow buttons that stand at the right edge of a
// companion edit (the associate) and step a whole-number position within a range.
//
// Every change made through the spinner (its arrows, the Up and Down keys on the spinner or on
// the associate, the mouse wheel, setPosition) writes the position as decimal text into the
// associate, which raises the edit's textChanged just as typing does. The other way round, when
// the associate's text becomes a whole number within the range the position follows it; any
// other text leaves the position where it was, so the last good value is kept.
class TUpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap)

  public:
    explicit TUpDown(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    void setMinimum(int minimum);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    // Whether stepping past one end of the range continues at the other end.
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap) { m_wrap = wrap; }

    int position() const { return m_position; }
    // Clamps to the range and writes the position into the associate, even when it is unchanged,
    // so that the edit always shows a valid number afterwards.
    void setPosition(int position);
    // One step of the arrows: +1 up, -1 down.
    void stepBy(int steps);

    QLineEdit* associate() const { return qobject_cast<QLineEdit*>(m_associate.data()); }
    // Binds the spinner to its edit; the spinner is enabled and disabled together with it.
    void setAssociate(QLineEdit* edit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void positionChanged(int position);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followAssociateText(const QString& text);
    void storePosition(int position);
    bool stepKey(int key);

    QToolButton* m_up;
    QToolButton* m_down;
    // Held as a plain widget: the edit's own events reach the filter while it is being
    // destroyed, when it is no longer a QLineEdit.
    QPointer<QWidget> m_associate;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_wrap = false;
    int m_wheelRemainder = 0;
};
