/*
 * Fills the pairing tab and places its children by hand, without a Qt layout on the tab or the
 * card. showSnapshot sets the header's texts, hands the snapshot's code and QR data to the QR card
 * and ends in placeChildren, and so does a resize. placeChildren takes the margin off, then the
 * header, and gives what is left to the body: QR card and instructions side by side, or in a
 * column where the instructions may be hidden. The steps' texts are fixed when the constructor
 * builds them.
 */
#include "features/host/presentation/pairing/pairing_tab.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/card_frame.h"
#include "features/host/presentation/pairing/qr_card.h"
#include "features/host/presentation/window/section_header.h"
#include "features/host/view_models/host_frame_layout.h"
#include "state/app_state_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kHeaderGap = 20;
// Used beside the QR card when the body is side by side, and below it in a column.
constexpr int kBodyGap = 16;

// A teal numbered disc beside a title and a body.
class StepBullet final : public QWidget
{
public:
    StepBullet(const QString &number, const QString &title, const QString &body, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        auto *layout = new QHBoxLayout(this);
        // The disc is painted, not a widget, so the layout keeps its place free: 34 for the disc
        // and 12 of gap put the text at 46.
        layout->setContentsMargins(34 + 12, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setFont(AppTheme::font(TextStyle::titleMedium));
        titleLabel->setWordWrap(true);
        auto *bodyLabel = new QLabel(body, this);
        bodyLabel->setFont(AppTheme::font(TextStyle::bodyMedium));
        bodyLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
        bodyLabel->setWordWrap(true);
        texts->addWidget(titleLabel);
        texts->addWidget(bodyLabel);
        layout->addLayout(texts, 1);
        // Keeps the whole disc visible when the texts are lower than it.
        setMinimumHeight(34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppColors::primary));
        const QRectF disc(0, 0, 34, 34);
        painter.drawEllipse(disc);
        painter.setPen(Qt::white);
        painter.setFont(AppTheme::font(TextStyle::labelLarge));
        painter.drawText(disc, Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

} // namespace

// Stays outside the unnamed namespace: the header forward-declares it for m_instructions, and a
// class inside would be another type.
class InstructionList final : public QWidget
{
public:
    explicit InstructionList(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pairingInstructions"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->addWidget(new StepBullet(QStringLiteral("1"), QStringLiteral("Open the mobile app"),
                                         QStringLiteral("Start in Pair mode so the scan target dominates the screen."),
                                         this));
        layout->addWidget(new StepBullet(
            QStringLiteral("2"), QStringLiteral("Scan this pairing block"),
            QStringLiteral("The QR payload contains the host identity, signaling endpoint, and short-lived token."),
            this));
        layout->addWidget(
            new StepBullet(QStringLiteral("3"), QStringLiteral("Approve the device here"),
                           QStringLiteral("New phones stay pending until the host explicitly trusts them."), this));
        layout->addStretch(1);
    }
};

// The header, the QR card and the instructions are children of m_card, so their geometry is in its
// coordinates. The scope is held by reference and has to outlive the tab.
PairingTab::PairingTab(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("pairingTab"));
    m_card = new CardFrame(this);
    m_header = new SectionHeader(m_card);
    m_header->setObjectName(QStringLiteral("pairingHeader"));
    m_qrCard = new QrCard(scope.timers(), m_card);
    m_instructions = new InstructionList(m_card);
}

void PairingTab::showSnapshot(const HostDashboardSnapshot &snapshot)
{
    const AppStrings strings = AppStrings::of(m_scope);
    m_header->setTexts(strings.t(QStringLiteral("Pairing"), QStringLiteral("ペアリング")),
                       strings.t(QStringLiteral("Pair a phone"), QStringLiteral("スマートフォンをペアリング")),
                       strings.t(QStringLiteral("Scan this block from the mobile app. New devices remain pending "
                                                "until approved on this host."),
                                 QStringLiteral("モバイルアプリからこのコードを読み取ります。新しい端末は、"
                                                "このホストで承認されるまで保留になります。")));
    // setContent compares both values with what it holds, so an unchanged snapshot costs no new
    // picture.
    m_qrCard->setContent(QString::fromStdString(snapshot.pairingCode), snapshot.qrData);
    placeChildren();
}

void PairingTab::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void PairingTab::placeChildren()
{
    m_card->setGeometry(rect());
    const PairingTabLayout tab = pairingTabLayout(width(), height());
    QRect area = m_card->rect().adjusted(tab.margin, tab.margin, -tab.margin, -tab.margin);
    m_header->setVisible(tab.showsHeader);
    if (tab.showsHeader) {
        const int headerHeight = m_header->heightForWidth(area.width());
        m_header->setGeometry(area.left(), area.top(), area.width(), headerHeight);
        // setTop moves the top edge and leaves the bottom, so the area gets lower: from a top of
        // 24, a header 60 high puts it at 104.
        area.setTop(area.top() + headerHeight + kHeaderGap);
    }
    const PairingBodyLayout body = pairingBodyLayout(tab, area.width());
    if (body.sideBySide) {
        // Multiplied before dividing, as 6 / 10 alone is 0 in integers. An area 776 wide gives 456
        // to the QR card and, after the gap of 16, 304 to the instructions, which also take what
        // the rounding drops.
        const int qrWidth = (area.width() - kBodyGap) * 6 / 10;
        m_qrCard->setGeometry(area.left(), area.top(), qrWidth, area.height());
        m_instructions->setGeometry(area.left() + qrWidth + kBodyGap, area.top(), area.width() - qrWidth - kBodyGap,
                                    area.height());
        // An earlier column layout may have hidden them.
        m_instructions->show();
        return;
    }
    // A column: the card at its own size (scaled down when the space is smaller), centred at the top.
    const double scale = qrCardScale(area.width(), area.height(), QrCard::contentWidth, QrCard::contentHeight());
    const QSize cardSize(int(QrCard::contentWidth * scale), int(QrCard::contentHeight() * scale));
    m_qrCard->setGeometry(area.left() + (area.width() - cardSize.width()) / 2, area.top(), cardSize.width(),
                          cardSize.height());
    m_instructions->setVisible(body.showsInstructions);
    if (body.showsInstructions) {
        // bottom() is the last row inside the card, hence the + 1: a card 300 high at 100 ends at
        // 399 and the instructions start at 416. std::max covers a card that leaves no room below.
        const int top = m_qrCard->geometry().bottom() + 1 + kBodyGap;
        m_instructions->setGeometry(area.left(), top, area.width(), std::max(0, area.bottom() - top));
    }
}

} // namespace bruneld
