/*
 * Shows the form for creating or editing one profile and sends the result to the host. Edits go
 * into the working copy `m_values`, so the host sees nothing until `save` builds a profile from
 * it. The action list is drawn from that copy and rebuilt after each added, changed or removed
 * action. `m_edited` keeps the original profile and, by being empty or not, decides between
 * creating and updating. Cancel and save both close through `m_card`, which `open` sets once the
 * dialog exists.
 */
#include "features/host/presentation/action_editor/profile_editor_dialog.h"

#include "app/app_theme.h"
#include "app/elided_label.h"
#include "app/wheel_guard.h"
#include "domain/profile_bounds.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/host/presentation/action_editor/action_editor_dialog.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/modal_card.h"
#include "features/host/presentation/window/widget_task.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/state_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr QRgb kDeleteRed = 0xFFD75A44;
constexpr QRgb kSecondaryGrey = 0xFF5C6773;
// Rows and columns are each offered as 1 to 8.
constexpr int kGridChoices = 8;

// An action's stored icon number in its own style and accent.
class ActionIconView final : public QWidget
{
public:
    ActionIconView(std::uint32_t codePoint, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_icon(materialIconForCodePoint(codePoint))
        , m_color(color)
    {
        // A fixed size keeps the labels of all rows starting at the same x position.
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color);
    }

private:
    // A reference, not a copy: the icon must outlive this view.
    const MaterialIcon &m_icon;
    QColor m_color;
};

std::vector<InspectorDropdownItem> gridChoices()
{
    // Value and label are the same digits, so `gridField` can find the current number by its text
    // and turn a picked value back into a number.
    std::vector<InspectorDropdownItem> items;
    for (int number = 1; number <= kGridChoices; ++number)
        items.push_back({QString::number(number), QString::number(number)});
    return items;
}

// A pick sets the number; a stored value above the choices matches none and shows no selection.
InspectorDropdownField *gridField(const QString &caption, std::int64_t value, QWidget *parent,
                                  std::function<void(std::int64_t)> picked)
{
    auto *field = new InspectorDropdownField(caption, QString::number(value), gridChoices(), {}, parent);
    // `activated` fires for the user's picks only, not when code sets the selection, so showing
    // the dialog never changes the stored number.
    QObject::connect(field->comboBox(), &QComboBox::activated, field, [field, picked = std::move(picked)](int index) {
        bool ok = false;
        // Item data is text, so "3" is parsed back to 3. An index without a number leaves `ok`
        // false and the value unchanged.
        const int number = field->comboBox()->itemData(index).toString().toInt(&ok);
        if (ok)
            picked(number);
    });
    return field;
}

// The primary button gets its fill colour here; the others are only marked with the "outlined"
// property and set no colours of their own.
QPushButton *dialogButton(const QString &text, const QString &objectName, bool primary, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    if (primary)
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                  .arg(QColor::fromRgba(AppColors::primary).name()));
    else
        button->setProperty("outlined", true);
    return button;
}

// The button shows just an icon, so the accessible name doubles as the tooltip to tell mouse users
// what it does.
QToolButton *rowButton(std::string_view ligature, QColor color, const QString &objectName,
                       const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setIcon(namedIcon(ligature, color, 20));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ModalCard *ProfileEditorDialog::open(QWidget *anchor, AppStateScope &scope, std::optional<Profile> profile,
                                     OnSaved onSaved)
{
    // The original profile moves into the dialog; an empty optional means a new profile.
    auto *dialog = new ProfileEditorDialog(scope, std::move(profile));
    dialog->m_onSaved = std::move(onSaved);
    ModalCard *card = ModalCard::open(anchor, dialog,
                                      {.dismissable = true,
                                       .maxWidth = maxWidth,
                                       .cornerRadius = 24,
                                       .objectName = QStringLiteral("profileEditorDialogCard")});
    // The card can only be known after it has opened around the dialog. Until this line runs,
    // `m_card` is unset and both cancel and save do nothing.
    dialog->m_card = card;
    // Comes after the card has opened, so typing goes straight into the profile name.
    dialog->m_name->editor()->setFocus();
    return card;
}

// For callers that have no use for the card; the outcome reaches them through `onSaved`.
void showProfileEditorDialog(QWidget *window, AppStateScope &scope, std::optional<Profile> profile,
                             ProfileEditorDialog::OnSaved onSaved)
{
    ProfileEditorDialog::open(window, scope, std::move(profile), std::move(onSaved));
}

// `m_values` is computed from `m_edited`, not from the moved-from parameter, so `m_edited` has to
// be declared before it in the class.
ProfileEditorDialog::ProfileEditorDialog(AppStateScope &scope, std::optional<Profile> profile)
    : m_scope(scope)
    , m_strings(AppStrings::of(scope))
    , m_edited(std::move(profile))
    , m_values(profileDialogValues(m_edited))
{
    setObjectName(QStringLiteral("profileEditorDialog"));
    setMaximumHeight(maxHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    // Tight enough that the action list keeps a few rows within the height limit.
    layout->setSpacing(8);
    // These calls set the order from top to bottom and create the widgets used below. The
    // connections need the three buttons and `showActions` needs the list layout, so both must
    // come after them.
    addTitle(layout);
    addProfileFields(layout);
    addTargetFields(layout);
    addGridFields(layout);
    addActionList(layout);
    addButtons(layout);

    connect(m_add, &QPushButton::clicked, this, &ProfileEditorDialog::addAction);
    // Closes without the `true` that `save` passes to finish, and leaves `m_onSaved` uncalled.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_card)
            m_card->finish();
    });
    connect(m_save, &QPushButton::clicked, this, &ProfileEditorDialog::save);
    showActions();
}

