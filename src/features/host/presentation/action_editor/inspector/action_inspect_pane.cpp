/*
 * Shows how to place an action above the library of actions to place. Two updates run separately:
 * updateTexts() follows the inputs and the language, while updateLayoutMode() follows only the
 * pane's size and hides the hints and the badge when room is short. The library stays the same
 * widget throughout; new profiles are passed to it, and a selected template goes out through the
 * current inputs' onPlace.
 */
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/flow_layout.h"
#include "features/common/painters/rive_accent_badge.h"
#include "features/host/presentation/action_editor/inspector/inspect_hint_chip.h"
#include "features/host/presentation/action_editor/library/action_library.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr int kCompactBelowHeight = 260;
constexpr int kBadgeFromHeaderWidth = 300;

} // namespace

// Builds the widgets once; later calls only change their texts, fonts and visibility. Both updates
// run at the end so that the pane is complete before the first setInputs() or resize.
ActionInspectPane::ActionInspectPane(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("actionInspectPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_headerTexts = new QWidget(this);
    auto *texts = new QVBoxLayout(m_headerTexts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    m_title = new QLabel(m_headerTexts);
    m_title->setObjectName(QStringLiteral("inspectPaneTitle"));
    texts->addWidget(m_title);
    m_message = new QLabel(m_headerTexts);
    m_message->setObjectName(QStringLiteral("inspectPaneMessage"));
    m_message->setWordWrap(true);
    m_message->setFont(AppTheme::font(TextStyle::bodyMedium));
    texts->addWidget(m_message);
    m_hintRow = new QWidget(m_headerTexts);
    auto *hints = new FlowLayout(m_hintRow, 6, 6);
    // updateTexts() labels these chips by position, so their order and number must match the
    // indexes used there.
    m_hints = {new InspectHintChip("filter_alt", {}, m_hintRow), new InspectHintChip("drag_indicator", {}, m_hintRow),
               new InspectHintChip("touch_app", {}, m_hintRow)};
    for (InspectHintChip *chip : m_hints)
        hints->addWidget(chip);
    texts->addWidget(m_hintRow);
    header->addWidget(m_headerTexts, 1);
    m_badgeBox = new QWidget(this);
    // The margins of 8 on both sides leave 76 - 16 = 60, exactly the badge's size.
    m_badgeBox->setFixedSize(76, 76);
    auto *badgeLayout = new QVBoxLayout(m_badgeBox);
    badgeLayout->setContentsMargins(8, 8, 8, 8);
    m_badge = new RiveAccentBadge(60, RiveAccentBadge::defaultAsset, m_badgeBox);
    badgeLayout->addWidget(m_badge, 0, Qt::AlignCenter);
    header->addWidget(m_badgeBox, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::hairline).name()));
    layout->addWidget(divider);

    m_library = new ActionLibrary(scope, this);
    // Reads m_inputs when a template is selected, not when the handler is installed, so one
    // registration serves later setInputs() calls as well. Before the first of them onPlace is
    // empty and the selection is ignored.
    m_library->setOnSelect([this](const ActionDefinition &templateAction) {
        if (m_inputs.onPlace)
            m_inputs.onPlace(templateAction);
    });
    layout->addWidget(m_library, 1);

    updateTexts();
    updateLayoutMode();
}

ActionInspectPane::~ActionInspectPane() = default;

// The layout mode is left alone because it depends on the size only. The language is read anew in
// updateTexts(), so a switch of language reaches this pane's texts with the next call.
void ActionInspectPane::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    m_library->setProfiles(m_inputs.profiles);
    updateTexts();
}

void ActionInspectPane::setOnDragStart(ActionLibraryCard::DragStart onDragStart)
{
    m_library->setOnDragStart(std::move(onDragStart));
}

void ActionInspectPane::updateTexts()
{
    const AppStrings strings = AppStrings::of(m_scope);
    m_title->setText(strings.t(QStringLiteral("Action Inspect"), QStringLiteral("アクションインスペクト")));
    if (m_inputs.selectedSlot) {
        // Slots count from zero inside and from one on screen: index 0 reads as "Slot 1".
        const QString slot = QString::number(*m_inputs.selectedSlot + 1);
        m_message->setText(strings.t(
            QStringLiteral("Slot ") + slot
                + QStringLiteral(" is active. Choose a variant, then drag or double-click to place it."),
            QStringLiteral("スロット ") + slot
                + QStringLiteral(" が選択中です。派生アクションを選び、ドラッグまたはダブルクリックで配置します。")));
    } else {
        m_message->setText(
            strings.t(QStringLiteral("Pick a category first, then drag or double-click to place an action."),
                      QStringLiteral("最初にカテゴリを絞り込み、その後ドラッグまたはダブルクリックで配置します。")));
    }
    m_hints[0]->setLabel(strings.t(QStringLiteral("Filter first"), QStringLiteral("先に絞り込む")));
    m_hints[1]->setLabel(strings.t(QStringLiteral("Drag to slot"), QStringLiteral("ドラッグで配置")));
    // The third hint follows the selection: without a slot to place into, it asks for one first.
    m_hints[2]->setLabel(
        m_inputs.selectedSlot
            ? strings.t(QStringLiteral("Double-click to place"), QStringLiteral("ダブルクリックで配置"))
            : strings.t(QStringLiteral("Select a slot"), QStringLiteral("スロットを選択")));
}

// Chooses between the compact and the full form from the current size. With a message line spacing
// of 20 the message may be 2 * 20 + 2 = 42 high when compact and 122 otherwise; this is a cap, so
// a shorter text takes less.
void ActionInspectPane::updateLayoutMode()
{
    m_compact = height() < kCompactBelowHeight;
    m_title->setFont(AppTheme::font(m_compact ? TextStyle::titleMedium : TextStyle::titleLarge));
    // At most 2 lines compact, 6 otherwise.
    m_message->setMaximumHeight((m_compact ? 2 : 6) * m_message->fontMetrics().lineSpacing() + 2);
    m_hintRow->setVisible(!m_compact);
    // Measured from the pane's width less its side margins of 16 each, so the badge needs a pane
    // at least 332 wide: 332 - 32 = 300 shows it, 331 does not. The width does not depend on
    // whether the badge is visible, so the choice cannot flip back and forth.
    m_badgeBox->setVisible(!m_compact
                           && width() - layout()->contentsMargins().left() - layout()->contentsMargins().right()
                                  >= kBadgeFromHeaderWidth);
}

void ActionInspectPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayoutMode();
}

} // namespace bruneld
