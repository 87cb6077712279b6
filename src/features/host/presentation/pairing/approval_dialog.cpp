/*
 * Shows one device that asks to connect and passes the user's answer on as a signal. The
 * constructor builds the widget tree once: a scroll area with the badge, the texts and the notes,
 * and below it, outside the scrolling part, the two buttons. setTexts and setDevice store the
 * language and the device, in either order, and both end in showTexts, which works out the
 * device's texts again, hides the parts that have none and calls fitToWindow. A resize ends in
 * fitToWindow too. setArmed stands apart and touches only the buttons and the focus.
 */
#include "features/host/presentation/pairing/approval_dialog.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

constexpr QRgb kAmber = 0xFFE1A13C;
constexpr QRgb kGrey = 0xFF5C6773;
constexpr QRgb kNoteRed = 0xFFD75A44;
// Whole buttons: the height of an ordinary Material button.
constexpr int kApprovalButtonHeight = 40;
// fitToWindow subtracts this margin and the spacing below as numbers, so a change to the outer
// layout has to go through these constants.
constexpr int kApprovalMargin = 24;
constexpr int kApprovalSpacing = 12;
// The room the host window leaves around a card.
constexpr int kApprovalWindowMargin = 24;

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
        // The 40 px box starts at 20, so 20 px stay free on each side of the 80 px badge; another
        // badge size needs another box.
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
        // Makes the content as wide as the viewport, so its labels wrap to the card and no
        // horizontal scroll bar is needed.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
        // setWidget turns on autoFillBackground for the content, so this rule is what keeps the
        // body from painting over the card. It finds the body by its object name, which has to
        // stay approvalBody.
        setStyleSheet(QStringLiteral("QScrollArea, QWidget#approvalBody { background: transparent; }"));
        // Tab goes between the answers only; the wheel scrolls it.
        setFocusPolicy(Qt::NoFocus);
    }

    void setContent(QWidget *content)
    {
        setWidget(content);
        content->installEventFilter(this);
    }

    // Without this the layout around the area would not ask heightForWidth and would go by
    // sizeHint, which knows nothing of the card's width.
    bool hasHeightForWidth() const override { return true; }
    // With a width of 400 and a scroll bar 16 wide the content is measured at 384. Content that
    // does not wrap answers with its size hint instead.
    int heightForWidth(int width) const override
    {
        QWidget *content = widget();
        if (!content)
            return 0;
        // As if the scroll bar were there: else the words wrap into more lines once it shows.
        const int inner = std::max(0, width - verticalScrollBar()->sizeHint().width());
        return content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        QWidget *content = widget();
        return content ? content->sizeHint() : QSize();
    }
    // Does not grow with the content, so a long name does not raise the smallest height this area
    // reports.
    QSize minimumSizeHint() const override { return {0, 48}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content's own layout changed (a longer name, a note): the card around it must
        // ask again how high this area wants to be.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

QLabel *lineLabel(const char *name, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // QLabel's default format would guess, and show a device name that contains HTML as formatted
    // text.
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
    button->setMinimumHeight(kApprovalButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Not the default button: Return answers only a button the user moved the focus to.
    button->setAutoDefault(false);
    const QString armed = QColor::fromRgba(colour).name();
    // Disarmed plainly grey, so a waiting card never looks ready.
    const QString disarmed = QStringLiteral("QPushButton:disabled { background: #E4E8EB; color: #9AA3AA;"
                                            " border: 1.5px solid #E4E8EB; }");
    // The style's min-height leaves out the border: 37 px plus 1.5 px above and below make the 40
    // px of kApprovalButtonHeight. The :disabled rule is more specific than the plain one, so it
    // wins for the filled and the outlined button alike, and its equal border keeps the size
    // unchanged.
    button->setStyleSheet(
        (filled ? QStringLiteral("QPushButton { background: %1; color: white; border: 1.5px solid %1;"
                                 " min-height: %2px; padding: 0px 16px; }")
                : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                 " min-height: %2px; padding: 0px 16px; }"))
            .arg(armed)
            .arg(kApprovalButtonHeight - 3)
        + disarmed);
    return button;
}

} // namespace

