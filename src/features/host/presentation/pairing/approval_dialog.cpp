#include "features/host/presentation/pairing/approval_dialog.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr QRgb kAmber = 0xFFE1A13C;
constexpr QRgb kGrey = 0xFF5C6773;

// The amber phone badge, 80 x 80.
class PhoneBadge final : public QWidget
{
public:
    explicit PhoneBadge(QWidget *parent) : QWidget(parent) { setFixedSize(80, 80); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kAmber, 0.12));
        painter.drawEllipse(rect());
        paintNamedIcon(painter, QRectF(20, 20, 40, 40), "smartphone", QColor::fromRgba(kAmber));
    }
};

} // namespace

ApprovalDialog::ApprovalDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("approvalDialogContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 24);
    layout->setSpacing(14);
    layout->addWidget(new PhoneBadge(this), 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("approvalTitle"));
    QFont titleFont = AppTheme::font(TextStyle::headlineMedium);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("approvalLine"));
    m_line->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kGrey).name()));
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_line);

    auto *nameBox = new QFrame(this);
    nameBox->setObjectName(QStringLiteral("approvalNameBox"));
    nameBox->setStyleSheet(
        QStringLiteral("QFrame#approvalNameBox { background: %1; border: 1px solid %2;"
                       " border-radius: 16px; }")
            .arg(withAlpha(kAmber, 0.10).name(QColor::HexArgb), withAlpha(kAmber, 0.30).name(QColor::HexArgb)));
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(16, 12, 16, 12);
    nameRow->addWidget(new MaterialIconView("smartphone", 22, QColor::fromRgba(kAmber), false, nameBox));
    m_name = new QLabel(nameBox);
    m_name->setObjectName(QStringLiteral("approvalDeviceName"));
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = AppTheme::font(TextStyle::titleMedium);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_detail = new QLabel(nameBox);
    m_detail->setObjectName(QStringLiteral("approvalDeviceDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(AppTheme::font(TextStyle::labelMedium));
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kGrey).name()));
    m_detail->setWordWrap(true);
    m_detail->hide();
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_detail);
    nameRow->addLayout(nameColumn, 1);
    layout->addWidget(nameBox);

    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("approvalDeviceCheck"));
    m_check->setTextFormat(Qt::PlainText);
    m_check->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_check->setAlignment(Qt::AlignCenter);
    m_check->setWordWrap(true);
    m_check->hide();
    layout->addWidget(m_check);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reject = new QPushButton(this);
    m_reject->setObjectName(QStringLiteral("rejectDevice"));
    m_reject->setIcon(namedIcon("close", QColor::fromRgba(AppColors::error)));
    m_reject->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1; }")
            .arg(QColor::fromRgba(AppColors::error).name()));
    m_approve = new QPushButton(this);
    m_approve->setObjectName(QStringLiteral("approveDevice"));
    m_approve->setIcon(namedIcon("check", Qt::white));
    m_approve->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; }").arg(QColor::fromRgba(AppColors::green).name()));
    buttons->addWidget(m_reject, 1);
    buttons->addWidget(m_approve, 1);
    layout->addLayout(buttons);
    connect(m_approve, &QPushButton::clicked, this, &ApprovalDialog::approveClicked);
    connect(m_reject, &QPushButton::clicked, this, &ApprovalDialog::rejectClicked);
}

void ApprovalDialog::setTexts(const AppStrings &strings)
{
    setTextIfChanged(m_title,
                     strings.t(QStringLiteral("Device connection request"), QStringLiteral("デバイス接続リクエスト")));
    setTextIfChanged(m_line, strings.t(QStringLiteral("The following device wants to connect"),
                                       QStringLiteral("以下のデバイスが接続を要求しています")));
    const QString reject = strings.t(QStringLiteral("Reject"), QStringLiteral("拒否"));
    const QString approve = strings.t(QStringLiteral("Approve"), QStringLiteral("承認"));
    m_reject->setText(reject);
    m_reject->setAccessibleName(reject);
    m_approve->setText(approve);
    m_approve->setAccessibleName(approve);
    m_checkTemplate = strings.t(QStringLiteral("Check that the phone shows %1"),
                                QStringLiteral("スマートフォンに %1 と表示されていることを確認してください"));
    setDeviceCheck(m_checkCode);
}

void ApprovalDialog::setDeviceName(const QString &name)
{
    setTextIfChanged(m_name, name);
}

void ApprovalDialog::setDeviceDetail(const QString &detail)
{
    setTextIfChanged(m_detail, detail);
    m_detail->setVisible(!detail.isEmpty());
}

void ApprovalDialog::setDeviceCheck(const QString &code)
{
    m_checkCode = code;
    setTextIfChanged(m_check, code.isEmpty() ? QString() : m_checkTemplate.arg(code));
    m_check->setVisible(!code.isEmpty());
}

void ApprovalDialog::setArmed(bool armed)
{
    m_approve->setEnabled(armed);
    m_reject->setEnabled(armed);
}

} // namespace bruneld