QString ProfileEditorDialog::t(const char *english, const char *japanese) const
{
    // The literals hold UTF-8 bytes, so they are decoded explicitly to keep the Japanese text
    // intact.
    return m_strings.t(QString::fromUtf8(english), QString::fromUtf8(japanese));
}

void ProfileEditorDialog::addTitle(QVBoxLayout *layout)
{
    // `m_edited` picks the title here, just as it picks the label of the save button and the host
    // call in `save`.
    m_title =
        new QLabel(m_edited ? t("Edit profile", "プロファイルを編集") : t("New profile", "新しいプロファイル"), this);
    m_title->setObjectName(QStringLiteral("profileEditorTitle"));
    m_title->setFont(AppTheme::font(TextStyle::titleLarge));
    layout->addWidget(m_title);
}

void ProfileEditorDialog::addProfileFields(QVBoxLayout *layout)
{
    m_name = new InspectorField(t("Profile name", "プロファイル名"), QString::fromStdString(m_values.name), {}, this);
    m_name->setObjectName(QStringLiteral("profileEditorName"));
    // Typed text goes straight into `m_values`, so `save` never has to read the widgets. The other
    // fields work the same way.
    keepTypedText(m_name, [this](const QString &text) { m_values.name = text.toStdString(); });
    // The phone shows no more of a name than this.
    m_name->editor()->setMaxLength(int(kMaxShownTextCharacters));
    m_name->editor()->setLanguage(m_strings.language());
    layout->addWidget(m_name);

    m_focus = new QCheckBox(t("Focus target app before input", "入力前に対象アプリを前面化"), this);
    m_focus->setObjectName(QStringLiteral("profileEditorFocus"));
    m_focus->setAccessibleName(m_focus->text());
    // Set before the connection below, so the initial state does not trigger the handler.
    m_focus->setChecked(m_values.focusBeforeAction);
    connect(m_focus, &QCheckBox::toggled, this, [this](bool on) { m_values.focusBeforeAction = on; });
    auto *focusNote = new QLabel(t("Useful when the phone should control this profile while another window is active.",
                                   "別のウィンドウを操作中でも、このプロファイルの入力を対象アプリへ送れます。"),
                                 this);
    focusNote->setObjectName(QStringLiteral("profileEditorFocusNote"));
    focusNote->setWordWrap(true);
    focusNote->setFont(AppTheme::font(TextStyle::labelMedium));
    focusNote->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kSecondaryGrey).name()));
    layout->addWidget(m_focus);
    layout->addWidget(focusNote);
}

// The two fields that describe the target app. Their placeholders are examples shown while a field
// is empty; they never enter `m_values`.
void ProfileEditorDialog::addTargetFields(QVBoxLayout *layout)
{
    m_process = new InspectorField(t("Target process name", "対象プロセス名"),
                                   QString::fromStdString(m_values.targetProcessName), {}, this);
    m_process->setObjectName(QStringLiteral("profileEditorTargetProcess"));
    m_process->editor()->setPlaceholderText(QStringLiteral("Code.exe"));
    keepTypedText(m_process, [this](const QString &text) { m_values.targetProcessName = text.toStdString(); });
    m_windowTitle = new InspectorField(t("Target window title contains", "対象ウィンドウタイトル"),
                                       QString::fromStdString(m_values.targetWindowTitle), {}, this);
    m_windowTitle->setObjectName(QStringLiteral("profileEditorTargetWindow"));
    m_windowTitle->editor()->setPlaceholderText(QStringLiteral("Visual Studio Code"));
    keepTypedText(m_windowTitle, [this](const QString &text) { m_values.targetWindowTitle = text.toStdString(); });
    layout->addWidget(m_process);
    layout->addWidget(m_windowTitle);
}

