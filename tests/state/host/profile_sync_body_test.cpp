/*
 * Checks the profile sync message at two levels: the functions that build its body as a JSON
 * value, and an encoder that writes the same message while reusing work from earlier calls. The
 * first tests fix the image, active profile and key order rules. The fixture then treats that
 * body, sent through the envelope, as the reference and compares the encoder's joined output with
 * it byte for byte. One encoder lives through each fixture test, so later calls run against what
 * earlier ones left in its cache, and counters show how much was done again.
 */
#include "state/host/profile_sync_body.h"

#include "infrastructure/signaling/envelope.h"
#include "state/host/icon_cache_parts.h"
#include "state/seeds/seed_workspace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bruneld {

// The tests' way to the encoder's count of parts encoded anew and to its icon cache.
struct ProfileSyncEncoderParts
{
    // The count runs on over the encoder's life, so the tests take a reading before a step and
    // compare the difference.
    static std::int64_t partsEncoded(const ProfileSyncEncoder &encoder) { return encoder.partsEncoded(); }
    static const IconCache &icons(const ProfileSyncEncoder &encoder) { return encoder.icons(); }
};

namespace {

// Opening for writing alone truncates an existing file, so a second call with the same path
// replaces its content. The file is closed when the helper returns, and the bytes are then there
// for the code under test to read. A failed open is reported, but the assertion leaves only this
// helper.
void writeBodyFile(const QString &path, const QByteArray &bytes)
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

// Case is ignored, and the extension needs its dot: "png" alone has no type. An svg has none
// either, which is why such a path is later sent as it is and not inlined.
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
    writeBodyFile(small, QByteArray("0123456789"));
    const QString exact = dir.filePath("exact.png");
    // This file holds exactly the cap and the next one byte more, which pins the limit as
    // inclusive: the first becomes a data URI, the second keeps its path.
    writeBodyFile(exact, QByteArray(maxInlineIconBytes, 'x'));
    const QString over = dir.filePath("over.png");
    writeBodyFile(over, QByteArray(maxInlineIconBytes + 1, 'x'));
    writeBodyFile(dir.filePath("vector.svg"), QByteArray("<svg/>"));

    // The return type is deduced without a reference, so the value is copied out and does not hang
    // on the lifetime of the serialized action.
    const auto image = [](const ActionDefinition &a) { return serializeActionForMobile(a)["imagePath"]; };
    // Blanks around the path are trimmed before the file is read, and the upper-case extension
    // still gives image/png. The ten bytes become sixteen base64 characters, two of them padding.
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
    // The primary stands second on purpose, so that "the first" and "the primary" are different
    // answers.
    const std::vector<Profile> profiles{a, b};
    EXPECT_EQ(resolveActiveProfileId(std::nullopt, profiles), "b");
    EXPECT_EQ(resolveActiveProfileId("a", profiles), "a");
    // An id that is given but unknown falls back to the first profile, not to the primary "b"; the
    // primary counts only when no id is given. With no profiles at all, even a given id resolves
    // to nothing.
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
    // The extra parentheses keep the macro from splitting the braced list at its commas. The order
    // checked is that of insertion; sorted by name, "activeProfileId" would come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"profiles", "activeProfileId", "revision", "reason", "syncedAt"}));
    EXPECT_EQ(body["profiles"][0]["actions"][0]["imagePath"], "https://x/y.png");
    EXPECT_EQ(body["revision"], 43);
    EXPECT_EQ(body["syncedAt"], 1234);

    const Json empty = buildProfileSyncBody(ProfileBundle{}, 42, "profileRemoved", fromEpochMs(0));
    EXPECT_TRUE(empty["profiles"].empty());
    EXPECT_TRUE(empty["activeProfileId"].is_null());
}

// The encoder against the body as one JSON value, sent through the envelope: the phone reads the
// latter's bytes, so the two must agree exactly, also after edits and icon changes.
class ProfileSyncEncoderTest : public ::testing::Test
{
protected:
    // Builds the whole body afresh on each call. Its default arguments must stay equal to those of
    // encoded(), or the comparisons that leave them out would differ in revision, reason or time.
    std::string reference(const ProfileBundle &bundle, std::int64_t revision = 42,
                          std::string_view reason = "connected", TimePoint at = fromEpochMs(1'700'000'000'123))
    {
        return DataChannelMessage{.type = DataMessageType::profileSync,
                                  .data = buildProfileSyncBody(bundle, revision, reason, at)}
            .encode();
    }
    std::string encoded(const ProfileBundle &bundle, std::int64_t revision = 42, std::string_view reason = "connected",
                        TimePoint at = fromEpochMs(1'700'000'000'123))
    {
        return encoder.encode(bundle, revision, reason, at).joined();
    }
    std::string icon(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeBodyFile(path, bytes);
        return path.toStdString();
    }

