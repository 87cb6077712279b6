/*
 * Turns a profile bundle into the profileSync message in two ways: as one JSON value, from the
 * body down to each action, or straight into pieces of text through the encoder. Both take the
 * icon path from localIconPath and leave the action's own path in place when no data URI can be
 * had. The encoder writes the envelope and field names by hand, so a change to the fields or their
 * order in one way has to be made in the other too. During one encode call a map of icons already
 * looked at is shared by the profiles, while the encoded parts live on between calls.
 */
#include "state/host/profile_sync_body.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "state/host/icon_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace bruneld {

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr cuts the length to what is there, so a text shorter than the prefix just compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size check guards the subtraction: for a shorter text it would wrap to a huge position
    // and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    // Changes only A to Z, whatever the locale, so the bytes of a UTF-8 file name outside ASCII
    // stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

// The local file an action's icon names, or nothing when the path travels as it is.
std::optional<std::string> localIconPath(const ActionDefinition &action)
{
    if (!action.imagePath)
        return std::nullopt;
    // The trimmed path is used for reading the file; the action's JSON keeps the untrimmed one
    // unless a data URI replaces it.
    std::string path = trimmed(*action.imagePath);
    if (path.empty() || startsWith(path, "http://") || startsWith(path, "https://") || startsWith(path, "data:image/"))
        return std::nullopt;
    return path;
}

// As the envelope writes every value: compact, invalid UTF-8 replaced.
void appendJson(std::string &out, const Json &value)
{
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendKey(std::string &out, const std::string &key)
{
    appendJson(out, Json(key));
    out += ':';
}

// An object as dump() writes it, with the member `special` written by `write` instead.
template <typename Write>
void appendObjectWith(std::string &out, const Json &object, std::string_view special, Write write)
{
    out += '{';
    bool first = true;
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!first)
            out += ',';
        first = false;
        appendKey(out, member.key());
        // The key is already out, so `write` must add exactly one JSON value. It is not called
        // when the object lacks the member; nothing is added then.
        if (member.key() == special)
            write();
        else
            appendJson(out, member.value());
    }
    out += '}';
}

// Writes text into runs and hands over shared pieces as they are.
class PieceWriter
{
public:
    // The reference stays good across share and finish: flush empties this same string rather than
    // putting another in its place. partFor relies on that by holding it throughout.
    std::string &run() { return m_run; }
    void share(std::shared_ptr<const std::string> piece)
    {
        // The text gathered so far has to go out first, or the shared piece would land ahead of
        // it.
        flush();
        m_out.append(std::move(piece));
    }
    EncodedText finish()
    {
        flush();
        return std::move(m_out);
    }

private:
    void flush()
    {
        if (m_run.empty())
            return;
        m_out.append(std::move(m_run));
        // A moved-from string has no promised content, so it is set to empty before the next run
        // is gathered.
        m_run = std::string();
    }

    std::string m_run;
    EncodedText m_out;
};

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
    // The name alone decides the type; the file's content is not looked at.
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
    // Also turns away a missing path or a directory, without a log line.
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
    // A failed read can still give some bytes, so the error is checked before they are used.
    if (file.error() != QFileDevice::NoError) {
        logLine("Host", "Could not inline icon for mobile sync: " + file.errorString().toStdString());
        return std::nullopt;
    }
    // A file measured at 2,000,000 bytes that has since grown to 3,000,000 gives 2,097,153 bytes
    // here, one over the cap, and is left out instead of being sent cut off.
    if (bytes.size() > maxInlineIconBytes) {
        logLine("Host", "Icon file too large to sync inline: " + std::string(trimmedPath));
        return std::nullopt;
    }
    // Base64 makes 4 characters of every 3 bytes: a file right at the cap becomes 2,796,204
    // characters plus the prefix.
    return "data:" + *type + ";base64," + bytes.toBase64().toStdString();
}

Json serializeActionForMobile(const ActionDefinition &action, IconCache *icons)
{
    Json json = action.toJson();
    const auto path = localIconPath(action);
    if (!path)
        return json;
    // Without a cache the file is read on every call. When neither way gives a URI, imagePath
    // keeps what toJson wrote.
    if (auto uri = icons ? icons->dataUri(*path) : tryBuildImageDataUri(*path))
        json["imagePath"] = std::move(*uri);
    return json;
}

Json serializeProfileForMobile(const Profile &profile, IconCache *icons)
{
    Json json = profile.toJson();
    Json actions = Json::array();
    for (const auto &action : profile.actions)
        actions.push_back(serializeActionForMobile(action, icons));
    // Assigning to the existing key keeps the member's place in the object, which is also where
    // the encoder writes its actions.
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
    // Written as null when there is no active profile, so the key is there in either case.
    body["activeProfileId"] = bundle.activeProfileId ? Json(*bundle.activeProfileId) : Json(nullptr);
    body["revision"] = revision;
    body["reason"] = std::string(reason);
    body["syncedAt"] = toEpochMs(syncedAt);
    return body;
}

