#pragma once

// The top of the inspector's Appearance card: a "+" button, the 80 x 80 preview of the tile's
// icon and the media source arrow, and, while the action has an image, the tint switch. It
// edits only imagePath, rivePath and the payload's "imageTintMode", handing each change back.

#include "app/app_strings.h"
#include "domain/action_definition.h"
#include "features/host/presentation/action_editor/icons/icon_preview_media.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QMenu;
class QToolButton;

namespace bruneld {

class AppStateScope;
class HostFileDialogs;
class ModalCard;
class TileIcon;

class IconPreviewSection final : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(ActionDefinition action)>;
    static constexpr int previewSide = 80;

    IconPreviewSection(AppStateScope &scope, HostFileDialogs &fileDialogs, QWidget *parent = nullptr);
    ~IconPreviewSection() override;

    void setInputs(const ActionDefinition &action, OnChanged onChanged);
    void setFileDialogs(HostFileDialogs &fileDialogs) { m_fileDialogs = &fileDialogs; }

    const ActionDefinition &action() const { return m_action; }

private:
    // The search dialog over the window; the media source menu at a global position.
    void openIconSearch();
    void showMediaSourceMenu(const QPoint &globalPosition);
    void choose(MediaSourceEntry entry);
    void hand(const ActionDefinition &next);

    AppStateScope &m_scope;
    HostFileDialogs *m_fileDialogs;
    ActionDefinition m_action;
    OnChanged m_onChanged;
    QToolButton *m_libraryButton;
    QWidget *m_square;
    QToolButton *m_sourceButton;
    QCheckBox *m_tint;
    QPointer<QMenu> m_menu;
    QPointer<ModalCard> m_searchCard;
};

} // namespace bruneld