void ProfileEditorDialog::addGridFields(QVBoxLayout *layout)
{
    auto *grid = new QHBoxLayout;
    grid->setSpacing(12);
    // The callback captures only `this` and writes one number, leaving the actions alone when the
    // grid changes size.
    m_rows =
        gridField(t("Rows", "行"), m_values.gridRows, this, [this](std::int64_t rows) { m_values.gridRows = rows; });
    m_rows->setObjectName(QStringLiteral("profileEditorRows"));
    m_columns = gridField(t("Columns", "列"), m_values.gridColumns, this,
                          [this](std::int64_t columns) { m_values.gridColumns = columns; });
    m_columns->setObjectName(QStringLiteral("profileEditorColumns"));
    // Equal stretch gives both dropdowns the same share of the width.
    grid->addWidget(m_rows, 1);
    grid->addWidget(m_columns, 1);
    layout->addLayout(grid);
}

void ProfileEditorDialog::addActionList(QVBoxLayout *layout)
{
    auto *heading = new QHBoxLayout;
    auto *actionsTitle = new QLabel(t("Actions", "アクション"), this);
    actionsTitle->setObjectName(QStringLiteral("profileEditorActionsTitle"));
    actionsTitle->setFont(AppTheme::font(TextStyle::titleMedium));
    // Stored in a member because the constructor connects it later.
    m_add = dialogButton(t("Add", "追加"), QStringLiteral("profileEditorAdd"), false, this);
    m_add->setIcon(namedIcon("add", QColor::fromRgba(AppColors::primary)));
    heading->addWidget(actionsTitle, 1);
    heading->addWidget(m_add);
    layout->addLayout(heading);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("profileEditorActionList"));
    // The list follows the width of the scroll area. With the horizontal bar off, content that is
    // too wide could not be reached, which is why the row texts are elided.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guardWheel(m_scroll);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    // Created once and kept in the layout; `showActions` only switches its visibility.
    m_empty = new QLabel(
        t("No actions yet. Tap Add to create one.", "まだアクションがありません。追加して作成してください。"), m_list);
    m_empty->setObjectName(QStringLiteral("profileEditorEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 16px;").arg(QColor::fromRgba(kSecondaryGrey).name()));
    m_listLayout->addWidget(m_empty);
    // Takes up the space left over, so a short list stays at the top instead of spreading out.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    // The only stretch in the dialog's main layout: the list gets the height the fixed fields
    // leave and gives way first when space is short.
    layout->addWidget(m_scroll, 1);
}

