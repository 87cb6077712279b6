/*
 * Builds the parts a settings screen is put together from: headings, cards of rows with dividers,
 * rows with texts and optional controls, a painted switch and a segmented choice. A card takes
 * over each row it is given and keeps it until removeRows(); when a row is shown or hidden from
 * outside, updateDividers() has to run afterwards. The setters for texts and icons compare with
 * what is shown first, so a refresh that changes nothing costs little. A tapped segment is
 * reported by a signal, while setCurrent() marks one without reporting a choice.
 */
#include "features/mobile/presentation/settings/settings_controls.h"

#include "app/app_theme.h"
#include "app/kept_picture_effect.h"
#include "app/rich_backdrop.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <unordered_set>
#include <vector>

namespace bruneld {

namespace {

constexpr int kIconSize = 22;

// Wrapping makes the label's height depend on its width; setSingleLine() turns that off again for
// long lists.
QLabel *rowText(TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(AppTheme::font(style));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::textColor(style));
    label->setPalette(palette);
    return label;
}

} // namespace

QColor segmentMarkColor()
{
    return blendColors(Qt::white, QColor::fromRgba(AppColors::primary), 0.22);
}

// The name becomes the object name, not the text: the label comes back empty and the caller sets
// its words.
QLabel *sectionHeading(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; padding: 10px 6px 0px 6px; }")
                             .arg(QColor::fromRgba(AppColors::muted).name()));
    // It lies straight on the moving backdrop: kept as a picture, the backdrop's frames cost it
    // a blit instead of its text drawn again.
    KeptPictureEffect::keep(*label);
    return label;
}

SettingsCard::SettingsCard(QWidget *parent) : CardFrame(parent), m_layout(new QVBoxLayout(this))
{
    // Covered up to the corners' arcs: the rows reach into the corners' squares, and each
    // backdrop frame would repaint the ones there.
    markBackdropCover(this, AppTheme::cardRadius, {}, true, true);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(0);
}

// Every row gets a divider above it, the first one included, and the two are stored as a pair so
// that they can be hidden and removed together.
void SettingsCard::addRow(QWidget *row)
{
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; margin: 0px 12px; }")
                               .arg(QColor::fromRgba(AppColors::hairline).name()));
    m_layout->addWidget(divider);
    // The card now owns the row. Changing a widget's parent also hides it, so a row that was
    // already visible has to be shown again.
    row->setParent(this);
    m_layout->addWidget(row);
    m_rows.emplace_back(row, divider);
    updateDividers();
}

// Takes rows out and destroys them along with their dividers. Each pointer must be a non-null row
// of this card, since the last loop deletes whatever it was given, found in m_rows or not.
void SettingsCard::removeRows(const std::vector<QWidget *> &rows)
{
    if (rows.empty())
        return;
    std::unordered_set<QWidget *> gone(rows.begin(), rows.end());
    std::vector<QFrame *> dividers;
    // The dividers are collected while the pairs are erased, as nothing links a row to its divider
    // afterwards.
    std::erase_if(m_rows, [&](const std::pair<QWidget *, QFrame *> &entry) {
        if (!gone.contains(entry.first))
            return false;
        dividers.push_back(entry.second);
        return true;
    });
    // With the dividers added, one lookup per layout item decides for both kinds.
    gone.insert(dividers.begin(), dividers.end());
    // Out of the layout in one pass: a widget deleted while in it is looked for among all its
    // items, which made a thousand rows cost a thousand times a thousand.
    std::vector<QLayoutItem *> kept;
    // Taken from the end, so kept fills in reverse and is put back from its own end: A B C D
    // without B is kept as D C A and returns as A C D. Deleting an item frees only the layout's
    // entry, not the widget.
    while (m_layout->count() > 0) {
        QLayoutItem *item = m_layout->takeAt(m_layout->count() - 1);
        if (item->widget() && gone.contains(item->widget()))
            delete item;
        else
            kept.push_back(item);
    }
    for (auto item = kept.rbegin(); item != kept.rend(); ++item)
        m_layout->addItem(*item);
    for (QFrame *divider : dividers)
        delete divider;
    // A row may be the sender of the very click that led here, so it must survive until control is
    // back in the event loop. Hiding it at once keeps it from being seen until then.
    for (QWidget *row : rows) {
        row->deleteLater();
        row->hide();
    }
    updateDividers();
}

