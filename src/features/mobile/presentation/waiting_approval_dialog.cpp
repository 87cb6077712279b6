/*
 * Covers the parent with a dark layer and a centred card that asks the user to approve the
 * connection on the host, with a code to compare and a Cancel button. The constructor builds all
 * of it once and leaves it hidden; open() fits it to the parent, shows it and takes the focus. A
 * filter on the parent repeats the placement at each resize. Cancel starts the disconnect and
 * closes the card without waiting for it to end.
 */
#include "features/mobile/presentation/waiting_approval_dialog.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/mobile/presentation/widgets/busy_spinner.h"
#include "features/mobile/view_models/pair_view_model.h"
#include "shared/identity/device_check_code.h"
#include "shared/runtime/detached_task.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

// The widest the card gets; place() narrows it when the parent is too small.
constexpr int kCardWidth = 320;
constexpr int kCardRadius = 28;

// The card's rounded surface.
class ApprovalCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No outline, only the fill. The corners outside the curve are left unpainted, so the dark
        // layer shows through there.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppColors::surface));
        painter.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    }
};

} // namespace

WaitingApprovalDialog::WaitingApprovalDialog(AppStateScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waitingApprovalDialog"));
    // Without an explicit hide, a child widget appears together with its parent; this one must
    // wait for open().
    hide();
    m_card = new ApprovalCard(this);
    m_card->setObjectName(QStringLiteral("waitingApprovalCard"));
    m_card->setFixedWidth(kCardWidth);
    // The parent must not be null. Its resizes are not delivered to its children, and place() sets
    // the geometry by hand, so the filter is how this widget learns of them.
    parent->installEventFilter(this);
    const QColor amber = QColor::fromRgba(kAmber);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 28, 24, 20);
    layout->setSpacing(14);
    auto *badge = new QLabel(m_card);
    badge->setObjectName(QStringLiteral("waitingApprovalBadge"));
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(materialIconFont(MaterialIconStyle::filled, 34));
    // The icon font draws this name as a single glyph; in an ordinary font the word itself would
    // appear.
    badge->setText(QStringLiteral("hourglass_top"));
    // The radius of 32 is half the badge's 64 px side, which makes it a circle.
    badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(242, 169, 59, 46); border-radius: 32px; }")
            .arg(amber.name()));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    m_title =
        new QLabel(pickText(scope, QStringLiteral("Waiting for approval"), QStringLiteral("接続の承認待ち")), m_card);
    m_title->setObjectName(QStringLiteral("waitingApprovalTitle"));
    m_title->setFont(AppTheme::font(TextStyle::titleLarge));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_text = new QLabel(pickText(scope,
                                 QStringLiteral("Approve the connection on the host PC.\n"
                                                "A confirmation popup is visible on the host screen."),
                                 QStringLiteral("ホスト PC 側で接続を承認してください。\n"
                                                "ホストの画面に確認ポップアップが表示されています。")),
                        m_card);
    m_text->setObjectName(QStringLiteral("waitingApprovalText"));
    m_text->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);

    const MobileReading *phone = scope.mobileReading();
    // Derived from this phone's device id, for the user to compare with what the host displays.
    // Without a phone state it stays empty.
    const QString code = phone ? QString::fromStdString(deviceCheckCode(phone->deviceId())) : QString();
    m_check = new QLabel(pickText(scope, QStringLiteral("Check that the host shows %1"),
                                  QStringLiteral("ホストに %1 と表示されていることを確認してください"))
                             .arg(code),
                         m_card);
    m_check->setObjectName(QStringLiteral("waitingApprovalCheck"));
    // Keeps the label from interpreting its text as markup.
    m_check->setTextFormat(Qt::PlainText);
    m_check->setFont(AppTheme::font(TextStyle::labelLarge));
    m_check->setAlignment(Qt::AlignCenter);
    m_check->setWordWrap(true);
    // With no code the whole line goes, rather than a sentence with a gap in it; the layout then
    // gives it no space.
    m_check->setVisible(!code.isEmpty());
    layout->addWidget(m_check);

    auto *spinner = new BusySpinner(scope.timers(), amber, 36, m_card);
    spinner->setObjectName(QStringLiteral("waitingApprovalSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignHCenter);

    const QString cancelText = pickText(scope, QStringLiteral("Cancel"), QStringLiteral("キャンセル"));
    m_cancel = new QPushButton(cancelText, m_card);
    m_cancel->setObjectName(QStringLiteral("waitingApprovalCancel"));
    m_cancel->setAccessibleName(cancelText);
    m_cancel->setFont(AppTheme::font(TextStyle::labelLarge));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 8px 16px; font-weight: 700; }")
                                .arg(QColor::fromRgba(kRejectRed).name()));
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    // The scope outlives every screen and finds no session once the phone state is gone.
    connect(m_cancel, &QPushButton::clicked, this, [this, &scope] {
        // Looked up at the click rather than kept from construction, because the session may have
        // gone in the meantime; the card then just closes.
        if (MobileSessionControl *session = scope.mobileSession())
            startDetached(session->disconnect(), "Mobile");
        close();
    });
}

void WaitingApprovalDialog::open()
{
    // Placed before it is shown, so the first frame already covers the parent. raise() then puts
    // it above siblings created later, which would otherwise lie on top.
    place();
    show();
    raise();
    // Focus moves into the card so that keys no longer go to the screen behind it. The button
    // passes on keys it does not use, which is how Escape reaches keyPressEvent().
    m_cancel->setFocus();
}

void WaitingApprovalDialog::place()
{
    if (QWidget *over = parentWidget())
        setGeometry(over->rect());
    // The wrapped labels make the height depend on the width. heightForWidth() gives -1 when a
    // layout has no such dependence, and the size hint serves instead.
    const int height =
        m_card->heightForWidth(kCardWidth) > 0 ? m_card->heightForWidth(kCardWidth) : m_card->sizeHint().height();
    // Leaves 16 px free on each side: a parent 300 wide gives a card of 268 at x = 16, one 1000
    // wide gives 320 at x = 340. The inner max keeps the width from going negative on a parent
    // narrower than 32.
    const int width = std::min(kCardWidth, std::max(0, this->width() - 32));
    m_card->setFixedWidth(width);
    // A card taller than the parent starts at the top edge instead of above it, so its title stays
    // in view and the overflow is at the bottom.
    m_card->setGeometry((this->width() - width) / 2, std::max(0, (this->height() - height) / 2), width, height);
}

bool WaitingApprovalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The parent still has to handle its own events; returning true would swallow them.
    return false;
}

void WaitingApprovalDialog::keyPressEvent(QKeyEvent *event)
{
    // Only Cancel ends the wait; Escape leaves the request standing and the card open.
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget, which might act on Escape itself;
        // accepting it ends it here.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WaitingApprovalDialog::mousePressEvent(QMouseEvent *event)
{
    // The scrim takes the click: nothing behind it is reached while the host decides.
    event->accept();
}

void WaitingApprovalDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 110 of 255, about 43 %, so the screen behind stays visible but dimmed. The card is
    // a child and is painted after this, on top.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
