#include "state/host/profile_sync_body.h"

#include "domain/json_values.h"
#include "shared/log.h"
#include "state/host/icon_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>

namespace bruneld {

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

} // namespace

std::optional<std::string> imageMimeTypeForPath(std::string_view path)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types = {{
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".ico", "image/x-icon"},
    }};
    const std::string lower = lowerAscii(path);
    for (const auto &[extension, type] : types)
        if (endsWith(lower, extension))
            return std::string(type);
    return std::nullopt;
}

std::optional<std::string> tryBuildImageDataUri(std::string_view trimmedPath)
{
    const auto type = imageMimeTypeForPath(trimmedPath);
    if (!type)
        return std::nullopt;
    const QString path = QString::fromUtf8(trimmedPath.data(), static_cast<qsizetype>(trimmedPath.size()));
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    if (info.size() > maxInlineIconBytes) {
        logLine("Host", "Icon file too large to sync inline: " + std::string(trimmedPath));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine("Host", "Could not inline icon for mobile sync: " + file.errorString().toStdString());
        return std::nullopt;
    }
    // Read one byte past the cap: the file may have grown since it was measured.
    const QByteArray bytes = file.read(maxInlineIconBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        logLine("Host", "Could not inline icon for mobile sync: " + file.errorString().toStdString());
        return std::nullopt;
    }
    if (bytes.size() > maxInlineIconBytes) {
        logLine("Host", "Icon file too large to sync inline: " + std::string(trimmedPath));
        return std::nullopt;
    }
    return "data:" + *type + ";base64," + bytes.toBase64().toStdString();
}

Json serializeActionForMobile(const ActionDefinition &action, IconCache *icons)
{
    Json json = action.toJson();
    if (!action.imagePath)
        return json;
    const std::string path = trimmed(*action.imagePath);
    if (path.empty() || startsWith(path, "http://") || startsWith(path, "https://") || startsWith(path, "data:image/"))
        return json;
    if (auto uri = icons ? icons->dataUri(path) : tryBuildImageDataUri(path))
        json["imagePath"] = std::move(*uri);
    return json;
}

Json serializeProfileForMobile(const Profile &profile, IconCache *icons)
{
    Json json = profile.toJson();
    Json actions = Json::array();
    for (const auto &action : profile.actions)
        actions.push_back(serializeActionForMobile(action, icons));
    json["actions"] = std::move(actions);
    return json;
}

Json buildProfileSyncBody(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason,
                          TimePoint syncedAt, IconCache *icons)
{
    Json profiles = Json::array();
    for (const auto &profile : bundle.profiles)
        profiles.push_back(serializeProfileForMobile(profile, icons));
    Json body = Json::object();
    body["profiles"] = std::move(profiles);
    body["activeProfileId"] = bundle.activeProfileId ? Json(*bundle.activeProfileId) : Json(nullptr);
    body["revision"] = revision;
    body["reason"] = std::string(reason);
    body["syncedAt"] = toEpochMs(syncedAt);
    return body;
}

} // namespace bruneld