// A divider shows only if its row is shown and another shown row stands above it. With the first
// of three rows hidden, the second gets none and the third gets one.
void SettingsCard::updateDividers()
{
    bool first = true;
    for (const auto &[row, divider] : m_rows) {
        // isHidden, not isVisible: the card may not be on screen yet.
        const bool shown = !row->isHidden();
        divider->setVisible(shown && !first);
        if (shown)
            first = false;
    }
}

SettingsRow::SettingsRow(std::string_view icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(new QLabel(this))
    , m_title(rowText(TextStyle::titleMedium, this))
    , m_subtitle(rowText(TextStyle::bodyMedium, this))
    , m_top(new QHBoxLayout)
    , m_outer(new QVBoxLayout(this))
{
    setFocusPolicy(Qt::NoFocus);
    // A button's own policy keeps it at its one-line width; a row wraps its texts instead.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_outer->setContentsMargins(12, 10, 12, 10);
    m_outer->setSpacing(8);
    m_outer->addLayout(m_top);
    m_top->setSpacing(12);
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_top->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all the spare width, which pushes a trailing widget to the right
    // edge.
    m_top->addLayout(texts, 1);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    setIcon(icon);
}

void SettingsRow::setTexts(const QString &title, const QString &subtitle)
{
    if (m_title->text() != title)
        m_title->setText(title);
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, so a row without a subtitle closes up around its
    // title.
    m_subtitle->setVisible(!subtitle.isEmpty());
    if (accessibleName() != title)
        setAccessibleName(title);
    // The button's own text is not drawn by paintEvent(); the title label is what shows.
    if (text() != title)
        setText(title);
}

void SettingsRow::setIcon(std::string_view icon, QRgb color)
{
    // The key holds a slash even for an empty icon, so it differs from the initial empty
    // m_iconName and the first call goes through. A colour of 0 stands for the primary colour.
    const std::string key = std::string(icon) + "/" + std::to_string(color);
    if (key == m_iconName)
        return;
    m_iconName = key;
    m_icon->setVisible(!icon.empty());
    if (!icon.empty())
        m_icon->setPixmap(
            glyphIcon(icon, color ? QColor::fromRgba(color) : QColor::fromRgba(AppColors::primary), kIconSize)
                .pixmap(kIconSize, kIconSize));
}

// The row takes ownership. A second call would add another widget beside the first, not replace
// it.
void SettingsRow::setTrailing(QWidget *trailing)
{
    m_trailing = trailing;
    trailing->setParent(this);
    m_top->addWidget(trailing, 0, Qt::AlignVCenter);
}

// Added to the outer column, so it spans the row's full width, under the icon as well as the
// texts.
void SettingsRow::setBelow(QWidget *below)
{
    below->setParent(this);
    m_outer->addWidget(below);
}

// For rows in long lists: the height no longer depends on the width, so the layout need not
// measure wrapped text for each one. The Ignored width keeps a long name from widening the row; it
// is cut off at the label's edge instead.
void SettingsRow::setSingleLine()
{
    for (QLabel *label : {m_title, m_subtitle}) {
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(false);
    setSizePolicy(policy);
}

// The row stays enabled as a widget, because disabling it would disable a switch placed inside it
// too.
void SettingsRow::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Draws only the highlight while pressed; the icon and texts are child widgets that paint
// themselves on top.
void SettingsRow::paintEvent(QPaintEvent *)
{
    if (!m_interactive || !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blendColors(Qt::white, QColor::fromRgba(AppColors::primary), 0.12));
    painter.drawRoundedRect(rect().adjusted(2, 1, -2, -1), 12, 12);
}

void SettingsRow::mousePressEvent(QMouseEvent *event)
{
    // A row without an action of its own lets the tap through to what lies beneath.
    if (!m_interactive) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed first, even if it ignored the press, so
    // it has to be passed on here as well.
    if (!m_interactive) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    // Checkable makes the base class flip the state on a click; this class only draws it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const QColor on = QColor::fromRgba(AppColors::primary);
    QColor trackColor = isChecked() ? on : QColor::fromRgba(AppColors::hairline);
    if (!isEnabled())
        trackColor.setAlphaF(0.45f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 2 units from the track all round. In a widget of 52 by 32 the track runs from
    // 1 to 51 and is 26 high, so the knob is 22 wide and starts at 3 when off and at 27 when on.
    const double diameter = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - diameter : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, diameter, diameter));
}

SegmentRow::SegmentRow(const char *namePrefix, QWidget *parent)
    : QWidget(parent)
    , m_namePrefix(QString::fromLatin1(namePrefix))
    , m_layout(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
}

// Makes the buttons anew only when their number changes; otherwise just the words are updated.
// Values, icons and order must therefore stay the same between calls with equal counts.
void SegmentRow::setSegments(const std::vector<Segment> &segments)
{
    if (m_buttons.size() != segments.size()) {
        // Deleted at once, so a different number of segments must not be set from within a handler
        // of chosen(), while the clicked button is still sending its signal.
        for (auto &[value, button] : m_buttons)
            delete button;
        m_buttons.clear();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment &segment = segments[i];
            auto *button = new QPushButton(this);
            button->setObjectName(m_namePrefix + QString::number(segment.value));
            button->setCheckable(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setFont(AppTheme::font(TextStyle::labelLarge));
            // Equal shares of the row whatever the words: five segments must fit a phone's width.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setMinimumWidth(0);
            if (!segment.icon.empty())
                button->setIcon(glyphIcon(segment.icon, QColor::fromRgba(AppColors::ink), 16));
            // Every segment but the last drops its right border, so neighbours share one line. The
            // corner rules follow the zero radius in the sheet because the later rule wins, and a
            // lone segment, both first and last, gets all four corners.
            const bool first = i == 0, last = i + 1 == segments.size();
            // One outline around the row; the marked segment filled.
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                               " border-radius: 0px; %3 %4 padding: 8px 4px; font-weight: 600; }"
                               "QPushButton:checked { background: %5; color: %1; font-weight: 800; }")
                    .arg(QColor::fromRgba(AppColors::ink).name(), QColor::fromRgba(AppColors::hairline).name(),
                         first ? QStringLiteral("border-top-left-radius: 12px; border-bottom-left-radius: 12px;")
                               : QString(),
                         last ? QStringLiteral("border-top-right-radius: 12px; border-bottom-right-radius: 12px;")
                              : QStringLiteral("border-right: none;"),
                         segmentMarkColor().name()));
            m_group->addButton(button);
            m_layout->addWidget(button, 1);
            const std::int64_t value = segment.value;
            // Bound to clicked, which setChecked() does not send, so chosen() follows a tap and
            // not setCurrent(). Tapping the segment already marked reports it again.
            connect(button, &QPushButton::clicked, this, [this, value] { Q_EMIT chosen(value); });
            m_buttons.emplace_back(segment.value, button);
        }
    }
    // Both lists have the same length by now, whichever way the test above went, so one index
    // serves both.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        QPushButton *button = m_buttons[i].second;
        if (button->text() != segments[i].text) {
            button->setText(segments[i].text);
            button->setAccessibleName(segments[i].text);
        }
    }
}

// An empty value, or one that no segment carries, leaves nothing marked.
void SegmentRow::setCurrent(std::optional<std::int64_t> value)
{
    // An exclusive group never lets the last mark go by itself: lift the rule to clear them all.
    m_group->setExclusive(false);
    for (auto &[segmentValue, button] : m_buttons) {
        // Keeps the button from sending toggled() when a stored value is merely being shown.
        const QSignalBlocker quiet(button);
        button->setChecked(value && *value == segmentValue);
    }
    m_group->setExclusive(true);
}

// Returns null when no segment has the value, so callers have to check.
QPushButton *SegmentRow::segment(std::int64_t value) const
{
    for (const auto &[segmentValue, button] : m_buttons)
        if (segmentValue == value)
            return button;
    return nullptr;
}

// Read from the buttons themselves; empty until one is marked, and again after setCurrent() has
// cleared them.
std::optional<std::int64_t> SegmentRow::current() const
{
    for (const auto &[value, button] : m_buttons)
        if (button->isChecked())
            return value;
    return std::nullopt;
}

} // namespace bruneld
