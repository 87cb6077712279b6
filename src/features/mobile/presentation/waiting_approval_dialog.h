#pragma once

// Shown while the host decides on this phone: an amber hourglass, the title, two lines, an amber
// spinner and a red Cancel. Opened with open(), never exec(); a click outside it does nothing.

#include <QDialog>

class QLabel;
class QPushButton;

namespace bruneld {

class AppStateScope;

class WaitingApprovalDialog final : public QDialog
{
    Q_OBJECT

public:
    WaitingApprovalDialog(AppStateScope &scope, QWidget *parent);

    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_cancel;
};

} // namespace bruneld
