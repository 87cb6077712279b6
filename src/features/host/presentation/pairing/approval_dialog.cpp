#include "features/host/presentation/pairing/approval_dialog.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

constexpr QRgb kAmber = 0xFFE1A13C;
constexpr QRgb kGrey = 0xFF5C6773;
constexpr QRgb kRed = 0xFFD75A44;
// Whole buttons: the height of an ordinary Material button.
constexpr int kButtonHeight = 40;
// Below this window height the badge and the line give their room to the request itself.
constexpr int kCompactWindowHeight = 560;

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

// Scrolls its content only when the card is too low for it, and otherwise asks for exactly the
// height the content needs at the card's width.
class FittingScrollArea final : public QScrollArea
{
public:
    explicit FittingScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QWidget *content = widget();
        if (!content)
            return 0;
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        QWidget *content = widget();
        return content ? content->sizeHint() : QSize();
    }
    QSize minimumSizeHint() const override { return {0, 48}; }
};

QLabel *lineLabel(const char *name, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(style));
    // A phone's right-to-left letters stay inside their isolate: the line itself runs left to right.
    label->setLayoutDirection(Qt::LeftToRight);
    label->setWordWrap(true);
    return label;
}

QPushButton *answerButton(const char *name, const char *icon, QRgb colour, bool filled, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(namedIcon(icon, filled ? QColor(Qt::white) : QColor::fromRgba(colour)));
    QFont font = AppTheme::font(TextStyle::labelLarge);
    font.setWeight(QFont::Bold);
    button->setFont(font);
    button->setMinimumHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Not the default button: Return answers only a button the user moved the focus to.
    button->setAutoDefault(false);
    const QString armed = QColor::fromRgba(colour).name();
    // Disarmed plainly grey, so a waiting card never looks ready.
    const QString disarmed = QStringLiteral("QPushButton:disabled { background: #E4E8EB; color: #9AA3AA;"
                                            " border: 1.5px solid #E4E8EB; }");
    button->setStyleSheet(
        (filled ? QStringLiteral("QPushButton { background: %1; color: white; border: 1.5px solid %1;"
                                 " min-height: %2px; padding: 0px 16px; }")
                : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                 " min-height: %2px; padding: 0px 16px; }"))
            .arg(armed)
            .arg(kButtonHeight - 3)
        + disarmed);
    return button;
}

} // namespace

ApprovalDialog::ApprovalDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("approvalDialogContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 20);
    outer->setSpacing(14);

    m_scroll = new FittingScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("approvalScroll"));
    auto *body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("approvalBody"));
    body->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(12);
    m_badge = new PhoneBadge(body);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_title = new QLabel(body);
    m_title->setObjectName(QStringLiteral("approvalTitle"));
    QFont titleFont = AppTheme::font(TextStyle::headlineMedium);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_line = new QLabel(body);
    m_line->setObjectName(QStringLiteral("approvalLine"));
    m_line->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kGrey).name()));
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_line);

    auto *nameBox = new QFrame(body);
    nameBox->setObjectName(QStringLiteral("approvalNameBox"));
    nameBox->setStyleSheet(
        QStringLiteral("QFrame#approvalNameBox { background: %1; border: 1px solid %2;"
                       " border-radius: 16px; }")
            .arg(withAlpha(kAmber, 0.10).name(QColor::HexArgb), withAlpha(kAmber, 0.30).name(QColor::HexArgb)));
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(16, 12, 16, 12);
    nameRow->addWidget(new MaterialIconView("smartphone", 22, QColor::fromRgba(kAmber), false, nameBox), 0,
                       Qt::AlignTop);
    m_name = lineLabel("approvalDeviceName", TextStyle::titleMedium, nameBox);
    QFont nameFont = m_name->font();
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_id = lineLabel("approvalDeviceId", TextStyle::labelMedium, nameBox);
    m_address = lineLabel("approvalDeviceAddress", TextStyle::labelMedium, nameBox);
    for (QLabel *detail : {m_id, m_address})
        detail->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kGrey).name()));
    m_address->hide();
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_id);
    nameColumn->addWidget(m_address);
    nameRow->addLayout(nameColumn, 1);
    layout->addWidget(nameBox);

    m_notesBox = new QFrame(body);
    m_notesBox->setObjectName(QStringLiteral("approvalNotesBox"));
    m_notesBox->setStyleSheet(
        QStringLiteral("QFrame#approvalNotesBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(withAlpha(kRed, 0.08).name(QColor::HexArgb), withAlpha(kRed, 0.45).name(QColor::HexArgb)));
    auto *notesRow = new QHBoxLayout(m_notesBox);
    notesRow->setContentsMargins(12, 10, 12, 10);
    notesRow->setSpacing(10);
    notesRow->addWidget(new MaterialIconView("warning", 20, QColor::fromRgba(kRed), false, m_notesBox), 0,
                        Qt::AlignTop);
    m_notes = lineLabel("approvalNotes", TextStyle::bodyMedium, m_notesBox);
    m_notes->setStyleSheet(QStringLiteral("color: #7A2A1E;"));
    notesRow->addWidget(m_notes, 1);
    m_notesBox->hide();
    layout->addWidget(m_notesBox);

    m_check = lineLabel("approvalDeviceCheck", TextStyle::bodyMedium, body);
    m_check->setAlignment(Qt::AlignCenter);
    m_check->hide();
    layout->addWidget(m_check);
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reject = answerButton("rejectDevice", "close", AppColors::error, false, this);
    m_approve = answerButton("approveDevice", "check", AppColors::green, true, this);
    buttons->addWidget(m_reject, 1);
    buttons->addWidget(m_approve, 1);
    outer->addLayout(buttons);
    connect(m_approve, &QPushButton::clicked, this, &ApprovalDialog::approveClicked);
    connect(m_reject, &QPushButton::clicked, this, &ApprovalDialog::rejectClicked);
}

void ApprovalDialog::setTexts(const AppStrings &strings)
{
    m_strings = strings;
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
    showTexts();
}

void ApprovalDialog::setDevice(const ApprovalDeviceView &view)
{
    m_view = view;
    showTexts();
}

void ApprovalDialog::showTexts()
{
    const ApprovalCardTexts texts = approvalCardTexts(m_view, m_strings);
    setTextIfChanged(m_name, m_view.name);
    setTextIfChanged(m_id, texts.id);
    setTextIfChanged(m_address, texts.address);
    m_address->setVisible(!texts.address.isEmpty());
    setTextIfChanged(m_notes, texts.notes.join(QStringLiteral("\n\n")));
    m_notesBox->setVisible(!texts.notes.isEmpty());
    setTextIfChanged(m_check, texts.check);
    m_check->setVisible(!texts.check.isEmpty());
}

void ApprovalDialog::setArmed(bool armed)
{
    if (!armed) {
        // A disabled button that keeps the focus would take Return the moment it is enabled again.
        QWidget *focused = QApplication::focusWidget();
        if (focused == m_approve || focused == m_reject)
            setFocus(Qt::OtherFocusReason);
    }
    m_approve->setEnabled(armed);
    m_reject->setEnabled(armed);
}

void ApprovalDialog::resizeEvent(QResizeEvent *event)
{
    // Decided by the window, not by this card's own height, which follows from it.
    const bool compact = window() && window()->height() < kCompactWindowHeight;
    m_badge->setVisible(!compact);
    m_line->setVisible(!compact);
    QWidget::resizeEvent(event);
}

} // namespace bruneld
