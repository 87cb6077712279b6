#pragma once

#include "features/host/view_models/approval_tracker.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace bruneld {

// The content of the card that asks whether a phone may connect: a badge, the title, the line,
// the device's name with its id and address, what makes the request suspect, the check code,
// and the Reject and Approve buttons. The buttons keep their whole height at any window size;
// what is above them scrolls when the window is too low for it.
class ApprovalDialog final : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalDialog(QWidget *parent = nullptr);

    void setTexts(const AppStrings &strings);
    void setDevice(const ApprovalDeviceView &view);
    // Disarmed, Approve and Reject take no click and no key, and look it; the focus leaves them,
    // so a key pressed once they are armed again answers nothing until the user moves it there.
    void setArmed(bool armed);

Q_SIGNALS:
    void approveClicked();
    void rejectClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTexts();
    // Leaves out the badge, then the line, when the window is too low for the whole card.
    void fitToWindow();

    AppStrings m_strings{AppLanguage::english};
    ApprovalDeviceView m_view;
    QWidget *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_address = nullptr;
    QFrame *m_notesBox = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_check = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_reject = nullptr;
    QPushButton *m_approve = nullptr;
};

} // namespace bruneld
