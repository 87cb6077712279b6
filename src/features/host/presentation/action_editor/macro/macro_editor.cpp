/*
 * Edits a macro's ordered task list, which is kept as JSON in the editor's inputs. Adding,
 * dropping, double-tapping a shortcut, changing a kind, deleting and writing a field all take one
 * path: copy the current list, change the copy, store it and hand it to the owner. An edit doesn't
 * touch the widgets itself; they follow when the owner calls setInputs, which matches the shortcut
 * chips and step cards to the new data by position. The drop zone only checks and decodes what is
 * dragged over it and passes the action on.
 */
#include "features/host/presentation/action_editor/macro/macro_editor.h"

#include "app/app_theme.h"
#include "app/flow_layout.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/macro/macro_task_fields.h"
#include "features/host/presentation/action_editor/macro/macro_tasks.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "shared/runtime/qt_text.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

// Opaque colours as 0xAARRGGBB. Some are spelled out again in the style sheets below, so change
// both: #5C6773 is the grey, #D6E0E8 the idle border, and rgba(215, 90, 68, 26) is the danger red
// (D7 = 215, 5A = 90, 44 = 68) at 26/255, about 10 % opacity.
constexpr QRgb grey = 0xFF5C6773;
constexpr QRgb idleFill = 0xFFF8F4EC;
constexpr QRgb idleBorder = 0xFFD6E0E8;
constexpr QRgb danger = 0xFFD75A44;

// The rounded square with the empty list's icon.
class EmptyIcon final : public QWidget
{
public:
    explicit EmptyIcon(QWidget *parent) : QWidget(parent) { setFixedSize(42, 42); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(AppColors::primary);
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const MaterialIcon icon = chromeIcon("playlist_add_rounded");
        // The 42 px square less 10 px on each side leaves 22 px for the icon.
        paintMaterialIcon(painter, QRectF(rect()).adjusted(10, 10, -10, -10), icon,
                          QColor::fromRgba(AppColors::primary));
    }
};

} // namespace

// The look depends on the highlight, the icon and the text label together, so applyLook is called
// last, once all three exist and are laid out.
MacroDropZone::MacroDropZone(QWidget *parent)
    : QWidget(parent)
    , m_highlight(new DropHoverHighlight(this, [this] { applyLook(); }))
    , m_icon(new MaterialIconView("move_down", 20, QColor::fromRgba(grey), false, this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("macroDropZone"));
    m_text->setObjectName(QStringLiteral("macroDropZoneText"));
    setAcceptDrops(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    m_text->setWordWrap(true);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyLook();
}

// Both texts are kept because applyLook picks one by the hover state; applying the look here lets
// a language change show even during a drag. The accessible name stays the idle text.
void MacroDropZone::setTexts(const QString &idle, const QString &hovering)
{
    m_idleText = idle;
    m_hoverText = hovering;
    setAccessibleName(idle);
    applyLook();
}

// Runs for new texts and whenever the highlight calls back. The hover state switches icon, weight
// and text in one step, while the level fades the colour, so during a fade the new text can still
// be partly grey.
void MacroDropZone::applyLook()
{
    const bool hovered = m_highlight->isHovered();
    const double t = m_highlight->level();
    const QColor colour = blendColors(QColor::fromRgba(grey), QColor::fromRgba(AppColors::green), t);
    const MaterialIcon icon = chromeIcon(hovered ? "download_done_rounded" : "move_down_rounded");
    m_icon->setIcon(icon.ligature, icon.style);
    m_icon->setColor(colour);
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setBold(hovered);
    m_text->setFont(font);
    const QString text = hovered ? m_hoverText : m_idleText;
    if (m_text->text() != text)
        m_text->setText(text);
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    update();
}

void MacroDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_highlight->level();
    const double width = 1 + t;
    QColor tint = QColor::fromRgba(AppColors::green);
    tint.setAlphaF(0.10);
    // The green tint over white, so the idle paper fades into it.
    const QColor hoverFill = blendColors(Qt::white, QColor::fromRgba(AppColors::green), 0.10);
    painter.setBrush(blendColors(QColor::fromRgba(idleFill), hoverFill, t));
    painter.setPen(QPen(blendColors(QColor::fromRgba(idleBorder), QColor::fromRgba(AppColors::green), t), width));
    // The pen is centred on the outline, so the box is inset by half its width to keep the stroke
    // inside the widget: at level 0.5 the pen is 1.5 px wide and the inset 0.75 px.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.drawRoundedRect(box, 16, 16);
}

