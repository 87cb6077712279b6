/*
 * Checks the choices behind the phone's home screen through plain values, with no widget built.
 * Most tests walk a table of inputs and compare the whole result of a free function, such as a
 * notice or a line of text. HomeStatusTracker and MotionGestureDetector remember earlier calls, so
 * their rows must be fed in order and a new object is made for each sequence. Motion times are
 * offsets from a fixed start, so the real clock plays no part.
 */
#include "features/mobile/services/mobile_sensor_service.h"
#include "features/mobile/view_models/controller_notice.h"
#include "features/mobile/view_models/home_frame_model.h"
#include "platform/phone/motion_sensor.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// The tracker answers to a change of status, not to the status itself: a second "waitingApproval"
// in a row asks for nothing, or the dialog would be opened again at every update.
TEST(HomeStatusTracker, DialogAndTabSwitchFollowTheStatus)
{
    struct Step
    {
        const char *status;
        int tab;
        HomeFrameSteps expected;
    };
    // Flags a row leaves out keep their defaults, and the whole struct is compared, so a row also
    // states what must not happen. On the Pair tab "connected" closes the dialog and selects the
    // controller; on the Settings tab the same change closes the dialog but leaves the user on
    // that tab.
    const std::vector<std::pair<const char *, std::vector<Step>>> roads = {
        {"approved on the Pair tab",
         {{"connecting", kPairTab, {}},
          {"waitingApproval", kPairTab, {.openApprovalDialog = true}},
          {"waitingApproval", kPairTab, {}},
          {"connected", kPairTab, {.selectController = true, .closeApprovalDialog = true}},
          {"connected", kPairTab, {}}}},
        {"approved on the Settings tab",
         {{"waitingApproval", kSettingsTab, {.openApprovalDialog = true}},
          {"connected", kSettingsTab, {.closeApprovalDialog = true}}}},
        {"rejected",
         {{"waitingApproval", kPairTab, {.openApprovalDialog = true}},
          {"rejected", kPairTab, {.closeApprovalDialog = true}}}},
        {"a second waiting phase opens a fresh dialog",
         {{"waitingApproval", kPairTab, {.openApprovalDialog = true}},
          {"disconnected", kPairTab, {.closeApprovalDialog = true}},
          {"waitingApproval", kPairTab, {.openApprovalDialog = true}}}},
        {"trusted: straight to connected",
         {{"connecting", kPairTab, {}}, {"connected", kPairTab, {.selectController = true}}}},
    };
    for (const auto &[name, steps] : roads) {
        SCOPED_TRACE(name);
        // Each road needs its own tracker: the one before ends in a status such as "connected",
        // and that memory would change what the next road's first step returns.
        HomeStatusTracker tracker;
        for (const Step &step : steps)
            EXPECT_EQ(tracker.observe(step.status, step.tab), step.expected) << step.status;
    }
}

TEST(HomeFrame, FullScreenOnlyOnTheControllerTab)
{
    // Neither the tab nor the flag is enough alone: the controller tab without the flag keeps its
    // frame, and so do the other two tabs with it.
    EXPECT_TRUE(isFullScreenFrame(kControllerTab, true));
    EXPECT_FALSE(isFullScreenFrame(kControllerTab, false));
    EXPECT_FALSE(isFullScreenFrame(kPairTab, true));
    EXPECT_FALSE(isFullScreenFrame(kSettingsTab, true));
}

TEST(HomeFrame, TimerFinishedText)
{
    const AppStrings english(AppLanguage::english), japanese(AppLanguage::japanese);
    EXPECT_EQ(timerFinishedText("Tea", english), QStringLiteral("Timer finished: Tea"));
    // A name made of blanks counts as no name, and the language's own word for a timer takes its
    // place, so the text does not end at the colon.
    EXPECT_EQ(timerFinishedText("  \t", english), QStringLiteral("Timer finished: Timer"));
    EXPECT_EQ(timerFinishedText("", japanese), QStringLiteral("タイマー終了: タイマー"));
    EXPECT_EQ(timerFinishedText("お茶", japanese), QStringLiteral("タイマー終了: お茶"));
}

