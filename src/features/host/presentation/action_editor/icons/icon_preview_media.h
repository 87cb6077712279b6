#pragma once

// The icon preview's rules without its widgets: which media an action has, the badge that
// names it, the media source menu's entries, and the action each choice hands back.

#include "domain/action_definition.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace bruneld {

// Set and not blank after trimming.
bool actionHasImage(const ActionDefinition &action);
bool actionHasRive(const ActionDefinition &action);

// "Rive" with a Rive file (an image besides it too), else "GIF" for an image whose trimmed path
// ends in ".gif" in any case, else "IMG" with an image; nullopt without media.
std::optional<QString> iconPreviewBadge(const ActionDefinition &action);

enum class MediaSourceEntry { image, gif, rive, clear };

// In menu order; clear (Remove) only while the action has an image or a Rive file.
std::vector<MediaSourceEntry> mediaSourceMenuEntries(const ActionDefinition &action);

// The extensions the file dialog of the entry offers; empty for clear.
QStringList mediaSourceFileExtensions(MediaSourceEntry entry);

// The action after a choice: an image or GIF file becomes the image and drops the Rive file, a
// Rive file becomes the Rive path and drops the image, clear drops both. `path` is ignored for
// clear.
ActionDefinition actionWithMediaSource(const ActionDefinition &action, MediaSourceEntry entry, const QString &path);

// An icon picked in the search: only the image changes, a Rive file stays.
ActionDefinition actionWithSearchedImage(const ActionDefinition &action, const QString &imageUrl);

// The tint switch: "imageTintMode" set to "accent" or "original" in a copy of the payload.
ActionDefinition actionWithImageTint(const ActionDefinition &action, bool tint);

} // namespace bruneld
