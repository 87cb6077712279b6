/*
 * Builds a popup menu from the given entries and passes the picked one to the callback, after the
 * function itself has returned.
 */
#include "features/host/presentation/profiles/tile_menu.h"

#include "app/app_strings.h"

#include <QMenu>
#include <QPointer>

namespace bruneld {

QMenu *openTileMenu(QWidget *owner, const AppStrings &strings, const std::vector<TileMenuEntry> &entries,
                    QPoint globalPosition, std::function<void(const TileMenuEntry &)> chosen)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("tileMenu"));
    // The menu deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; }"));
    QPointer<QWidget> alive(owner);
    bool dividerPlaced = false;
    for (const TileMenuEntry &entry : entries) {
        // One separator goes before the first move entry: Edit, Clear, Page 2, Page 3 gets it
        // after Clear.
        if (entry.kind == TileMenuEntry::Kind::moveToPage && !dividerPlaced) {
            menu->addSeparator();
            dividerPlaced = true;
        }
        QAction *action = menu->addAction(tileMenuEntryText(strings, entry));
        QObject::connect(action, &QAction::triggered, menu, [alive, chosen, entry] {
            if (alive && chosen)
                chosen(entry);
        });
    }
    menu->popup(globalPosition);
    return menu;
}

} // namespace bruneld