std::shared_ptr<const std::string> ProfileSyncEncoder::iconFor(
    const std::string &path, std::map<std::string, std::shared_ptr<const std::string>, std::less<>> &seen)
{
    // Each file is looked at once per push, however many actions show it.
    if (auto found = seen.find(path); found != seen.end())
        return found->second;
    auto uri = m_icons.sharedDataUri(path);
    // An empty result is kept as well, so an icon that cannot be inlined is not tried again within
    // this push.
    seen.emplace(path, uri);
    return uri;
}

const ProfileSyncEncoder::Part &ProfileSyncEncoder::partFor(
    const Profile &profile, std::map<std::string, std::shared_ptr<const std::string>, std::less<>> &seen)
{
    if (auto found = m_parts.find(profile.id); found != m_parts.end() && found->second.profile == profile) {
        bool iconsSame = true;
        // Compares pointers, not text. The part holds on to its old URIs, so a new text cannot
        // turn up at the same address. An icon that was missing and still is compares equal, null
        // to null; one that has since appeared does not, and the profile is encoded anew.
        for (const auto &[path, uri] : found->second.icons)
            if (iconFor(path, seen) != uri) {
                iconsSame = false;
                break;
            }
        if (iconsSame)
            return found->second;
    }

    ++m_partsEncoded;
    Part part{.profile = profile, .icons = {}, .text = {}};
    std::set<std::string, std::less<>> listed;
    // One data URI (or none) per action, in the order of the actions.
    std::vector<std::shared_ptr<const std::string>> uris;
    uris.reserve(profile.actions.size());
    for (const ActionDefinition &action : profile.actions) {
        const auto path = localIconPath(action);
        if (!path) {
            // Keeps uris in step with the actions: entry i belongs to action i, with or without an
            // icon.
            uris.push_back(nullptr);
            continue;
        }
        auto uri = iconFor(*path, seen);
        // A path shown by several actions is noted once, which is enough for the check on the next
        // push.
        if (listed.insert(*path).second)
            part.icons.emplace_back(*path, uri);
        uris.push_back(std::move(uri));
    }

    const Json json = profile.toJson();
    const Json &actions = json.at("actions");
    PieceWriter writer;
    std::string &out = writer.run();
    out.reserve(512 * profile.actions.size() + 512);
    appendObjectWith(out, json, "actions", [&] {
        out += '[';
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (i > 0)
                out += ',';
            // The bounds check covers a JSON array longer than the profile's action list; such an
            // entry is written as it is.
            const auto &uri = i < uris.size() ? uris[i] : nullptr;
            if (!uri) {
                appendJson(out, actions[i]);
                continue;
            }
            // A data URI is "data:", a type, ";base64," and base64 text: nothing in it needs
            // escaping, so the cache's own text goes in between the quotes.
            appendObjectWith(out, actions[i], "imagePath", [&] {
                out += '"';
                // Splits the text here: the run ending in the opening quote becomes one piece, the
                // cached URI the next, and the closing quote starts a new run.
                writer.share(uri);
                out += '"';
            });
        }
        out += ']';
    });
    part.text = writer.finish();
    auto [slot, inserted] = m_parts.insert_or_assign(profile.id, std::move(part));
    (void)inserted;
    // Refers to the map's own entry, which stays put while others are added but is overwritten if
    // the same id is encoded again, so encode takes its pieces at once.
    return slot->second;
}

EncodedText ProfileSyncEncoder::encode(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason,
                                       TimePoint syncedAt)
{
    // One piece for the life of the program, shared by each push.
    static const auto comma = std::make_shared<const std::string>(",");
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> seen;
    EncodedText out;
    out.append(std::string(R"({"t":"profileSync","d":{"profiles":[)"));
    std::set<std::string, std::less<>> ids;
    bool first = true;
    for (const Profile &profile : bundle.profiles) {
        const Part &part = partFor(profile, seen);
        if (!first)
            out.append(comma);
        first = false;
        // Appends the shared pieces themselves, so the message keeps its text alive even after the
        // part is replaced or dropped.
        for (const auto &piece : part.text.pieces)
            out.append(piece);
        ids.insert(profile.id);
    }
    std::string tail = "],";
    appendKey(tail, "activeProfileId");
    appendJson(tail, bundle.activeProfileId ? Json(*bundle.activeProfileId) : Json(nullptr));
    tail += ',';
    appendKey(tail, "revision");
    appendJson(tail, Json(revision));
    tail += ',';
    appendKey(tail, "reason");
    appendJson(tail, Json(std::string(reason)));
    tail += ',';
    appendKey(tail, "syncedAt");
    appendJson(tail, Json(toEpochMs(syncedAt)));
    // Closes "d" and then the envelope, both opened in the head above; the profiles array was
    // closed at the start of the tail.
    tail += "}}";
    out.append(std::move(tail));
    // Only the profiles of this bundle stay: a removed profile's text and icons go.
    std::erase_if(m_parts, [&](const auto &entry) { return !ids.contains(entry.first); });
    return out;
}

} // namespace bruneld