    // Every kind of value the body carries: icons of each sort, texts that need escaping or
    // are not UTF-8, nested payloads with keys like the ones the encoder looks for.
    ProfileBundle variedBundle()
    {
        const std::string png = icon("a.png", QByteArray("0123456789"));
        const std::string upper = icon("B.PNG", QByteArray(3000, '\x01'));
        const std::string svg = icon("c.svg", QByteArray("<svg/>"));
        const TimePoint now = fromEpochMs(1'700'000'000'000);
        ProfileBundle bundle{.version = 1, .activeProfileId = "mixed", .profiles = seedProfiles(now)};

        // Quotes, a backslash and non-ASCII letters in the name exercise escaping; the blanks
        // around the process name must come out as the reference writes them.
        Profile mixed{.id = "mixed", .name = "Mixed \"quoted\" \\ \u65E5\u672C", .targetProcessName = " x.exe "};
        const std::vector<std::optional<std::string>> paths = {png,
                                                               "  " + upper + "  ",
                                                               svg,
                                                               dir.filePath("missing.png").toStdString(),
                                                               "https://h/x.png",
                                                               "data:image/png;base64,AAAA",
                                                               "",
                                                               std::nullopt,
                                                               "relative/none.gif"};
        // The index varies the other fields too: even actions get a label that is not valid UTF-8,
        // odd ones a tab, and actions 0, 3 and 6 have no long-press action.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            ActionDefinition action;
            action.id = "m-" + std::to_string(i);
            action.label = i % 2 ? "tab\there" : std::string("bad \xff\xfe utf-8");
            action.imagePath = paths[i];
            // The payload has its own "imagePath" and "actions" keys, and a nested key whose text
            // looks like an empty image member. An encoder that searched for such text without
            // regard to nesting would put an icon in the wrong place here.
            action.payload = Json{{"imagePath", "not me"},
                                  {"actions", Json::array({1, 2.5, "x"})},
                                  {"nested", {{"\"imagePath\":\"\"", nullptr}}}};
            action.onLongPressActionId = i % 3 ? std::optional<std::string>("m-0") : std::nullopt;
            mixed.actions.push_back(action);
        }
        bundle.profiles.push_back(mixed);
        bundle.profiles.push_back(Profile{.id = "empty", .name = ""});
        // The same id twice: both travel, each as it is.
        bundle.profiles.push_back(Profile{.id = "twin", .name = "one", .actions = {withImage(png)}});
        bundle.profiles.push_back(Profile{.id = "twin", .name = "two"});
        return bundle;
    }

    QTemporaryDir dir;
    ProfileSyncEncoder encoder;
};

TEST_F(ProfileSyncEncoderTest, WritesTheBytesOfTheBodyAsOneValue)
{
    const ProfileBundle varied = variedBundle();
    const ProfileBundle none{.version = 1, .activeProfileId = std::nullopt, .profiles = {}};
    EXPECT_EQ(encoded(varied), reference(varied));
    // The same profiles go out with another revision, reason and time, so these values must be
    // written anew even when the profiles are reused.
    EXPECT_EQ(encoded(varied, 43, "profileUpdated", fromEpochMs(0)),
              reference(varied, 43, "profileUpdated", fromEpochMs(0)));
    EXPECT_EQ(encoded(none, 42, "profileRemoved"), reference(none, 42, "profileRemoved"));
    // The reason ends in a lone lead byte, so text outside the profiles must also handle invalid
    // UTF-8 as the reference does.
    EXPECT_EQ(encoded(varied, -1, "bad \xc3"), reference(varied, -1, "bad \xc3"));
}

TEST_F(ProfileSyncEncoderTest, EncodesOnlyWhatChanged)
{
    ProfileBundle bundle = variedBundle();
    const std::string png = dir.filePath("a.png").toStdString();
    ASSERT_EQ(encoded(bundle), reference(bundle));
    const auto afterFirst = ProfileSyncEncoderParts::partsEncoded(encoder);
    const auto readsAfterFirst = IconCacheParts::fileReads(ProfileSyncEncoderParts::icons(encoder));

    // Nothing changed: no profile encoded again (the twins replace each other), no file read.
    EXPECT_EQ(encoded(bundle, 43), reference(bundle, 43));
    // Both twins share one cached place under their id. Encoding "one" displaces "two" and the
    // other way round, so each pass costs two parts even when nothing was edited.
    EXPECT_EQ(ProfileSyncEncoderParts::partsEncoded(encoder) - afterFirst, 2);
    EXPECT_EQ(IconCacheParts::fileReads(ProfileSyncEncoderParts::icons(encoder)), readsAfterFirst);

    // One action edited: that profile only.
    Profile &mixed = bundle.profiles[bundle.profiles.size() - 4];
    mixed.actions[3].label = "edited";
    const auto beforeEdit = ProfileSyncEncoderParts::partsEncoded(encoder);
    EXPECT_EQ(encoded(bundle), reference(bundle));
    // One for mixed and two for the twins, which are encoded again on each pass.
    EXPECT_EQ(ProfileSyncEncoderParts::partsEncoded(encoder) - beforeEdit, 3);

    // An icon file rewritten with other bytes: the profiles showing it, with the new bytes.
    icon("a.png", QByteArray("a longer icon than before"));
    const auto beforeIcon = ProfileSyncEncoderParts::partsEncoded(encoder);
    const std::string text = encoded(bundle);
    EXPECT_EQ(text, reference(bundle));
    // Equality with the reference would also hold if both sides still carried the old icon, so the
    // new bytes are looked for directly.
    EXPECT_NE(text.find(QByteArray("a longer icon than before").toBase64().toStdString()), std::string::npos);
    EXPECT_EQ(ProfileSyncEncoderParts::partsEncoded(encoder) - beforeIcon, 3) << "mixed and both twins";

    // A missing file that appears is inlined from then on.
    icon("missing.png", QByteArray("now here"));
    EXPECT_EQ(encoded(bundle), reference(bundle));
    // With its file gone, the icon must fall back to the plain path; data kept from the earlier
    // read would break the equality below.
    QFile::remove(QString::fromStdString(png));
    EXPECT_EQ(encoded(bundle), reference(bundle));

    // A removed profile leaves; the rest stays as it was.
    bundle.profiles.erase(bundle.profiles.begin());
    // The erase moves the remaining profiles down one index, so reused parts must not be tied to
    // position. It also invalidates the reference mixed, which must not be used from here on.
    EXPECT_EQ(encoded(bundle), reference(bundle));
}

} // namespace
} // namespace bruneld
