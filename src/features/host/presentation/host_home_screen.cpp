#include "features/host/presentation/host_home_screen.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/qr_code_image.h"
#include "shared/detached_task.h"
#include "state/app_state_scope.h"
#include "state/host_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr int kQrModuleSize = 6;

QString presenceText(const AppStateScope &scope, DevicePresence presence)
{
    switch (presence) {
    case DevicePresence::connected:
        return pickText(scope, QStringLiteral("connected"), QStringLiteral("接続中"));
    case DevicePresence::waitingApproval:
        return pickText(scope, QStringLiteral("waiting for approval"), QStringLiteral("承認待ち"));
    case DevicePresence::offline:
        break;
    }
    return pickText(scope, QStringLiteral("offline"), QStringLiteral("オフライン"));
}

QString trustText(const AppStateScope &scope, TrustLevel trust)
{
    switch (trust) {
    case TrustLevel::trusted:
        return pickText(scope, QStringLiteral("trusted"), QStringLiteral("信頼済み"));
    case TrustLevel::revoked:
        return pickText(scope, QStringLiteral("revoked"), QStringLiteral("取り消し済み"));
    case TrustLevel::pending:
        break;
    }
    return pickText(scope, QStringLiteral("pending"), QStringLiteral("保留中"));
}

} // namespace

HostHomeScreen::HostHomeScreen(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("hostHomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new RichBackdrop(this);
    outer->addWidget(backdrop);
    auto *content = new QWidget;
    backdrop->setContent(content);
    auto *layout = new QVBoxLayout(content);

    m_hostName = new QLabel(content);
    m_hostName->setObjectName(QStringLiteral("hostName"));
    m_hostName->setFont(AppTheme::font(TextStyle::headlineMedium));
    m_hostName->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hostName);

    m_pairingCode = new QLabel(content);
    m_pairingCode->setObjectName(QStringLiteral("pairingCode"));
    m_pairingCode->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pairingCode);

    m_qrCode = new QLabel(content);
    m_qrCode->setObjectName(QStringLiteral("pairingQrCode"));
    m_qrCode->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrCode);

    m_pendingPanel = new QWidget(content);
    m_pendingPanel->setObjectName(QStringLiteral("pendingDevice"));
    auto *pendingLayout = new QHBoxLayout(m_pendingPanel);
    m_pendingName = new QLabel(m_pendingPanel);
    m_pendingName->setObjectName(QStringLiteral("pendingDeviceName"));
    m_approve = new QPushButton(m_pendingPanel);
    m_approve->setObjectName(QStringLiteral("approveDevice"));
    m_reject = new QPushButton(m_pendingPanel);
    m_reject->setObjectName(QStringLiteral("rejectDevice"));
    pendingLayout->addWidget(m_pendingName, 1);
    pendingLayout->addWidget(m_approve);
    pendingLayout->addWidget(m_reject);
    layout->addWidget(m_pendingPanel);
    connect(m_approve, &QPushButton::clicked, this, &HostHomeScreen::approve);
    connect(m_reject, &QPushButton::clicked, this, &HostHomeScreen::reject);

    m_devices = new QLabel(content);
    m_devices->setObjectName(QStringLiteral("deviceList"));
    m_devices->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_devices->setTextFormat(Qt::PlainText);
    layout->addWidget(m_devices, 1);

    connect(&m_scope, &AppStateScope::refresh, this, &HostHomeScreen::refresh);
    refresh();
}

void HostHomeScreen::refresh()
{
    HostState *host = m_scope.host();
    if (!host) {
        m_hostName->setText(pickText(m_scope, QStringLiteral("Ready"), QStringLiteral("待機中")));
        m_pendingPanel->hide();
        return;
    }
    const HostDashboardSnapshot snapshot = host->toSnapshot();
    m_hostName->setText(QString::fromStdString(snapshot.hostName));
    m_pairingCode->setText(pickText(m_scope, QStringLiteral("Pairing code: "), QStringLiteral("ペアリングコード: "))
                           + QString::fromStdString(snapshot.pairingCode));
    if (snapshot.qrData != m_shownQrData) {
        m_shownQrData = snapshot.qrData;
        m_qrCode->setPixmap(QPixmap::fromImage(qrCodeImage(m_shownQrData, kQrModuleSize)));
    }

    QStringList rows;
    for (const Device &device : host->visibleDevices())
        rows << QStringLiteral("%1 — %2, %3")
                    .arg(QString::fromStdString(device.name), presenceText(m_scope, device.presence),
                         trustText(m_scope, device.trustLevel));
    m_devices->setText(rows.isEmpty() ? pickText(m_scope, QStringLiteral("No devices yet"),
                                                 QStringLiteral("デバイスはまだありません"))
                                      : rows.join(QLatin1Char('\n')));

    const auto &pending = host->pendingDevice();
    m_pendingPanel->setVisible(pending.has_value());
    if (pending)
        m_pendingName->setText(pickText(m_scope, QStringLiteral("%1 wants to pair"), QStringLiteral("%1 がペアリングを求めています"))
                                   .arg(QString::fromStdString(pending->name)));
    m_approve->setText(pickText(m_scope, QStringLiteral("Approve"), QStringLiteral("承認")));
    m_reject->setText(pickText(m_scope, QStringLiteral("Reject"), QStringLiteral("拒否")));
}

void HostHomeScreen::approve()
{
    if (HostState *host = m_scope.host())
        startDetached(host->approvePendingDevice(), "Host");
}

void HostHomeScreen::reject()
{
    if (HostState *host = m_scope.host())
        host->rejectPendingDevice();
}

} // namespace bruneld
