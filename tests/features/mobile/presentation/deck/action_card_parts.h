#pragma once

// What a phone deck tile shows besides its own drawing, as a user finds it: the face view of a
// scraping action or a Rive file (its child by object name), and the span badge on its corner.
// Each is null while the tile shows none.

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/tiles/rive_file_preview.h"
#include "features/mobile/presentation/tiles/scraping_tile_content.h"

#include <QString>
#include <QWidget>

namespace bruneld::test {

inline ScrapingTileContent *scrapingFaceOf(const QWidget *tile)
{
    return tile ? tile->findChild<ScrapingTileContent *>(QStringLiteral("scraping-tile-content"),
                                                         Qt::FindDirectChildrenOnly)
                : nullptr;
}

inline RiveFilePreview *riveFaceOf(const QWidget *tile)
{
    return tile ? tile->findChild<RiveFilePreview *>(QStringLiteral("rive-file-preview"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The badge sits on the panel above the tile: the shown one whose corner lies on this tile.
inline SpanBadge *spanBadgeOn(const QWidget *tile)
{
    if (!tile || !tile->parentWidget())
        return nullptr;
    for (SpanBadge *badge :
         tile->parentWidget()->findChildren<SpanBadge *>(QStringLiteral("deck-span-badge"), Qt::FindDirectChildrenOnly))
        if (!badge->isHidden() && tile->geometry().contains(badge->geometry().topLeft()))
            return badge;
    return nullptr;
}

} // namespace bruneld::test

namespace bruneld {

struct ActionCardParts
{
    static const QImage &drawnImage(const ActionCard &of) { return of.drawnImage(); }
    static ActionCardFace face(const ActionCard &of) { return of.face(); }
    static bool isPressed(const ActionCard &of) { return of.isPressed(); }
    static QFont labelFont() { return ActionCard::labelFont(); }
    static double pressDecorationProgress(const ActionCard &of) { return of.pressDecorationProgress(); }
    static double pressScaleProgress(const ActionCard &of) { return of.pressScaleProgress(); }
    static const ActionButtonPreview &preview(const ActionCard &of) { return of.preview(); }
    static bool showsFallbackIcon(const ActionCard &of) { return of.showsFallbackIcon(); }
};

} // namespace bruneld