// Only a payload that decodes to an action reference lights the zone up; other drags are ignored
// and leave the idle look.
void MacroDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptedActionReference(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_highlight->setHovered(true);
}

void MacroDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptedActionReference(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MacroDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    m_highlight->setHovered(false);
}

void MacroDropZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, also when the
    // payload is then refused.
    m_highlight->setHovered(false);
    const auto action = acceptedActionReference(event->mimeData());
    if (!action) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_onDropped)
        m_onDropped(*action);
}

// Builds the frame that stays for the editor's lifetime; texts, chips and step cards come with
// setInputs. Several children are created without a parent and get one only when they are added to
// a layout below, so a widget left out of its layout would be owned by nobody.
MacroEditor::MacroEditor(QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(new InspectorSectionCard("hub", this))
    , m_chipBox(new QWidget)
    , m_chipLayout(new FlowLayout(m_chipBox, 8, 8))
    , m_dropZone(new MacroDropZone)
    , m_sequence(new InspectorSectionCard("alt_route", this))
    , m_stepCount(new InspectorSummaryChip("format_list_numbered"))
    , m_addTask(new QPushButton)
    , m_empty(new QWidget)
    , m_emptyText(new QLabel)
    , m_stepLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("macroEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_shortcuts->setObjectName(QStringLiteral("macroShortcuts"));
    m_shortcuts->setIcon(chromeIcon("hub_outlined"));
    m_shortcuts->setAccent(QColor::fromRgba(AppColors::green));
    m_chipBox->setObjectName(QStringLiteral("macroShortcutChips"));
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_shortcuts->contentLayout()->addWidget(m_chipBox);
    m_shortcuts->contentLayout()->addWidget(m_dropZone);
    m_dropZone->setOnDropped([this](const ActionDefinition &action) { appendActionReference(action); });
    layout->addWidget(m_shortcuts);

    m_sequence->setObjectName(QStringLiteral("macroSequence"));
    m_sequence->setIcon(chromeIcon("alt_route_rounded"));
    m_sequence->setAccent(QColor::fromRgba(AppColors::primary));
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_stepCount->setObjectName(QStringLiteral("macroStepCount"));
    m_stepCount->setIcon(chromeIcon("format_list_numbered_rounded"));
    head->addWidget(m_stepCount, 0, Qt::AlignVCenter);
    head->addStretch(1);
    m_addTask->setObjectName(QStringLiteral("macroAddTask"));
    m_addTask->setIcon(namedIcon("add", QColor::fromRgba(AppColors::primary)));
    m_addTask->setStyleSheet(QStringLiteral("QPushButton { color: #00A7A0; background: transparent;"
                                            " border: 1px solid #00A7A0; border-radius: 16px; padding: 6px 14px; }"));
    head->addWidget(m_addTask, 0, Qt::AlignVCenter);
    m_sequence->contentLayout()->addLayout(head);

    m_empty->setObjectName(QStringLiteral("macroEmpty"));
    auto *emptyLayout = new QHBoxLayout(m_empty);
    emptyLayout->setContentsMargins(14, 14, 14, 14);
    emptyLayout->setSpacing(12);
    emptyLayout->addWidget(new EmptyIcon(m_empty), 0, Qt::AlignVCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFont(AppTheme::font(TextStyle::labelMedium));
    m_emptyText->setStyleSheet(QStringLiteral("color: #5C6773;"));
    emptyLayout->addWidget(m_emptyText, 1);
    // The selector names the object, so the border and rounding don't spread to the icon and text
    // inside; it has to match the object name set above.
    m_empty->setStyleSheet(QStringLiteral("#macroEmpty { background: #FFFFFF; border: 1px solid #D6E0E8;"
                                          " border-radius: 16px; }"));
    m_empty->setAttribute(Qt::WA_StyledBackground);
    m_sequence->contentLayout()->addWidget(m_empty);
    m_stepLayout->setContentsMargins(0, 0, 0, 0);
    m_stepLayout->setSpacing(10);
    m_sequence->contentLayout()->addLayout(m_stepLayout);
    layout->addWidget(m_sequence);

    // Connected once: the handler reads the list and the profiles at click time, so it needs no
    // renewal when the inputs change. A new step starts as a keystroke at the end of the list.
    connect(m_addTask, &QPushButton::clicked, this, [this] {
        Json tasks = steps();
        tasks.push_back(defaultTaskForKind("keystroke", m_inputs.profiles));
        updateTasks(std::move(tasks));
    });
}

MacroEditor::~MacroEditor() = default;

// Returns a copy that callers may change freely; nothing takes effect until it goes through
// updateTasks. If the stored value is an object or null, the first added task replaces it with a
// list of one.
Json MacroEditor::steps() const
{
    // Anything but a list (data from an imported file) shows as no steps.
    return m_inputs.tasks.is_array() ? m_inputs.tasks : Json::array();
}

// The one way out for edits. It stores the list and tells the owner but redraws nothing, so the
// cards show the old steps until setInputs is called. Callers make it their last step, since a
// rebuild may have run by the time it returns.
void MacroEditor::updateTasks(Json tasks)
{
    // Later handlers of the same turn build on this list, so two quick edits both survive.
    m_inputs.tasks = tasks;
    // The owner's rebuild replaces the handler while it runs.
    const auto handler = m_inputs.onTasksChanged;
    if (handler)
        handler(std::move(tasks));
}

// Stores a link, not a copy of the action: id "a1" becomes {"kind": "actionRef", "actionId":
// "a1"}. The id is read before the owner is told, so the reference needn't outlive a rebuild.
void MacroEditor::appendActionReference(const ActionDefinition &action)
{
    Json tasks = steps();
    tasks.push_back(Json{{"kind", "actionRef"}, {"actionId", action.id}});
    updateTasks(std::move(tasks));
}

void MacroEditor::setInputs(Inputs inputs)
{
    // Replaced before the rebuilds, which read everything from here. A local edit that the new
    // inputs don't carry is gone after this.
    m_inputs = std::move(inputs);
    rebuildShortcuts();
    rebuildSteps();
}

void MacroEditor::rebuildShortcuts()
{
    const AppStrings &s = m_inputs.strings;
    // These point into the candidates of the current inputs, so the list mustn't be kept beyond
    // this call.
    std::vector<const ActionDefinition *> shortcuts;
    for (const ActionReferenceCandidate &candidate : m_inputs.candidates) {
        // The macro's own action is left out, so its chips don't offer it as a step of itself.
        if (candidate.action.id != m_inputs.actionId)
            shortcuts.push_back(&candidate.action);
    }
    // The drop zone sits in this card and disappears with it when there is no other action to
    // offer.
    m_shortcuts->setVisible(!shortcuts.empty());
    m_shortcuts->setTexts(s.t(QStringLiteral("Action Shortcuts"), QStringLiteral("アクションショートカット")),
                          s.t(QStringLiteral("Append an existing action by double-clicking it or dragging it into "
                                             "the drop zone."),
                              QStringLiteral("既存アクションをダブルクリックまたはドラッグで追加できます。")));
    m_dropZone->setTexts(s.t(QStringLiteral("Drop existing deck actions here to add them as linked steps."),
                             QStringLiteral("既存アクションをここへ落としてリンク済みステップとして追加します。")),
                         s.t(QStringLiteral("Release to append this action to the sequence."),
                             QStringLiteral("離すとこのアクションをシーケンス末尾へ追加します。")));
    auto onDoubleTap = [this](const ActionDefinition &action) { appendActionReference(action); };
    // Chips are reused by position. With three chips and two shortcuts, the first two are refilled
    // and the third is removed below.
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        if (i < m_chips.size()) {
            m_chips[i]->setInputs(*shortcuts[i], onDoubleTap);
            continue;
        }
        auto *chip = new ActionReferenceShortcutChip(*shortcuts[i], onDoubleTap, m_chipBox);
        m_chipLayout->addWidget(chip);
        m_chips.push_back(chip);
    }
    while (m_chips.size() > shortcuts.size()) {
        // A chip may be the source of the drag that led here: it goes after the drag returns.
        ActionReferenceShortcutChip *chip = m_chips.back();
        m_chips.pop_back();
        // Deletion waits for the event loop, so the chip is hidden and taken out of the layout
        // now; otherwise it would keep its place until then.
        chip->hide();
        m_chipLayout->removeWidget(chip);
        chip->deleteLater();
    }
}

// Makes only what doesn't depend on a particular step. Texts, icon, selection, handlers and fields
// are set by rebuildSteps, so a card can later serve another step. The returned pointers own
// nothing: the card becomes the parent of the other widgets, and deleting it deletes them.
MacroEditor::StepWidgets MacroEditor::makeStepCard()
{
    StepWidgets step{.card = new InspectorSectionCard("keyboard"),
                     .kind = new QComboBox,
                     .remove = new QToolButton,
                     .fields = new InspectorForm};
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    step.kind->setObjectName(QStringLiteral("taskKind"));
    // Keeps the longest kind label from dictating the width, so the box can shrink in a narrow
    // panel.
    step.kind->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    step.kind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyInspectorInputDecoration(step.kind, QMargins(12, 10, 12, 10));
    // The label is for display; the kind is stored as item data, which is what the selection
    // lookup and the choice handler use.
    for (const MacroTaskKind &kind : macroTaskKinds())
        step.kind->addItem(toQString(kind.label), toQString(kind.kind));
    row->addWidget(step.kind, 1);
    step.remove->setObjectName(QStringLiteral("taskDelete"));
    step.remove->setIcon(namedIcon("delete_outline", QColor::fromRgba(danger)));
    step.remove->setIconSize(QSize(18, 18));
    step.remove->setFixedSize(40, 40);
    step.remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(215, 90, 68, 26); border: none;"
                                              " border-radius: 12px; }"));
    row->addWidget(step.remove, 0, Qt::AlignVCenter);
    step.card->contentLayout()->addLayout(row);
    step.card->contentLayout()->addWidget(step.fields);
    return step;
}

