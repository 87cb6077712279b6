/*
 * Paints and fills the top strip of the inspector, which has two states: a placeholder shown when
 * there is no action, and a summary of the given action. The constructor builds every widget
 * except the tile icon once, and setInputs then switches between the states by visibility, text
 * and colour. It also stores the opaque start colour of the background wash and whether the
 * placeholder is shown; paintEvent reads both and adds the transparency itself. Constructing hides
 * nothing and sets no texts, so setInputs has to run before the widget is shown.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"

#include "app/app_theme.h"
#include "app/flow_layout.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_texts.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_icon_view.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/presentation/window/section_header.h"
#include "features/host/view_models/action_templates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace bruneld {

namespace {

// Opaque on purpose: setInputs compares m_washStart with colours built from this value, and
// transparency is added only while painting.
constexpr QRgb paper = 0xFFF8F2E8;
constexpr int tileSide = 82;

// A dark rounded square behind a tile icon, as the slot grid draws it.
class DarkTile final : public QWidget
{
public:
    DarkTile(int side, QWidget *parent) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(editorTileSurface));
        painter.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

// One line that ends in "…" when the text is wider than the header, so a long title never takes
// the height the body below needs. text() keeps the whole title; the tooltip shows it.
class ElidedTitle final : public QLabel
{
public:
    using QLabel::QLabel;

    // A zero minimum width lets the layout squeeze the label below the width of its text. The
    // height still comes from QLabel, so the line keeps its full height.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Worked out at every paint from the current width, so a resize needs no extra handling
        // and the stored text is never shortened.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }
};

// Makes the header's text labels. Wrapping and eliding exclude each other: a normal label wraps
// and grows in height, an elided one stays on a single line.
QLabel *label(QWidget *parent, TextStyle style, bool bold, QRgb color, bool elided = false)
{
    QLabel *made = elided ? new ElidedTitle(parent) : new QLabel(parent);
    QFont font = AppTheme::font(style);
    font.setBold(bold);
    made->setFont(font);
    made->setWordWrap(!elided);
    // Ignored drops the width hint, so a long title cannot widen the pane; the label takes
    // whatever width the row leaves it.
    if (elided)
        made->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    made->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return made;
}

} // namespace

// The chips take m_chipRow as their parent while the members are being initialised, so m_chipRow
// must stay declared before m_chips in the class.
ActionInspectorHeader::ActionInspectorHeader(QWidget *parent)
    : QWidget(parent)
    , m_washStart(QColor::fromRgba(paper))
    , m_placeholderTile(new DarkTile(56, this))
    , m_caption(label(this, TextStyle::labelMedium, true, AppColors::muted))
    , m_slotLine(label(this, TextStyle::labelMedium, false, AppColors::muted))
    , m_title(label(this, TextStyle::headlineMedium, true, AppColors::ink, true))
    , m_summary(label(this, TextStyle::bodyMedium, false, AppColors::muted))
    , m_chipRow(new QWidget(this))
    , m_chips{new InspectorSummaryChip("grid_view", m_chipRow), new InspectorSummaryChip("category", m_chipRow),
              new InspectorSummaryChip("palette", m_chipRow), new InspectorSummaryChip("vibration", m_chipRow)}
    , m_tile(new DarkTile(tileSide, this))
{
    setObjectName(QStringLiteral("actionInspectorHeader"));
    m_caption->setObjectName(QStringLiteral("inspectorHeaderCaption"));
    m_slotLine->setObjectName(QStringLiteral("inspectorHeaderSlot"));
    m_title->setObjectName(QStringLiteral("inspectorHeaderTitle"));
    m_summary->setObjectName(QStringLiteral("inspectorHeaderSummary"));
    // Same order as the icons in the initialiser list. setInputs addresses the chips by these
    // positions: 0 slot, 1 type, 2 visual, 3 haptic.
    const char *chipNames[] = {"inspectorChipSlot", "inspectorChipType", "inspectorChipVisual", "inspectorChipHaptic"};
    auto *chips = new FlowLayout(m_chipRow, 8, 8);
    for (int i = 0; i < 4; ++i) {
        m_chips[i]->setObjectName(QString::fromLatin1(chipNames[i]));
        chips->addWidget(m_chips[i]);
    }
    auto *tune = new MaterialIconView("tune", 28, QColor::fromRgba(AppColors::primary), false, m_placeholderTile);
    // The tile has no layout, so the icon is centred by hand: (56 - 28) / 2 = 14. Changing either
    // size means changing this offset.
    tune->move(14, 14);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    row->addWidget(m_placeholderTile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_caption);
    texts->addWidget(m_slotLine);
    texts->addWidget(m_title);
    texts->addWidget(m_summary);
    texts->addSpacing(6);
    texts->addWidget(m_chipRow);
    // Only the text column stretches; the tiles on both sides have fixed sizes, and setInputs
    // shows one of them at a time.
    row->addLayout(texts, 1);
    row->addWidget(m_tile, 0, Qt::AlignTop);
}

// Can be called repeatedly and in any order of states, since each branch sets again whatever the
// other one changes, such as the caption's font and colour. The action is only read during the
// call; no pointer to it is stored here.
void ActionInspectorHeader::setInputs(const AppStrings &s, const ActionDefinition *action, std::optional<int> slotIndex)
{
    m_placeholder = action == nullptr;
    setTextIfChanged(m_caption, s.t(QStringLiteral("Button Settings"), QStringLiteral("ボタン設定")));
    m_placeholderTile->setVisible(m_placeholder);
    m_slotLine->setVisible(!m_placeholder && slotIndex.has_value());
    m_title->setVisible(!m_placeholder);
    m_chipRow->setVisible(!m_placeholder);
    m_tile->setVisible(!m_placeholder);
    if (m_placeholder) {
        // The caption doubles as the placeholder's title.
        m_caption->setFont(AppTheme::font(TextStyle::titleLarge));
        m_caption->setStyleSheet(QStringLiteral("color: #10161A;"));
        setTextIfChanged(m_summary,
                         s.t(QStringLiteral("Select a button to edit its look, behavior, and gestures."),
                             QStringLiteral("ボタンを選択すると、見た目・動作・ジェスチャーをまとめて編集できます。")));
        if (m_washStart != QColor::fromRgba(paper)) {
            m_washStart = QColor::fromRgba(paper);
            update();
        }
        // Everything below dereferences the action. The hidden labels, chips and tile icon keep
        // their last contents until the next action overwrites them.
        return;
    }
    QFont captionFont = AppTheme::font(TextStyle::labelMedium);
    captionFont.setBold(true);
    m_caption->setFont(captionFont);
    m_caption->setStyleSheet(QStringLiteral("color: #5C6773;"));
    // Slot indexes count from zero and are shown from one: index 4 gives "5", and so "Settings
    // [Slot 5]". Without an index the text is empty; the slot line is then hidden, while the slot
    // chip stays with an empty value.
    const QString slot = slotIndex ? QString::number(*slotIndex + 1) : QString();
    setTextIfChanged(m_slotLine, s.t(QStringLiteral("Settings [Slot "), QStringLiteral("設定 [スロット ")) + slot
                                     + QLatin1Char(']'));
    // Trimming only decides whether the label counts as blank. "   " becomes the untitled text,
    // but " Mail " is shown with its spaces.
    const QString title = QString::fromStdString(action->label);
    setTextIfChanged(m_title, title.trimmed().isEmpty()
                                  ? s.t(QStringLiteral("Untitled Button"), QStringLiteral("無題ボタン"))
                                  : title);
    if (m_title->toolTip() != m_title->text())
        m_title->setToolTip(m_title->text());
    setTextIfChanged(m_summary, kindSummary(s, *action));
    m_chips[0]->setTexts(s.t(QStringLiteral("Slot"), QStringLiteral("スロット")), slot);
    // The length is passed along because a string_view need not end in a null character. The kind
    // label does not go through s.t, so it is the same in both languages.
    m_chips[1]->setTexts(
        s.t(QStringLiteral("Type"), QStringLiteral("種類")),
        QString::fromUtf8(actionKindLabel(action->kind).data(), qsizetype(actionKindLabel(action->kind).size())));
    m_chips[2]->setTexts(s.t(QStringLiteral("Visual"), QStringLiteral("表示")), visualModeLabel(s, *action));
    m_chips[2]->setIcon(visualModeIcon(visualModeOf(*action)));
    const std::string_view haptic = name(action->hapticPattern);
    m_chips[3]->setTexts(s.t(QStringLiteral("Haptic"), QStringLiteral("ハプティクス")),
                         QString::fromLatin1(haptic.data(), qsizetype(haptic.size())));

    const QColor accent = accentColor(action->accentValue);
    const QColor onTile = harmonizeAccent(accent, QColor::fromRgba(editorTileSurface));
    // Created with the first action, because the icon view needs one to be constructed, and reused
    // afterwards. A child added to a parent that is already visible stays hidden until show() is
    // called. It is centred at (82 - 30) / 2 = 26.
    if (!m_tileIcon) {
        m_tileIcon = new TileIconView(*action, onTile, 30, m_tile);
        m_tileIcon->setObjectName(QStringLiteral("inspectorHeaderTileIcon"));
        m_tileIcon->move((tileSide - 30) / 2, (tileSide - 30) / 2);
        m_tileIcon->show();
    } else {
        m_tileIcon->setAction(*action);
        m_tileIcon->setColor(onTile);
    }
    const QColor washStart = harmonizeAccent(accent, QColor::fromRgba(paper), 0.86);
    if (washStart != m_washStart) {
        m_washStart = washStart;
        update();
    }
}

void ActionInspectorHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient wash(QPointF(0, 0), QPointF(width(), height()));
    // A copy, so that the alpha set below does not leak into m_washStart and upset the comparison
    // in setInputs. For the placeholder the start stays fully opaque.
    QColor start = m_washStart;
    QColor end(255, 255, 255);
    if (m_placeholder) {
        end.setAlphaF(0.94);
    } else {
        start.setAlphaF(0.32);
        end.setAlphaF(0.96);
    }
    wash.setColorAt(0, start);
    wash.setColorAt(1, end);
    painter.fillRect(rect(), wash);
}

} // namespace bruneld
