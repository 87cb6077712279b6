/*
 * Draws one catalogue entry as a white rounded card with a chip for each of its variants, and
 * reports a double-click or drag together with the variant it concerns. m_selectedIndex leads:
 * selectedTemplate and accent read it, and showVariant carries it into the icon, texts, colours
 * and chips. The card's own mouse events act on the selected variant, a chip's on the variant of
 * that chip. Hover is a separate value from 0 to 1 that an animation moves and paintEvent reads.
 * An entry needs at least one template, as the constructor already looks one up.
 */
#include "features/host/presentation/action_editor/library/action_library_card.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/elided_label.h"
#include "app/flow_layout.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/action_editor/library/action_variant_chip.h"
#include "features/host/presentation/tiles/tile_icon_view.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "state/app_state_scope.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

// Passes the length because a string_view need not end in a null character. The result is a copy,
// so the view may go away afterwards.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text in the full accent on the same colour at 14 % opacity, the strength paintEvent also uses
// behind the icon.
QString pillStyle(const QColor &accent)
{
    QColor tint = accent;
    tint.setAlphaF(0.14);
    return QStringLiteral(
               "QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 9px; padding: 1px 8px; }")
        .arg(accent.name())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue())
        .arg(tint.alphaF());
}

} // namespace

ActionLibraryCard::ActionLibraryCard(AppStateScope &scope, ActionLibraryEntry entry, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("library-card-") + fromUtf8(m_entry.category) + QLatin1Char('-')
                  + fromUtf8(m_entry.title));
    setAccessibleName(fromUtf8(m_entry.title));
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    m_icon = new TileIconView(selectedTemplate(), accent(), 22, this);
    m_icon->setFixedSize(40, 40);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_title = new QLabel(fromUtf8(m_entry.title), this);
    m_title->setObjectName(QStringLiteral("libraryCardTitle"));
    m_title->setFont(AppTheme::font(TextStyle::titleMedium));
    m_title->setMinimumWidth(0);
    // Ignoring the title's own width lets a long title be cut off instead of widening the card or
    // pushing the "Featured" pill out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    m_featured = new QLabel(this);
    m_featured->setObjectName(QStringLiteral("libraryCardFeatured"));
    m_featured->setFont(AppTheme::font(TextStyle::labelMedium));
    m_featured->setVisible(m_entry.featured);
    titleRow->addWidget(m_featured, 0);
    texts->addLayout(titleRow);
    m_description = new LineLimitedLabel(2, this);
    m_description->setObjectName(QStringLiteral("libraryCardDescription"));
    m_description->setFont(AppTheme::font(TextStyle::bodyMedium));
    // Room for two lines plus 2 px: a line spacing of 20 gives 42. The font has to be set before
    // this, since the metrics come from it.
    m_description->setMaximumHeight(2 * m_description->fontMetrics().lineSpacing() + 2);
    m_descriptionFade = new QGraphicsOpacityEffect(m_description);
    m_descriptionFade->setOpacity(1);
    // Only while it fades in: at full opacity the effect draws the label straight onto the
    // painter, which draws nothing inside the side pane's kept picture.
    m_descriptionFade->setEnabled(false);
    m_description->setGraphicsEffect(m_descriptionFade);
    texts->addWidget(m_description);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto *chips = new QWidget(this);
    m_chipRow = new FlowLayout(chips, 6, 6);
    layout->addWidget(chips);

    auto *bottom = new QHBoxLayout;
    m_kind = new QLabel(this);
    m_kind->setObjectName(QStringLiteral("libraryCardKind"));
    m_kind->setFont(AppTheme::font(TextStyle::labelMedium));
    bottom->addWidget(m_kind, 0);
    m_hint = new QLabel(this);
    m_hint->setFont(AppTheme::font(TextStyle::labelMedium));
    // In a narrow pane the hint takes a second line rather than run past the card's edge.
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    bottom->addWidget(m_hint, 1);
    layout->addLayout(bottom);

    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setDuration(180);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    // The effect is switched on below full opacity and off at 1, so a finished fade leaves the
    // label drawn without it.
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double opacity = value.toDouble();
        m_descriptionFade->setOpacity(opacity);
        m_descriptionFade->setEnabled(opacity < 1);
    });
    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(180);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toDouble();
        update();
    });

    // Chips first: showVariant labels the chips in m_chips and marks the selected one. Both calls
    // need the widgets and layouts created above.
    rebuildChips();
    showVariant(false);
}