// Works by position in two passes: first the number of cards is matched to the tasks, then every
// card is refilled. Deleting the first of three steps therefore removes the third card, and the
// first two take over what were steps two and three.
void MacroEditor::rebuildSteps()
{
    const AppStrings &s = m_inputs.strings;
    // One copy serves the whole rebuild; the step references below point into it.
    const Json tasks = steps();
    m_sequence->setTexts(s.t(QStringLiteral("Task Sequence"), QStringLiteral("タスクシーケンス")),
                         s.t(QStringLiteral("Build the ordered steps this macro should execute when the button is "
                                            "pressed."),
                             QStringLiteral("ボタン押下時に実行するステップ順をここで構成します。")));
    m_stepCount->setTexts(s.t(QStringLiteral("Steps"), QStringLiteral("ステップ数")), QString::number(tasks.size()));
    m_addTask->setText(s.t(QStringLiteral("Add Task"), QStringLiteral("タスクを追加")));
    m_addTask->setAccessibleName(m_addTask->text());
    m_emptyText->setText(s.t(QStringLiteral("No tasks yet. Add the first step to start building this macro."),
                             QStringLiteral("まだタスクがありません。最初のステップを追加してマクロを構成します。")));
    m_empty->setVisible(tasks.empty());

    while (m_steps.size() < tasks.size()) {
        StepWidgets step = makeStepCard();
        m_stepLayout->addWidget(step.card);
        m_steps.push_back(step);
    }
    while (m_steps.size() > tasks.size()) {
        // The delete button that led here is still in its click handler.
        StepWidgets step = m_steps.back();
        m_steps.pop_back();
        // The card lives on until the event loop deletes it, so it must leave the view and the
        // layout now.
        step.card->hide();
        m_stepLayout->removeWidget(step.card);
        step.card->deleteLater();
    }

    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Json &step = tasks[i];
        StepWidgets &widgets = m_steps[i];
        const std::string kind = taskKindOf(step);
        const QString number = QString::number(i + 1);
        const QString label = toQString(macroTaskKindLabel(kind));
        // Names and titles count from 1, while the handlers below keep the zero-based index: index
        // 0 is "macroStep1".
        widgets.card->setObjectName(QStringLiteral("macroStep%1").arg(i + 1));
        widgets.card->setTexts(s.t(QStringLiteral("Step ") + number + QStringLiteral(": ") + label,
                                   QStringLiteral("ステップ ") + number + QStringLiteral(": ") + label),
                               taskSummary(s, step, m_inputs.candidates, m_inputs.profiles));
        // Set on each rebuild, since a reused card may still show the icon and accent of another
        // kind.
        widgets.card->setIcon(taskIcon(kind));
        widgets.card->setAccent(taskAccent(kind));
        {
            // A kind outside the list shows no selection.
            const QSignalBlocker blocker(widgets.kind);
            // findData gives -1 for an unknown kind, and setting index -1 clears the selection.
            const int shown = widgets.kind->findData(QString::fromStdString(kind));
            if (widgets.kind->currentIndex() != shown)
                widgets.kind->setCurrentIndex(shown);
        }
        widgets.kind->setAccessibleName(s.t(QStringLiteral("Step ") + number, QStringLiteral("ステップ ") + number));
        // A reused box still has the handler from the last rebuild. Without this, a second rebuild
        // would make one choice run two handlers. Only connections to this editor are cut.
        widgets.kind->disconnect(this);
        // Any choice, the step's own kind too, starts the step afresh.
        connect(widgets.kind, &QComboBox::activated, this, [this, i, combo = widgets.kind](int index) {
            if (index < 0)
                return;
            // The box is captured as a pointer of its own, because `widgets` refers into a vector
            // that can move its elements when it grows.
            const QString chosen = combo->itemData(index).toString();
            if (chosen.isEmpty())
                return;
            // Read afresh rather than captured, so edits made since the last rebuild are kept. The
            // list may have become shorter meanwhile: index 2 in a list of two is ignored.
            Json next = steps();
            if (i >= next.size())
                return;
            // Replaces the whole task, so nothing entered for the former kind is carried over.
            next[i] = defaultTaskForKind(chosen.toStdString(), m_inputs.profiles);
            updateTasks(std::move(next));
        });
        widgets.remove->setToolTip(s.t(QStringLiteral("Delete Step"), QStringLiteral("ステップを削除")));
        widgets.remove->setAccessibleName(widgets.remove->toolTip());
        // As with the kind box, the former handler has to go, or one click could delete two steps.
        widgets.remove->disconnect(this);
        connect(widgets.remove, &QToolButton::clicked, this, [this, i] {
            Json next = steps();
            if (i >= next.size())
                return;
            // Later steps move up by one; their cards get the matching contents at the next
            // rebuild.
            next.erase(next.begin() + std::ptrdiff_t(i));
            updateTasks(std::move(next));
        });
        TaskFieldContext context{
            .profiles = m_inputs.profiles,
            .candidates = m_inputs.candidates,
            .write =
                [this, i](std::string key, std::optional<Json> value, PayloadEntryOptions options) {
                    // Field edits join the same path as the other changes: the value is written
                    // into the current list at this index and the result goes to the owner.
                    updateTasks(updateTaskField(steps(), i, key, std::move(value), options));
                },
        };
        widgets.fields->setLanguage(m_inputs.strings.language());
        // The form is reused like its card, so its elements are built again from the step now in
        // this place; a changed kind thereby gets its own fields.
        widgets.fields->setElements(taskFields(context, step));
    }
}

} // namespace bruneld
