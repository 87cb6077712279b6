/*
 * Decides from an action's image and Rive paths what the preview and its menu offer, and builds
 * the changed action for each choice. The functions hold no state and return copies, so the caller
 * has to store the result. A path counts as present by one test, isSet, which the badge and the
 * menu share. GIF and other images are stored in the same field; only the file ending tells them
 * apart later.
 */
#include "features/host/presentation/action_editor/icons/icon_preview_media.h"

namespace bruneld {

namespace {

bool isSet(const std::optional<std::string> &path)
{
    return path && !QString::fromStdString(*path).trimmed().isEmpty();
}

} // namespace

bool actionHasImage(const ActionDefinition &action)
{
    return isSet(action.imagePath);
}

bool actionHasRive(const ActionDefinition &action)
{
    return isSet(action.rivePath);
}

std::optional<QString> iconPreviewBadge(const ActionDefinition &action)
{
    // Asked first, so an action with both files is named after the Rive one.
    if (actionHasRive(action))
        return QStringLiteral("Rive");
    if (!actionHasImage(action))
        return std::nullopt;
    // The path is trimmed and lowered for the test only: " Cat.GIF " counts as a GIF. The
    // dereference is fine here because actionHasImage has just held.
    if (QString::fromStdString(*action.imagePath).trimmed().toLower().endsWith(QLatin1String(".gif")))
        return QStringLiteral("GIF");
    return QStringLiteral("IMG");
}

std::vector<MediaSourceEntry> mediaSourceMenuEntries(const ActionDefinition &action)
{
    std::vector<MediaSourceEntry> entries{MediaSourceEntry::image, MediaSourceEntry::gif, MediaSourceEntry::rive};
    if (actionHasImage(action) || actionHasRive(action))
        entries.push_back(MediaSourceEntry::clear);
    return entries;
}

QStringList mediaSourceFileExtensions(MediaSourceEntry entry)
{
    // Extensions come without a dot or star; the caller builds the file patterns.
    switch (entry) {
    case MediaSourceEntry::image:
        return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
                QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("svg")};
    case MediaSourceEntry::gif:
        return {QStringLiteral("gif")};
    case MediaSourceEntry::rive:
        return {QStringLiteral("riv")};
    case MediaSourceEntry::clear:
        break;
    }
    return {};
}

ActionDefinition actionWithMediaSource(const ActionDefinition &action, MediaSourceEntry entry, const QString &path)
{
    switch (entry) {
    case MediaSourceEntry::image:
    case MediaSourceEntry::gif:
        // A field left out of copyWith keeps its value, so the other medium has to be cleared by
        // name.
        return action.copyWith({.imagePath = path.toStdString(), .rivePath = cleared<std::string>});
    case MediaSourceEntry::rive:
        return action.copyWith({.imagePath = cleared<std::string>, .rivePath = path.toStdString()});
    case MediaSourceEntry::clear:
        break;
    }
    return action.copyWith({.imagePath = cleared<std::string>, .rivePath = cleared<std::string>});
}

ActionDefinition actionWithSearchedImage(const ActionDefinition &action, const QString &imageUrl)
{
    return action.copyWith({.imagePath = imageUrl.toStdString()});
}

ActionDefinition actionWithImageTint(const ActionDefinition &action, bool tint)
{
    Json payload = action.payload;
    // Both states are written out, so switching the tint off stores "original" rather than
    // removing the key. A null payload becomes an object here; other kinds cannot take a key.
    payload["imageTintMode"] = tint ? "accent" : "original";
    return action.copyWith({.payload = std::move(payload)});
}

} // namespace bruneld
