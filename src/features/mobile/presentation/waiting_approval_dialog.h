#pragma once

// Shown while the host decides on this phone: an amber hourglass, the title, two lines, an amber
// spinner and a red Cancel, on a card in the middle of the phone's window over a dark scrim that
// covers it all. Inside the window, not a window of its own: without a compositor a window's
// corners outside its rounded shape would be black. Opened with open(); a click outside the card
// does nothing.

#include <QWidget>

class QLabel;
class QPushButton;

namespace bruneld {

class AppStateScope;

class WaitingApprovalDialog final : public QWidget
{
    Q_OBJECT

public:
    // Covers `parent` and follows its size.
    WaitingApprovalDialog(AppStateScope &scope, QWidget *parent);

    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_card;
    QLabel *m_title;
    QLabel *m_text;
    // The last characters of this phone's device id, as the host's approval card shows them.
    QLabel *m_check;
    QPushButton *m_cancel;
};

} // namespace bruneld
