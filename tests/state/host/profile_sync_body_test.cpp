#include "state/host/profile_sync_body.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bruneld {
namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ActionDefinition withImage(std::string path)
{
    ActionDefinition action;
    action.id = "a";
    action.imagePath = std::move(path);
    return action;
}

TEST(ProfileSyncBody, MimeTypesByLowerCasedExtension)
{
    const struct
    {
        const char *path;
        std::optional<std::string> type;
    } rows[] = {
        {"x.png", "image/png"},   {"X.PNG", "image/png"}, {"a.Jpg", "image/jpeg"}, {"a.jpeg", "image/jpeg"},
        {"a.webp", "image/webp"}, {"a.gif", "image/gif"}, {"a.bmp", "image/bmp"},  {"a.ico", "image/x-icon"},
        {"a.svg", std::nullopt},  {"png", std::nullopt},  {"", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(imageMimeTypeForPath(row.path), row.type) << row.path;
}

TEST(ProfileSyncBody, InlinesLocalImagesUpToTheCap)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("icon.PNG");
    writeFile(small, QByteArray("0123456789"));
    const QString exact = dir.filePath("exact.png");
    writeFile(exact, QByteArray(maxInlineIconBytes, 'x'));
    const QString over = dir.filePath("over.png");
    writeFile(over, QByteArray(maxInlineIconBytes + 1, 'x'));
    writeFile(dir.filePath("vector.svg"), QByteArray("<svg/>"));

    const auto image = [](const ActionDefinition &a) { return serializeActionForMobile(a)["imagePath"]; };
    EXPECT_EQ(image(withImage("  " + small.toStdString() + " ")), "data:image/png;base64,MDEyMzQ1Njc4OQ==");
    EXPECT_TRUE(image(withImage(exact.toStdString())).get<std::string>().starts_with("data:image/png;base64,"));
    EXPECT_EQ(image(withImage(over.toStdString())), over.toStdString());
    EXPECT_EQ(image(withImage(dir.filePath("vector.svg").toStdString())), dir.filePath("vector.svg").toStdString());
    EXPECT_EQ(image(withImage(dir.filePath("missing.png").toStdString())), dir.filePath("missing.png").toStdString());
    EXPECT_EQ(image(withImage("https://example.com/a.png")), "https://example.com/a.png");
    EXPECT_EQ(image(withImage("data:image/png;base64,AAAA")), "data:image/png;base64,AAAA");
    // A folder named like an image is no file to inline.
    QDir(dir.path()).mkdir("folder.png");
    EXPECT_EQ(image(withImage(dir.filePath("folder.png").toStdString())), dir.filePath("folder.png").toStdString());
    ActionDefinition none;
    none.id = "n";
    EXPECT_TRUE(serializeActionForMobile(none)["imagePath"].is_null());
}

TEST(ProfileSyncBody, ResolvesTheActiveProfile)
{
    Profile a{.id = "a"};
    Profile b{.id = "b", .isPrimary = true};
    const std::vector<Profile> profiles{a, b};
    EXPECT_EQ(resolveActiveProfileId(std::nullopt, profiles), "b");
    EXPECT_EQ(resolveActiveProfileId("a", profiles), "a");
    EXPECT_EQ(resolveActiveProfileId("zzz", profiles), "a");
    EXPECT_EQ(resolveActiveProfileId(std::nullopt, {a}), "a");
    EXPECT_EQ(resolveActiveProfileId("a", {}), std::nullopt);
}

TEST(ProfileSyncBody, BodyKeysInOrder)
{
    ProfileBundle bundle;
    bundle.profiles = {Profile{.id = "p", .actions = {withImage("https://x/y.png")}}};
    bundle.activeProfileId = "p";
    const Json body = buildProfileSyncBody(bundle, 43, "requested", fromEpochMs(1234));
    std::vector<std::string> keys;
    for (const auto &item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"profiles", "activeProfileId", "revision", "reason", "syncedAt"}));
    EXPECT_EQ(body["profiles"][0]["actions"][0]["imagePath"], "https://x/y.png");
    EXPECT_EQ(body["revision"], 43);
    EXPECT_EQ(body["syncedAt"], 1234);

    const Json empty = buildProfileSyncBody(ProfileBundle{}, 42, "profileRemoved", fromEpochMs(0));
    EXPECT_TRUE(empty["profiles"].empty());
    EXPECT_TRUE(empty["activeProfileId"].is_null());
}

} // namespace
} // namespace bruneld
