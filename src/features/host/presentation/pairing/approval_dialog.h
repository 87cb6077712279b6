#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace bruneld {

class AppStrings;

// The content of the card that asks whether a phone may connect: a badge, the title, the line,
// the device's name with its id and address, and the Reject and Approve buttons.
class ApprovalDialog final : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalDialog(QWidget *parent = nullptr);

    void setTexts(const AppStrings &strings);
    void setDeviceName(const QString &name);
    // The device id and the request's address, below the name.
    void setDeviceDetail(const QString &detail);
    // The last characters of the device id, which the waiting phone shows too.
    void setDeviceCheck(const QString &code);
    // Disarmed, Approve and Reject take no click.
    void setArmed(bool armed);

Q_SIGNALS:
    void approveClicked();
    void rejectClicked();

private:
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_check = nullptr;
    QString m_checkCode;
    QString m_checkTemplate;
    QPushButton *m_reject = nullptr;
    QPushButton *m_approve = nullptr;
};

} // namespace bruneld