ActionLibraryCard::~ActionLibraryCard() = default;

// Throws std::out_of_range if the entry has no templates. The reference points into m_entry and is
// no longer valid once setEntry replaces that entry.
const ActionDefinition &ActionLibraryCard::selectedTemplate() const
{
    return m_entry.templates.at(static_cast<std::size_t>(m_selectedIndex)).templateAction;
}

QColor ActionLibraryCard::accent() const
{
    return accentColor(selectedTemplate().accentValue);
}

// Keeps the selection by position, not by identity. With variant 4 selected and a new entry of
// three templates, the index becomes 2.
void ActionLibraryCard::setEntry(ActionLibraryEntry entry)
{
    // Compared before the move below, which overwrites the old entry.
    const bool sameVariants = entry.templates.size() == m_entry.templates.size();
    m_entry = std::move(entry);
    m_selectedIndex = std::clamp(m_selectedIndex, 0, static_cast<int>(m_entry.templates.size()) - 1);
    m_featured->setVisible(m_entry.featured);
    // With an equal number of variants the chips stay: their handlers look the template up by
    // index when they fire, and showVariant gives them the new labels and colours.
    if (!sameVariants)
        rebuildChips();
    showVariant(false);
}

void ActionLibraryCard::rebuildChips()
{
    // Deleting a chip also takes it out of the flow layout.
    for (ActionVariantChip *chip : m_chips)
        delete chip;
    m_chips.clear();
    auto *row = m_chipRow->parentWidget();
    for (int index = 0; index < static_cast<int>(m_entry.templates.size()); ++index) {
        const ActionDefinition &each = m_entry.templates[static_cast<std::size_t>(index)].templateAction;
        auto *chip = new ActionVariantChip(fromUtf8(each.label), accentColor(each.accentValue), m_scope.timers(), row);
        // The handlers capture the position, not the template, so they still fit after setEntry
        // has replaced the entry.
        chip->setOnTap([this, index] { selectVariant(index); });
        chip->setOnDoubleTap([this, index] {
            // Places that variant; the card keeps showing its own selection.
            if (m_onSelect)
                m_onSelect(m_entry.templates.at(static_cast<std::size_t>(index)).templateAction);
        });
        // Passes the chip as the drag's source, not the whole card.
        chip->setOnDragStart([this, index, chip](QPoint grab) {
            if (m_onDragStart)
                m_onDragStart(chip, m_entry.templates.at(static_cast<std::size_t>(index)).templateAction, grab);
        });
        m_chipRow->addWidget(chip);
        m_chips.push_back(chip);
    }
}

// Choosing the current variant again is ignored, so its description does not fade in a second
// time.
void ActionLibraryCard::selectVariant(int index)
{
    if (index == m_selectedIndex || index < 0 || index >= static_cast<int>(m_entry.templates.size()))
        return;
    m_selectedIndex = index;
    showVariant(true);
}

// Brings each visible part in line with the selected variant. `animate` fades the description in
// and is set only for a change made by the user; building the card or refreshing its entry passes
// false.
void ActionLibraryCard::showVariant(bool animate)
{
    const ActionTemplateDefinition &variant = m_entry.templates.at(static_cast<std::size_t>(m_selectedIndex));
    const QColor color = accent();
    m_icon->setAction(variant.templateAction);
    m_icon->setColor(color);
    m_description->setFullText(fromUtf8(variant.description));
    m_featured->setStyleSheet(pillStyle(color));
    m_kind->setText(fromUtf8(actionKindLabel(variant.templateAction.kind)));
    // The language may have changed since the last build.
    m_featured->setText(pickText(m_scope, QStringLiteral("Featured"), QStringLiteral("注目")));
    m_hint->setText(
        pickText(m_scope, QStringLiteral("Double-click or drag"), QStringLiteral("ダブルクリック / ドラッグ")));
    m_kind->setStyleSheet(pillStyle(color));
    // Templates are indexed without a check here, which holds because rebuildChips makes exactly
    // one chip per template.
    for (int index = 0; index < static_cast<int>(m_chips.size()); ++index) {
        ActionVariantChip *chip = m_chips[static_cast<std::size_t>(index)];
        const ActionDefinition &each = m_entry.templates[static_cast<std::size_t>(index)].templateAction;
        chip->setLabel(fromUtf8(each.label));
        chip->setAccent(accentColor(each.accentValue));
        chip->setSelected(index == m_selectedIndex);
    }
    // A hidden card skips the fade. Stopping first makes a quick second choice start again from
    // transparent.
    if (animate && isVisible()) {
        m_fadeAnimation->stop();
        m_fadeAnimation->start();
    }
    update();
}