void ProfileEditorDialog::addButtons(QVBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = dialogButton(t("Cancel", "キャンセル"), QStringLiteral("profileEditorCancel"), false, this);
    m_save = dialogButton(m_edited ? t("Save", "保存") : t("Create", "作成"), QStringLiteral("profileEditorSave"), true,
                          this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
}

// Replaces all rows with new ones made from `m_values.actions`. The row buttons hold positions in
// that list, so this must run after each change to it, or a button would act on the wrong action.
void ProfileEditorDialog::showActions()
{
    // Rows are cheap and the list changes only by a whole entry; rebuilding keeps them in order.
    for (QWidget *row : m_actionRows) {
        // Later: the pressed button may be one of its children.
        row->hide();
        row->deleteLater();
    }
    // Forgets the old rows at once although they are deleted later, so the next rebuild does not
    // touch them again.
    m_actionRows.clear();
    m_empty->setVisible(m_values.actions.empty());
    for (int index = 0; index < int(m_values.actions.size()); ++index) {
        // This reference is for building the row only. The button handlers capture the index
        // instead, because a change to the list can invalidate the reference.
        const ActionDefinition &action = m_values.actions[std::size_t(index)];
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("profileEditorActionRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 4, 0, 4);
        rowLayout->setSpacing(12);
        // The stored accent is narrowed to 32 bits and read as ARGB, so its alpha is kept.
        rowLayout->addWidget(
            new ActionIconView(std::uint32_t(action.iconCodePoint), QColor::fromRgba(QRgb(action.accentValue)), row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // One line each, cut with an ellipsis: a long label must not push the buttons away.
        auto *label = new ElidedLabel(row);
        label->setFullText(QString::fromStdString(action.label));
        label->setObjectName(QStringLiteral("profileEditorActionLabel"));
        label->setFont(AppTheme::font(TextStyle::bodyLarge));
        auto *subtitle = new ElidedLabel(row);
        subtitle->setFullText(QString::fromStdString(action.subtitle));
        subtitle->setObjectName(QStringLiteral("profileEditorActionSubtitle"));
        subtitle->setFont(AppTheme::font(TextStyle::labelMedium));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kSecondaryGrey).name()));
        // Hidden when empty, so it takes no height and the label stands alone.
        subtitle->setVisible(!action.subtitle.empty());
        texts->addWidget(label);
        texts->addWidget(subtitle);
        // The texts take the spare width, which keeps both buttons at the right edge.
        rowLayout->addLayout(texts, 1);
        auto *edit = rowButton("edit", QColor::fromRgba(kSecondaryGrey), QStringLiteral("profileEditorEditAction"),
                               m_strings.t(QStringLiteral("Edit"), QStringLiteral("編集")), row);
        auto *remove = rowButton("delete", QColor::fromRgba(kDeleteRed), QStringLiteral("profileEditorRemoveAction"),
                                 m_strings.t(QStringLiteral("Delete"), QStringLiteral("削除")), row);
        rowLayout->addWidget(edit);
        rowLayout->addWidget(remove);
        // The index is captured by value and stays right until the list changes, when the row is
        // replaced.
        connect(edit, &QToolButton::clicked, this, [this, index] { editAction(index); });
        connect(remove, &QToolButton::clicked, this, [this, index] { removeAction(index); });
        // Old rows may still be in the layout, hidden and waiting for deletion. Inserting at 0, 1,
        // 2 and so on puts the new rows in list order ahead of them, the empty label and the
        // stretch.
        m_listLayout->insertWidget(index, row);
        m_actionRows.push_back(row);
    }
}

void ProfileEditorDialog::addAction()
{
    // No action is passed in, so the editor starts a new one. A result without an action leaves
    // the list as it is; otherwise the action goes to the end.
    ActionEditorDialog::open(this, std::nullopt, [this](std::optional<ActionDefinition> action) {
        if (!action)
            return;
        m_values.actions.push_back(std::move(*action));
        showActions();
    });
}

void ProfileEditorDialog::editAction(int index)
{
    // Guards the element access below, as the index comes from a button handler.
    if (index < 0 || index >= int(m_values.actions.size()))
        return;
    // The entry stays in place while the editor is open and is replaced only when a result
    // arrives.
    ActionEditorDialog::open(this, m_values.actions[std::size_t(index)],
                             [this, index](std::optional<ActionDefinition> action) {
                                 // Checked again because this runs later, when the list may have
                                 // become shorter than it was when the editor opened.
                                 if (!action || index >= int(m_values.actions.size()))
                                     return;
                                 m_values.actions[std::size_t(index)] = std::move(*action);
                                 showActions();
                             });
}

void ProfileEditorDialog::removeAction(int index)
{
    if (index < 0 || index >= int(m_values.actions.size()))
        return;
    // Later entries move up: removing index 1 of three turns index 2 into 1. The rebuild that
    // follows gives the buttons their new positions.
    m_values.actions.erase(m_values.actions.begin() + index);
    showActions();
}

// Builds the final profile, starts the host call, closes the card and then tells the caller. The
// order matters, since closing may end the dialog's life.
void ProfileEditorDialog::save()
{
    const HostReading *reading = m_scope.hostReading();
    HostProfileControl *host = m_scope.hostProfiles();
    // Without a host reading, a profile control or a card nothing is sent, and the dialog stays
    // open with the edits kept.
    if (!reading || !host || !m_card)
        return;
    // Takes the original, the edited values, the host's current profiles and the current time.
    // When it yields no profile, the dialog stays open and the host is not called.
    const auto profile = saveProfileDialog(m_edited, m_values, reading->profiles(), m_scope.timers().now());
    if (!profile)
        return;
    // The host window outlives the dialog: a failed save still reaches its message bar.
    QWidget *window = this->window();
    // An edited profile is updated, a new one added. The outcome is not awaited here, so the card
    // closes before the host's answer is known.
    startForWidget(window, m_edited ? host->updateProfile(*profile) : host->addProfile(*profile), m_scope.timers());
    // Copied to a local because `m_onSaved` belongs to the dialog, which may be gone after finish.
    // From here on only locals are used.
    const OnSaved onSaved = m_onSaved;
    m_card->finish(true);
    // Called after closing with the profile that was sent, which does not prove that the host has
    // stored it.
    if (onSaved)
        onSaved(*profile);
}

} // namespace bruneld
