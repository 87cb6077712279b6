#pragma once

// The host role's home screen. For now a plain pairing panel: host name, pairing code and QR
// code, the visible devices, and the approval of a pending phone. The Pairing, Profiles and
// Settings tabs replace it.

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace bruneld {

class AppStateScope;

class HostHomeScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit HostHomeScreen(AppStateScope &scope, QWidget *parent = nullptr);

private:
    void refresh();
    void approve();
    void reject();

    AppStateScope &m_scope;
    QLabel *m_hostName = nullptr;
    QLabel *m_pairingCode = nullptr;
    QLabel *m_qrCode = nullptr;
    QLabel *m_devices = nullptr;
    QWidget *m_pendingPanel = nullptr;
    QLabel *m_pendingName = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_reject = nullptr;
    std::string m_shownQrData;
};

} // namespace bruneld