// Starts from the current hover value, so leaving halfway through does not jump: at 0.6 the
// animation runs from 0.6 down to 0.
void ActionLibraryCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

// Fading twice keeps the first effect. A widget that already has an effect is not faded, while the
// call with false removes whatever effect it has, so `source` should have none of its own.
void setLibraryDragSourceFaded(QWidget &source, bool faded)
{
    if (faded && !source.graphicsEffect()) {
        auto *fade = new QGraphicsOpacityEffect(&source);
        fade->setOpacity(0.45);
        source.setGraphicsEffect(fade);
    } else if (!faded) {
        source.setGraphicsEffect(nullptr); // deletes the effect
    }
}

void ActionLibraryCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The white box at rest (hover only grows it) covers the backdrop; its shadow does not.
    const int x = 2 + int(std::ceil(width() * 0.005)), y = int(std::ceil(height() * 0.005));
    markBackdropCover(this, 18, QMargins(x, 2 + y, x, 4 + y));
}

void ActionLibraryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover grows the card to 101 % of its resting size and deepens its shadow.
    const QRectF full = QRectF(rect()).adjusted(2, 2, -2, -4);
    const double rest = 1.0 / 1.01;
    // Runs from about 0.99 at rest to 1 under the pointer, so the box grows into space the widget
    // already has and the layout does not move.
    const double scale = rest + (1.0 - rest) * m_hover;
    QRectF box(0, 0, full.width() * scale, full.height() * scale);
    // Keeps the centre fixed, so the card grows evenly on all sides.
    box.moveCenter(full.center());
    // Three rings, each 1 px larger and fainter than the one before, make a soft shadow. Their
    // alpha is 6, 3 and 2 at rest and 16, 8 and 5 at full hover. They are drawn before the white
    // box, which covers their middle.
    for (int ring = 0; ring < 3; ++ring) {
        QColor shadow(0, 0, 0, static_cast<int>((6 + 10 * m_hover) / (ring + 1)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(box.translated(0, 1.5 + ring + 2 * m_hover).adjusted(-ring, -ring, ring, ring),
                                18 + ring, 18 + ring);
    }
    const QColor border = blendColors(QColor::fromRgba(AppColors::hairline), accent(), m_hover);
    painter.setPen(QPen(border, 1.2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 18, 18);
    // The icon's tinted tile.
    QColor tint = accent();
    tint.setAlphaF(0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // Painted by the card itself; the icon is a child widget and so draws on top of it.
    painter.drawRoundedRect(QRectF(m_icon->geometry()), 12, 12);
}

void ActionLibraryCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void ActionLibraryCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

// Only the left button can begin a drag; others go to the base class. Resetting m_dragStarted here
// allows a new drag after the last one.
void ActionLibraryCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragStarted = false;
    m_pressPoint = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ActionLibraryCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_dragStarted)
        return;
    // Distance is counted as horizontal plus vertical movement: with a start distance of 10,
    // moving 6 right and 5 down gives 11 and starts the drag.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the handler runs, so moves arriving during it do not start a second drag. If the
    // release never reaches the card, this still blocks further drags until the next press.
    m_dragStarted = true;
    // Hands over the point of the press, not the current one, so the spot first grabbed is what
    // counts.
    if (m_onDragStart)
        m_onDragStart(this, selectedTemplate(), m_pressPoint);
}

void ActionLibraryCard::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
}

// Qt sends this in place of the second press, so m_pressed stays false and moving on after a
// double-click does not start a drag.
void ActionLibraryCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_onSelect)
        m_onSelect(selectedTemplate());
}

} // namespace bruneld
