#include "features/host/presentation/host_home_screen.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/qr_code_image.h"
#include "features/host/view_models/host_home_view_model.h"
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
    const AppStrings strings = AppStrings::of(m_scope);
    const HostState *host = m_scope.host();
    const HostHomeView view =
        host ? hostHomeView(host->toSnapshot(), host->pendingDevice(), host->clock().now(), strings)
             : hostHomeViewWithoutHost(strings);
    m_hostName->setText(view.hostName);
    m_pairingCode->setText(view.pairingCode);
    if (view.qrData != m_shownQrData) {
        m_shownQrData = view.qrData;
        m_qrCode->setPixmap(m_shownQrData.empty() ? QPixmap()
                                                  : QPixmap::fromImage(qrCodeImage(m_shownQrData, kQrModuleSize)));
    }
    m_devices->setText(view.devices);
    m_pendingPanel->setVisible(view.showsPending);
    m_pendingName->setText(view.pendingDevice);
    m_approve->setText(view.approve);
    m_reject->setText(view.reject);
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