TEST(HomeFrame, EachEndingIsToldInItsOwnWordsInBothLanguages)
{
    const AppStrings english(AppLanguage::english), japanese(AppLanguage::japanese);
    using Reason = SessionEndNotice::Reason;
    struct Case
    {
        Reason reason;
        const char *english;
        const char *japanese;
        bool onPairTab;
    };
    // The last column says whether the ending belongs on the Pair tab. It is true for the two
    // endings that concern reaching or pairing with a host, and false for the four that end a
    // session.
    const Case cases[] = {
        {Reason::lost, "Connection to the host was lost", "ホストとの接続が切れました", false},
        {Reason::revoked, "This phone was revoked on the host", "この端末はホストで取り消されました", false},
        {Reason::replaced, "Another phone is now connected to the host", "別の端末がホストに接続しました", false},
        {Reason::hostClosing, "The host was closed", "ホストが終了しました", false},
        {Reason::unreachable,
         "Could not reach Desk. Check that it is running and on the same network as this phone. Scan its code again "
         "only if it moved to another address.",
         "Deskに接続できませんでした。ホストが起動していて、この端末と同じネットワークにあるか確認してください。"
         "別のアドレスに移った場合だけ、コードをもう一度読み取ってください。",
         true},
        {Reason::noPairingKey, "This phone has no pairing key for Desk. Scan its code again.",
         "この端末にはDeskのペアリングキーがありません。コードをもう一度読み取ってください。", true},
    };
    for (const Case &each : cases) {
        // The host name is set for every row, though the first four texts do not mention it: their
        // exact match shows that a name at hand is not added to them.
        const SessionEndNotice notice{.sequence = 1, .reason = each.reason, .hostName = "Desk"};
        EXPECT_EQ(sessionEndText(notice, english), QString::fromUtf8(each.english)) << each.english;
        EXPECT_EQ(sessionEndText(notice, japanese), QString::fromUtf8(each.japanese)) << each.english;
        EXPECT_EQ(isPairTabNotice(each.reason), each.onPairTab) << each.english;
    }
    // No host name to tell: the words still read.
    EXPECT_EQ(sessionEndText({.reason = Reason::unreachable}, english),
              QStringLiteral("Could not reach the host. Check that it is running and on the same network as this "
                             "phone. Scan its code again only if it moved to another address."));
    // Just the key word is checked here, so the sentence around it can be reworded without
    // touching this test.
    EXPECT_TRUE(sessionEndText({.reason = Reason::credentialStoreLocked}, english).contains(QStringLiteral("keyring")));
    EXPECT_TRUE(isPairTabNotice(Reason::credentialStoreLocked));
    // A refused certificate says what to do about it.
    EXPECT_EQ(sessionEndText({.reason = Reason::certificateChanged}, english),
              QStringLiteral("The host's certificate has changed, so this phone did not connect. Scan the host's "
                             "pairing code again."));
    EXPECT_EQ(sessionEndText({.reason = Reason::certificateChanged}, japanese),
              QStringLiteral("ホストの証明書が変わったため、接続しませんでした。ホストのペアリングコードをもう一度読み"
                             "取ってください。"));
    EXPECT_TRUE(isPairTabNotice(Reason::certificateChanged));
}