ApprovalDialog::ApprovalDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("approvalDialogContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kApprovalMargin, kApprovalMargin, kApprovalMargin, kApprovalMargin);
    outer->setSpacing(kApprovalSpacing);

    auto *scroll = new FittingScrollArea(this);
    m_scroll = scroll;
    m_scroll->setObjectName(QStringLiteral("approvalScroll"));
    auto *body = new QWidget(m_scroll);
    m_body = body;
    body->setObjectName(QStringLiteral("approvalBody"));
    body->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(kApprovalSpacing);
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
    // Bound to the object name because QLabel derives from QFrame: a plain QFrame rule would draw
    // this border round the labels inside as well. HexArgb keeps the alpha, which name() alone
    // would drop.
    nameBox->setStyleSheet(
        QStringLiteral("QFrame#approvalNameBox { background: %1; border: 1px solid %2;"
                       " border-radius: 16px; }")
            .arg(withAlpha(kAmber, 0.10).name(QColor::HexArgb), withAlpha(kAmber, 0.30).name(QColor::HexArgb)));
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(16, 12, 16, 12);
    // The view keeps a string_view, not a copy, so the ligature has to outlive it; a string
    // literal does.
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
    // Hidden until showTexts has an address for it, as are the notes box and the check line below;
    // a hidden widget takes neither room nor spacing in its layout.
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
            .arg(withAlpha(kNoteRed, 0.08).name(QColor::HexArgb), withAlpha(kNoteRed, 0.45).name(QColor::HexArgb)));
    auto *notesRow = new QHBoxLayout(m_notesBox);
    notesRow->setContentsMargins(12, 10, 12, 10);
    notesRow->setSpacing(10);
    notesRow->addWidget(new MaterialIconView("warning", 20, QColor::fromRgba(kNoteRed), false, m_notesBox), 0,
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
    layout->addStretch(1);
    // Comes after the body's layout is filled: a scroll area wants the layout in place before
    // setWidget, or the content may not show.
    scroll->setContent(body);
    outer->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reject = answerButton("rejectDevice", "close", AppColors::error, false, this);
    m_approve = answerButton("approveDevice", "check", AppColors::green, true, this);
    buttons->addWidget(m_reject, 1);
    buttons->addWidget(m_approve, 1);
    outer->addLayout(buttons);
    // The card only relays the click: it neither closes nor disarms itself, so both are up to
    // whoever receives the signal.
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

// Runs in full for a new language as for a new device, since the texts depend on both. fitToWindow
// comes last because it measures the labels, which must already have their new words and
// visibility.
void ApprovalDialog::showTexts()
{
    const ApprovalCardTexts texts = approvalCardTexts(m_view, m_strings);
    setTextIfChanged(m_name, m_view.name);
    setTextIfChanged(m_id, texts.id);
    setTextIfChanged(m_address, texts.address);
    m_address->setVisible(!texts.address.isEmpty());
    // Two notes come out as two paragraphs with an empty line between; with none, the box is
    // hidden.
    setTextIfChanged(m_notes, texts.notes.join(QStringLiteral("\n\n")));
    m_notesBox->setVisible(!texts.notes.isEmpty());
    setTextIfChanged(m_check, texts.check);
    m_check->setVisible(!texts.check.isEmpty());
    fitToWindow();
}

// A new card starts with both buttons enabled, so a card that has to wait needs setArmed(false)
// first.
void ApprovalDialog::setArmed(bool armed)
{
    if (!armed) {
        // A disabled button that keeps the focus would take Return the moment it is enabled again.
        QWidget *focused = QApplication::focusWidget();
        // Has to come before setEnabled(false): Qt moves the focus on when a focused widget is
        // disabled, and the next in line may be the other button. With no focused widget the
        // pointer is null and nothing matches.
        if (focused == m_approve || focused == m_reject)
            setFocus(Qt::OtherFocusReason);
    }
    m_approve->setEnabled(armed);
    m_reject->setEnabled(armed);
}

void ApprovalDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWindow();
}

// The room for the scrolled part is the window's height less 148: twice 24 around the card, twice
// 24 inside it, 12 of spacing and 40 of button. A window 700 high leaves 552.
void ApprovalDialog::fitToWindow()
{
    // As a window of its own the card has no host window around it to measure against, so both
    // parts keep the state they have.
    if (!window() || window() == this)
        return;
    // Measured against the window, not this card's own height, which follows from what is shown.
    const int room =
        window()->height() - 2 * kApprovalWindowMargin - 2 * kApprovalMargin - kApprovalSpacing - kApprovalButtonHeight;
    // The width inside the outer margins, 400 for a card 448 wide; the clamp keeps a card narrower
    // than its margins from asking for a negative width.
    const int width = std::max(0, this->width() - 2 * kApprovalMargin);
    const auto roomOf = [width](const QWidget *part) {
        return (part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height()) + kApprovalSpacing;
    };
    int needed = m_body->heightForWidth(width);
    for (QWidget *part : std::initializer_list<QWidget *>{m_badge, m_line})
        if (part->isHidden())
            needed += roomOf(part);
    // The badge goes first, then the line: the request and its notes are what must be read.
    const bool badge = needed <= room;
    const bool line = needed - roomOf(m_badge) <= room;
    // isHidden asks about the part itself, so it is right even before the card is on screen, when
    // isVisible would be false. Only a real change is set, because each one lays the card out
    // again and can lead back here through resizeEvent.
    if (m_badge->isHidden() == badge)
        m_badge->setVisible(badge);
    if (m_line->isHidden() == line)
        m_line->setVisible(line);
}

} // namespace bruneld
