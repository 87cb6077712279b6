/*
 * Checks the texts and slider numbers of the settings tab: byte sizes, the profile card, the
 * paired host's status, the slider scales and the upload messages. Most helpers are called with
 * all they need, including the language and the current time, so their results can be compared
 * exactly. TransferAnnouncements is the exception: it remembers what it has announced for each
 * transfer, so the order of calls matters in its test.
 */
#include "features/mobile/view_models/settings_tab_model.h"

#include <gtest/gtest.h>

#include <chrono>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// Shared by the tests below and const, so no test can change the language another one sees.
const AppStrings englishTexts(AppLanguage::english);
const AppStrings japaneseTexts(AppLanguage::japanese);

TEST(FormatBytesTest, OneDecimalBelowTenOfAUnitAndNoneFromTenOn)
{
    struct Row
    {
        std::int64_t bytes;
        const char *text;
    };
    // The unit changes only at a full 1024 of the one below: 1'047'552 is 1023 x 1024 and stays in
    // KB. The LL in the last row is needed because 3 x 1024 x 1024 x 1024 = 3'221'225'472
    // overflows a 32-bit int.
    const Row rows[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {10'240, "10 KB"},
        {10'239, "10.0 KB"}, // 9.999 KB is still below 10: one decimal, rounded
        {1'047'552, "1023 KB"},
        {5'242'880, "5.0 MB"},
        {15'728'640, "15 MB"},
        {3LL * 1024 * 1024 * 1024, "3.0 GB"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(formatBytes(row.bytes).toStdString(), row.text) << row.bytes;
}

TEST(ProfileCardViewTest, NamesTheActiveProfileAndListsEveryOneOnlyWhileExpanded)
{
    // A fixed time instead of the clock, so that ages such as "2h ago" come out the same on every
    // run.
    const TimePoint now = fromEpochMs(1'700'000'000'000);
    const std::vector<ProfilePreview> one{{.id = "p1", .name = "Edit", .updatedAt = now - 5min, .isActive = true}};
    const ProfileCardView folded = profileCardView(one, false, now, englishTexts);
    EXPECT_EQ(folded.title, "Edit");
    EXPECT_EQ(folded.subtitle, "1 profiles synced");
    EXPECT_EQ(folded.toggle, "Expand");
    EXPECT_TRUE(folded.rows.empty());
    EXPECT_EQ(profileCardView(one, false, now, japaneseTexts).subtitle, "1件のプロファイルを同期済み");

    // Neither profile sets isActive, which is what brings up the "No active profile" title below.
    const std::vector<ProfilePreview> two{{.id = "p1", .name = "Edit", .updatedAt = now - 5min},
                                          {.id = "p2", .name = "Stream", .updatedAt = now - 2h}};
    const ProfileCardView open = profileCardView(two, true, now, englishTexts);
    EXPECT_EQ(open.title, "No active profile");
    EXPECT_EQ(open.toggle, "Collapse");
    // ASSERT rather than EXPECT: the lines below index the rows, and going on with fewer than two
    // would read past the end.
    ASSERT_EQ(open.rows.size(), 2u);
    // Rows keep the order of the profiles passed in, so index 1 is the one updated two hours
    // before now.
    EXPECT_EQ(open.rows[1].id, "p2");
    EXPECT_EQ(open.rows[1].updated, "Updated 2h ago");
    EXPECT_FALSE(open.rows[0].active);
    EXPECT_EQ(profileCardView(two, true, now, japaneseTexts).title, "使用中のプロファイルなし");
}

TEST(PairedHostTextTest, StatusByValueName)
{
    struct Row
    {
        const char *status;
        PairRejection rejection;
        // These two members hold expected strings and share their names with the AppStrings
        // constants above. In the loop, row.englishTexts is the expected text, while plain
        // englishTexts is the language passed in.
        const char *englishTexts;
        const char *japaneseTexts;
    };
    // Rows whose status is not "rejected" still need some reason; declined fills that place.
    constexpr PairRejection declined = PairRejection::declined;
    constexpr PairRejection stale = PairRejection::staleCode;
    const Row rows[] = {
        {"connected", declined, "Connected", "接続済み"},
        {"connecting", declined, "Connecting…", "接続中…"},
        {"waitingApproval", declined, "Waiting for host approval…", "ホストの承認待ち…"},
        {"rejected", declined, "Pairing rejected by host", "ホストに拒否されました"},
        {"rejected", stale, "This code is out of date. Scan the code the host shows now.",
         "このコードは古くなっています。ホストに今表示されているコードを読み取ってください。"},
        // A reason left from an earlier rejection says nothing of a later status.
        {"connecting", stale, "Connecting…", "接続中…"},
        {"disconnected", declined, "Disconnected", "未接続"},
        {"", declined, "Disconnected", "未接続"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(pairedHostStatusText(row.status, row.rejection, englishTexts).toStdString(), row.englishTexts)
            << row.status;
        EXPECT_EQ(pairedHostStatusText(row.status, row.rejection, japaneseTexts).toStdString(), row.japaneseTexts)
            << row.status;
    }
    EXPECT_EQ(pairedHostTitle("", englishTexts), "No host");
    EXPECT_EQ(pairedHostTitle("", japaneseTexts), "ホストなし");
    EXPECT_EQ(pairedHostTitle("desk-pc", englishTexts), "desk-pc");
}

TEST(SliderScaleTest, PositionsAreTheStepsOfTheScale)
{
    // Spacing positions start at 0.7 and go up by 0.1, so 1.0 is position 3.
    EXPECT_EQ(iconSpacingSlider.position(0.7), 0);
    EXPECT_EQ(iconSpacingSlider.position(1.0), 3);
    EXPECT_EQ(iconSpacingSlider.position(1.4), 7);
    EXPECT_NEAR(iconSpacingSlider.value(3), 1.0, 1e-9);
    // Height positions are 0.05 apart: 1.05 at 5 and 1.3 at 10 put position 0 at 0.8. The stored
    // 0.87 below is then 1.4 steps up and rounds to 1, while 2.0 would be step 24 and is held at
    // 10.
    EXPECT_EQ(iconHeightSlider.position(1.05), 5);
    EXPECT_NEAR(iconHeightSlider.value(10), 1.3, 1e-9);
    // A stored value between two steps shows on the nearer one; out of range at the ends.
    EXPECT_EQ(iconHeightSlider.position(0.87), 1);
    EXPECT_EQ(iconHeightSlider.position(2.0), 10);
    EXPECT_EQ(scalePercentText(1.05), "105%");
    EXPECT_EQ(scalePercentText(0.7), "70%");
    // Every step is the decimal the slider shows, so the settings file stores 0.8, not
    // 0.7999999999999999.
    for (const SliderScale &scale : {iconSpacingSlider, iconHeightSlider}) {
        // The upper end is included, because n divisions have n + 1 positions.
        for (int position = 0; position <= scale.divisions; ++position) {
            const double value = scale.value(position);
            // Printing 15 significant digits and reading them back changes any double that is not
            // the closest one to a short decimal. A step computed as 0.7 + 0.1 would print as 0.8,
            // read back as a different number and fail here.
            EXPECT_EQ(QString::number(value, 'g', 15).toDouble(), value) << value;
            EXPECT_EQ(scale.position(value), position);
        }
    }
    // Compared exactly on purpose; EXPECT_NEAR would let the inexact sum through.
    EXPECT_EQ(iconSpacingSlider.value(1), 0.8);
}

TEST(UploadMessagesTest, BatchPrefixAndEveryMessageInBothLanguages)
{
    const QString prefix = batchPrefix(2, 3);
    // The prefix carries its own trailing space, so messages can put it straight in front and an
    // empty prefix leaves no gap.
    EXPECT_EQ(prefix, "2/3 ");
    // Without an index there is no prefix, even though a total is given.
    EXPECT_EQ(batchPrefix(std::nullopt, 3), "");
    EXPECT_EQ(preparingText(prefix, "a.png", 1536, englishTexts), "2/3 Preparing a.png (1.5 KB)");
    EXPECT_EQ(preparingText("", "a.png", 1536, japaneseTexts), "a.png を準備中 (1.5 KB)");
    EXPECT_EQ(sentText("", "clipboard text", englishTexts), "Sent clipboard text");
    EXPECT_EQ(sentText(prefix, "a.png", japaneseTexts), "2/3 a.png を送信しました");
    EXPECT_EQ(sendFailedText(prefix, "Transfer failed", englishTexts), "2/3 Send failed: Transfer failed");
    // The reason is passed through as it is; only the words around it follow the language.
    EXPECT_EQ(sendFailedText("", "Transfer failed", japaneseTexts), "送信に失敗しました: Transfer failed");
    EXPECT_EQ(couldNotReadText("b.mov", englishTexts), "Could not read b.mov");
    EXPECT_EQ(couldNotReadText("b.mov", japaneseTexts), "b.mov を読み込めませんでした");
}

TEST(TransferAnnouncementsTest, OncePerStartedTenthOnceQueuedOnceSaving)
{
    TransferAnnouncements announcements;
    // Builds a snapshot of the same 1000-byte transfer each time, so the status and the bytes sent
    // are all that vary between calls.
    const auto step = [](TransferProgressStatus status, std::int64_t sent) {
        return TransferProgress{
            .transferId = "tx-1", .fileName = "clip.mp4", .status = status, .sentBytes = sent, .totalBytes = 1000};
    };
    std::vector<QString> shown;
    // Keeps only the calls that produced a text, so the size of shown counts announcements, not
    // progress reports.
    const auto feed = [&](const TransferProgress &progress) {
        if (const auto text = announcements.announce(progress, "1/2 ", englishTexts))
            shown.push_back(*text);
    };
    feed(step(TransferProgressStatus::queued, 0));
    // 41 reports, four to a tenth: 0, 25, 50 and 75 bytes all belong to 0%, and the next text is
    // due at 100 bytes. Only the 11 tenths from 0 to 100% may speak.
    for (std::int64_t sent = 0; sent <= 1000; sent += 25)
        feed(step(TransferProgressStatus::sending, sent));
    feed(step(TransferProgressStatus::processing, 1000));
    // The repeated processing report must stay silent, and so must the completed one after it.
    feed(step(TransferProgressStatus::processing, 1000));
    feed(step(TransferProgressStatus::completed, 1000));

    // 1 queued + 11 tenths + 1 saving = 13. ASSERT again guards the indexing below, where the text
    // for n tenths is at n + 1.
    ASSERT_EQ(shown.size(), 13u); // queued, steps 0 to 10, saving
    EXPECT_EQ(shown.front(), "1/2 Queued: clip.mp4");
    EXPECT_EQ(shown[1], "1/2 Sending 0%: clip.mp4");
    EXPECT_EQ(shown[2], "1/2 Sending 10%: clip.mp4");
    EXPECT_EQ(shown[11], "1/2 Sending 100%: clip.mp4");
    EXPECT_EQ(shown.back(), "1/2 Saving on host: clip.mp4");

    // Another upload has its own steps; a forgotten one starts afresh.
    EXPECT_TRUE(announcements
                    .announce({.transferId = "tx-2", .fileName = "b", .status = TransferProgressStatus::queued}, "",
                              japaneseTexts)
                    .has_value());
    // tx-1 has already announced its queued state, so getting that text again shows that its
    // memory was cleared.
    announcements.forget("tx-1");
    EXPECT_EQ(announcements.announce(step(TransferProgressStatus::queued, 0), "", japaneseTexts), "待機中: clip.mp4");
}

} // namespace
} // namespace bruneld