TEST(ControllerNoticeTest, AnOfflineDeckSaysSoAndANeverPairedOneShowsTheWayToPair)
{
    struct Case
    {
        const char *name;
        ControllerNoticeInput input;
        ControllerNotice notice;
    };
    // An empty notice means a live or starting connection shows nothing. Reconnect needs a recent
    // host: stored tiles without one bring up the offline strip but no button. With neither host
    // nor tiles, the pairing hint stands in place of the strip.
    const Case cases[] = {
        {"connected", {.status = "connected", .hasRecentHost = true, .hasTiles = true}, {}},
        {"connecting", {.status = "connecting", .hasRecentHost = true, .hasTiles = true}, {}},
        {"ended",
         {.status = "disconnected", .hasRecentHost = true, .hasTiles = true},
         {.offlineStrip = true, .reconnect = true}},
        {"rejected", {.status = "rejected", .hasRecentHost = true}, {.offlineStrip = true, .reconnect = true}},
        {"never paired", {.status = "disconnected"}, {.pairHint = true}},
        {"stored profiles, no host", {.status = "disconnected", .hasTiles = true}, {.offlineStrip = true}},
    };
    for (const Case &each : cases)
        EXPECT_EQ(controllerNotice(each.input), each.notice) << each.name;
    const AppStrings japanese(AppLanguage::japanese);
    EXPECT_EQ(notConnectedText(japanese), QStringLiteral("未接続"));
    EXPECT_EQ(pairHintText(AppStrings(AppLanguage::english)), QStringLiteral("Pair a host to see its deck"));
}

TEST(MotionGestureDetector, SamplesGiveShakeLiftAndDoubleKnock)
{
    struct Sample
    {
        // An offset from the detector's start, not a gap from the sample before; offsets must rise
        // within a table.
        std::chrono::milliseconds at;
        MotionSample reading;
        std::vector<std::string> events;
    };
    // At rest the three axes are close to zero, so gravity is no part of these readings. Lift and
    // knock differ in the sign of the third axis: 19 lifts, -13 knocks.
    const MotionSample still{0.1, -0.2, 0.05};
    const MotionSample shake{20, 10, 6};
    const MotionSample lift{0, 0, 19};
    const MotionSample knock{0, 0, -13};
    // Two shakes must be more than a second apart: after 1200 ms, the one at 2200 ms is exactly
    // 1000 ms later and is dropped, while 2400 ms counts. The start acts as an earlier shake, so
    // 800 ms is too soon. For knocks a gap of 200 ms makes a pair, but 100 ms and 400 ms do not. A
    // finished pair is used up, so 1400 ms begins a new one, and a knock that fails to pair
    // becomes the first of the next: 1700 ms pairs with 1500 ms.
    const std::vector<std::pair<const char *, std::vector<Sample>>> tables = {
        {"still", {{200ms, still, {}}, {400ms, still, {}}, {600ms, still, {}}}},
        {"shake gap of one second",
         {{1200ms, shake, {"shake"}}, {1400ms, shake, {}}, {2200ms, shake, {}}, {2400ms, shake, {"shake"}}}},
        {"no shake within a second of the start", {{800ms, shake, {}}}},
        {"lift on every sample", {{200ms, lift, {"lift"}}, {400ms, lift, {"lift"}}, {600ms, lift, {"lift"}}}},
        {"shake and lift from one sample", {{1500ms, MotionSample{10, 10, 19}, {"shake", "lift"}}}},
        {"three knocks 200 ms apart",
         {{1000ms, knock, {}}, {1200ms, knock, {"double-tap"}}, {1400ms, knock, {}}, {1600ms, knock, {"double-tap"}}}},
        {"knocks too close or too far",
         {{1000ms, knock, {}}, {1100ms, knock, {}}, {1500ms, knock, {}}, {1700ms, knock, {"double-tap"}}}},
        {"at the start the last knock counts as now", {{250ms, knock, {"double-tap"}}}},
    };
    for (const auto &[name, samples] : tables) {
        SCOPED_TRACE(name);
        const TimePoint start = fromEpochMs(1'700'000'000'000);
        // A new detector for each table, because the times of the last shake and knock carry over
        // from one sample to the next.
        MotionGestureDetector detector(start);
        for (const Sample &sample : samples)
            EXPECT_EQ(detector.feed(sample.reading, start + sample.at), sample.events) << sample.at.count();
    }
}

} // namespace
} // namespace bruneld
