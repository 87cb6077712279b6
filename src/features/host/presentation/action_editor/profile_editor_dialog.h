#pragma once

// Creates a profile or edits one as a whole: name, target application, grid size and a plain
// list of its actions. The list is the dialog's own copy until Save hands the profile to the
// host state; Cancel, Escape or a press outside leave the stored profile untouched.

#include "app/app_strings.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/profile_editor_dialog_save.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bruneld {

class AppStateScope;
class InspectorDropdownField;
class InspectorField;
class ModalCard;

class ProfileEditorDialog final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 520;
    // Tall enough that the action list shows five rows or more under the fields, where the
    // window allows; at 600 it showed one.
    static constexpr int maxHeight = 840;
    using OnSaved = std::function<void(const Profile &)>;

    // Opens over `anchor`'s window: a new profile without one, else an edit of that profile.
    // `onSaved` hears of the profile a save hands to the host.
    static ModalCard *open(QWidget *anchor, AppStateScope &scope, std::optional<Profile> profile, OnSaved onSaved = {});

private:
    ProfileEditorDialog(AppStateScope &scope, std::optional<Profile> profile);
    QString t(const char *english, const char *japanese) const;
    // The card's parts, top to bottom.
    void addTitle(QVBoxLayout *layout);
    void addProfileFields(QVBoxLayout *layout);
    void addTargetFields(QVBoxLayout *layout);
    void addGridFields(QVBoxLayout *layout);
    void addActionList(QVBoxLayout *layout);
    void addButtons(QVBoxLayout *layout);
    void showActions();
    void addAction();
    void editAction(int index);
    void removeAction(int index);
    void save();

    AppStateScope &m_scope;
    AppStrings m_strings;
    std::optional<Profile> m_edited;
    ProfileDialogValues m_values;
    ModalCard *m_card = nullptr;
    OnSaved m_onSaved;
    QLabel *m_title;
    InspectorField *m_name;
    QCheckBox *m_focus;
    InspectorField *m_process;
    InspectorField *m_windowTitle;
    InspectorDropdownField *m_rows;
    InspectorDropdownField *m_columns;
    QPushButton *m_add;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_empty;
    std::vector<QWidget *> m_actionRows;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

// What the Profiles tab's profile bar opens.
void showProfileEditorDialog(QWidget *window, AppStateScope &scope, std::optional<Profile> profile,
                             ProfileEditorDialog::OnSaved onSaved = {});

} // namespace bruneld
