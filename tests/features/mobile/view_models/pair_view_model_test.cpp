/*
 * Tests what the Pair tab shows and how it treats scanned codes. pairView turns one input of
 * status, camera state, host names and last error into the full content of the tab, so a test sets
 * a few fields and reads the result. judgeScan decides what a scanned text means, and ScanHold
 * keeps a code still in front of the camera from counting twice. The scanner window and its moving
 * line are checked as plain geometry and timing.
 */
#include "features/mobile/view_models/pair_view_model.h"
#include "features/mobile/view_models/scanner_reticle_geometry.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// Shared by all the pair view tests and never changed, so no test can affect the language of
// another.
const AppStrings english(AppLanguage::english);
const AppStrings japanese(AppLanguage::japanese);

TEST(PairViewModel, TheBlockShowsTheFirstMatchingRowWithItsControls)
{
    struct Row
    {
        const char *name;
        PairViewInput input;
        CameraBlockRow row;
        QString title;
        // The order matters for the rows below, which give these four values by position.
        bool tryAgain, cancel, scanAgain, wantsCamera;
    };
    // The rows show which fact wins. A "connected" or "rejected" status beats the busy flag, and
    // busy beats the camera, so "disconnected" with busy already reads as connecting and offers
    // Cancel. The camera stays wanted when none is found or it has failed, but not while a
    // connection is in progress or has just been refused.
    const Row rows[] = {
        {"connected",
         {.status = "connected", .busy = true, .hostName = "Studio"},
         CameraBlockRow::connected,
         "Connected",
         false,
         false,
         true,
         false},
        {"rejected keeps busy",
         {.status = "rejected", .busy = true},
         CameraBlockRow::rejected,
         "Pairing rejected",
         true,
         false,
         false,
         false},
        {"waiting",
         {.status = "waitingApproval", .hostName = "Studio"},
         CameraBlockRow::waitingApproval,
         "Waiting for approval…",
         false,
         true,
         false,
         false},
        {"connecting", {.status = "connecting"}, CameraBlockRow::connecting, "Connecting…", false, true, false, false},
        {"busy before the status moves",
         {.status = "disconnected", .busy = true},
         CameraBlockRow::connecting,
         "Connecting…",
         false,
         true,
         false,
         false},
        {"camera starting",
         {.status = "disconnected", .camera = CameraState::starting},
         CameraBlockRow::camera,
         "Starting camera…",
         false,
         false,
         false,
         true},
        {"no camera",
         {.status = "disconnected", .camera = CameraState::noCamera},
         CameraBlockRow::camera,
         "No camera found",
         false,
         false,
         false,
         true},
        {"camera failed",
         {.status = "disconnected", .camera = CameraState::failed, .cameraFailure = "Device busy"},
         CameraBlockRow::camera,
         "Camera unavailable",
         false,
         false,
         false,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PairViewContent view = pairView(row.input, english);
        EXPECT_EQ(view.row, row.row);
        // An assertion that ends the test, since the lines after it read through the optional.
        ASSERT_TRUE(view.panel.has_value());
        EXPECT_EQ(view.panel->title, row.title);
        EXPECT_EQ(view.showTryAgain, row.tryAgain);
        EXPECT_EQ(view.showCancel, row.cancel);
        EXPECT_EQ(view.panel->scanAgain, row.scanAgain);
        EXPECT_EQ(view.wantsCamera, row.wantsCamera);
    }

    // With a live picture there is no panel at all, so nothing covers the camera view.
    const PairViewContent live = pairView({.status = "disconnected", .camera = CameraState::live}, english);
    EXPECT_FALSE(live.panel.has_value());
    EXPECT_TRUE(live.wantsCamera);
}

TEST(PairViewModel, HostNamesInBothLanguages)
{
    // The whole line is compared because the name sits at a different place in each language, with
    // that language's own quotation marks.
    const PairViewInput waiting{.status = "waitingApproval", .hostName = "Studio PC"};
    EXPECT_EQ(pairView(waiting, english).panel->line, QStringLiteral("Ask the host to approve \"Studio PC\""));
    EXPECT_EQ(pairView(waiting, japanese).panel->line, QStringLiteral("ホストで「Studio PC」を承認してください"));
    const PairViewInput connected{.status = "connected", .hostName = "Studio PC"};
    EXPECT_EQ(pairView(connected, english).panel->line, QStringLiteral("Paired with Studio PC"));
    EXPECT_EQ(pairView(connected, japanese).panel->line, QStringLiteral("Studio PC と接続しました"));
    const PairViewInput noCamera{.status = "disconnected", .camera = CameraState::noCamera};
    EXPECT_EQ(pairView(noCamera, japanese).panel->title, QStringLiteral("カメラが見つかりません"));
    EXPECT_EQ(pairView(noCamera, japanese).panel->line,
              QStringLiteral("この端末ではペアリングコードを読み取れません。"));
    // The camera's own message is passed on as it came, while the title above it is one of the
    // app's fixed texts.
    const PairViewInput failed{.status = "disconnected", .camera = CameraState::failed, .cameraFailure = "busy"};
    EXPECT_EQ(pairView(failed, english).panel->line, QStringLiteral("busy"));
}

TEST(PairViewModel, TheRecentHostCardOffersReconnectOnlyWhenIdle)
{
    struct Row
    {
        const char *name;
        PairViewInput input;
        QString shown;
        bool reconnect;
    };
    // Reconnect needs a stored host and no attempt in progress. A rejected attempt is over, so the
    // button returns, while busy hides it even though the status still says "disconnected".
    // Without a host the card shows a placeholder text and no button.
    const Row rows[] = {
        {"no host", {.status = "disconnected"}, "No host paired yet", false},
        {"stored host", {.status = "disconnected", .recentHostName = "Studio"}, "Studio", true},
        {"connected", {.status = "connected", .recentHostName = "Studio"}, "Studio", false},
        {"busy", {.status = "disconnected", .busy = true, .recentHostName = "Studio"}, "Studio", false},
        {"waiting", {.status = "waitingApproval", .recentHostName = "Studio"}, "Studio", false},
        {"rejected", {.status = "rejected", .recentHostName = "Studio"}, "Studio", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PairViewContent view = pairView(row.input, english);
        EXPECT_EQ(view.recentHostName, row.shown);
        EXPECT_EQ(view.showReconnect, row.reconnect);
    }
    EXPECT_EQ(pairView({.status = "disconnected"}, english).recentHostLine,
              QStringLiteral("Scan a QR code from a desktop host to get started."));
    // Without the pairing key the card says why Reconnect cannot work and what to do.
    const PairViewContent locked =
        pairView({.status = "disconnected", .recentHostName = "Studio", .pairingKeyUnreadable = true}, english);
    EXPECT_TRUE(locked.recentHostLine.startsWith(QStringLiteral("Reconnect cannot work: the keyring is locked")));
    EXPECT_TRUE(locked.recentHostLine.contains(QStringLiteral("scan the host's code again")));
}

TEST(PairViewModel, TheErrorLineIsMadeWhenShownSaidOnceAndGoneDuringANewAttempt)
{
    // The error is kept as a reason and a host name, not as finished text. That is why one and the
    // same value can be read in either language below.
    const PairError unreachable{
        .notice = {.sequence = 1, .reason = SessionEndNotice::Reason::unreachable, .hostName = "Studio"}};
    // The same failure reads in the language of the moment.
    const PairViewInput failed{.status = "disconnected", .error = unreachable};
    EXPECT_TRUE(pairView(failed, english).errorText->startsWith(QStringLiteral("Could not reach Studio.")));
    EXPECT_TRUE(pairView(failed, japanese).errorText->startsWith(QStringLiteral("Studioに接続できませんでした。")));
    EXPECT_EQ(pairView({.status = "disconnected", .error = PairError{.kind = PairError::Kind::expiredCode}}, english)
                  .errorText,
              expiredCodeText(english));
    // A new attempt under way shows nothing of the last one's end.
    for (const char *status : {"connecting", "waitingApproval", "connected"}) {
        SCOPED_TRACE(status);
        EXPECT_FALSE(pairView({.status = status, .error = unreachable}, english).errorText);
    }
    // The busy flag hides the old error as well, which covers the moment between the tap and the
    // first change of status.
    EXPECT_FALSE(pairView({.status = "disconnected", .busy = true, .error = unreachable}, english).errorText);

    // A locked keyring told in the error line is not told again on the recent host's card.
    const PairViewInput locked{.status = "disconnected",
                               .error =
                                   PairError{.notice = {.reason = SessionEndNotice::Reason::credentialStoreLocked}},
                               .recentHostName = "Studio",
                               .pairingKeyUnreadable = true};
    // Both places could tell of the keyring here: the error line has it as its reason and the card
    // has its unreadable key. The error line wins, and the card goes without.
    const PairViewContent view = pairView(locked, english);
    ASSERT_TRUE(view.errorText);
    EXPECT_TRUE(view.errorText->contains(QStringLiteral("keyring")));
    EXPECT_FALSE(view.recentHostLine.contains(QStringLiteral("keyring")));
}

TEST(PairViewModel, ACodeOutOfDateIsNotARefusalInBothLanguages)
{
    // Both inputs have the status "rejected"; the rejection kind alone separates an old code,
    // which a new scan can cure, from a host that said no.
    const PairViewInput stale{.status = "rejected", .rejection = PairRejection::staleCode};
    EXPECT_EQ(pairView(stale, english).panel->title, QStringLiteral("Code out of date"));
    EXPECT_EQ(pairView(stale, english).panel->line,
              QStringLiteral("This code is out of date. Scan the code the host shows now."));
    EXPECT_EQ(pairView(stale, japanese).panel->title, QStringLiteral("コードが古くなっています"));
    EXPECT_EQ(pairView(stale, japanese).panel->line,
              QStringLiteral("このコードは古くなっています。ホストに今表示されているコードを読み取ってください。"));
    EXPECT_TRUE(pairView(stale, english).showTryAgain);
    const PairViewInput refused{.status = "rejected", .rejection = PairRejection::declined};
    EXPECT_EQ(pairView(refused, english).panel->line, QStringLiteral("The host declined the connection request."));
    EXPECT_EQ(pairView(refused, japanese).panel->line, QStringLiteral("ホストが接続要求を拒否しました。"));
}

TEST(PairViewModel, ScannedCodes)
{
    const TimePoint now = fromEpochMs(1'700'000'000'000);
    PairingPayload payload{.hostId = "host-001",
                           .hostName = "Studio",
                           .urls = {"ws://127.0.0.1:9876"},
                           .token = "tok",
                           .expiresAt = now + 10min};
    // One millisecond past its time is enough to expire the code, as there is no grace period.
    PairingPayload expired = payload;
    expired.expiresAt = now - 1ms;
    PairingPayload futureVersion = payload;
    futureVersion.version = 7;
    struct Row
    {
        const char *name;
        std::vector<std::string> codes;
        ScanOutcome::Kind kind;
    };
    // Text that is no pairing code is ignored without an error, since a camera may pass over any
    // QR code. An unknown version still connects, so it is not judged at this point. When several
    // codes are in view the first decides, even if a valid one follows it.
    const Row rows[] = {
        {"no code", {}, ScanOutcome::Kind::ignore},
        {"empty text", {""}, ScanOutcome::Kind::ignore},
        {"web address", {"https://example.com/pair"}, ScanOutcome::Kind::ignore},
        {"valid", {payload.toJson()}, ScanOutcome::Kind::connect},
        {"any version", {futureVersion.toJson()}, ScanOutcome::Kind::connect},
        {"expired", {expired.toJson()}, ScanOutcome::Kind::expired},
        {"only the first code counts", {"https://example.com", payload.toJson()}, ScanOutcome::Kind::ignore},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ScanOutcome outcome = judgeScan(row.codes, now);
        EXPECT_EQ(outcome.kind, row.kind);
        // A payload is handed out for a code to connect with and in no other case, so an expired
        // one cannot be used by mistake.
        EXPECT_EQ(outcome.payload.has_value(), row.kind == ScanOutcome::Kind::connect);
    }
    EXPECT_EQ(judgeScan({payload.toJson()}, now).payload, payload);
}

// Asking admits() also changes the hold, so the rows form one sequence and cannot be reordered.
// Without the hold, a code resting in view would start a new attempt with every frame.
TEST(PairViewModel, AHeldCodeCountsAgainOnlyAfterAFrameWithoutIt)
{
    struct Row
    {
        std::vector<std::string> frame;
        bool admitted;
    };
    // The third row lets code-2 through and ends the hold on code-1, which is why code-1 is
    // admitted in the fourth.
    const Row rows[] = {
        {{"code-1"}, false},           // still in view
        {{"code-1", "code-2"}, false}, // the first code is the one that counts
        {{"code-2"}, true},            // another code: the hold ends
        {{"code-1"}, true},
    };
    ScanHold hold;
    EXPECT_TRUE(hold.admits({"code-1"})); // nothing held yet
    hold.hold("code-1");
    // The message reads the first code of the frame, so every row needs at least one; the frame
    // without codes is checked on its own further down.
    for (const Row &row : rows)
        EXPECT_EQ(hold.admits(row.frame), row.admitted) << row.frame.front();
    // Held again, because the rows above have released it. The empty frame then does two things:
    // it is admitted, and it frees code-1 for the next call.
    hold.hold("code-1");
    EXPECT_TRUE(hold.admits({})); // a frame without any code
    EXPECT_TRUE(hold.admits({"code-1"}));
}

TEST(ScannerReticleGeometry, WindowSizes)
{
    struct Row
    {
        QSizeF block;
        double side;
    };
    // The side is 74 % of the block's shorter edge, up to 250. A 320 edge gives 236.8, and 200
    // gives 148. For 338 the product is 250.12, just past the limit, so 250 is used. The 600 by
    // 320 block shows that extra width does not enlarge the window.
    const Row rows[] = {{{320, 320}, 236.8}, {{350, 320}, 236.8}, {{200, 320}, 148.0},
                        {{400, 400}, 250.0}, {{338, 338}, 250.0}, {{600, 320}, 236.8}};
    for (const Row &row : rows) {
        // The window is a square in the middle of the block, so width and height are compared with
        // the same side.
        const QRectF window = reticle::scanWindow(row.block);
        EXPECT_NEAR(window.width(), row.side, 1e-9) << row.block.width() << "x" << row.block.height();
        EXPECT_NEAR(window.height(), row.side, 1e-9);
        EXPECT_NEAR(window.center().x(), row.block.width() / 2, 1e-9);
        EXPECT_NEAR(window.center().y(), row.block.height() / 2, 1e-9);
    }
}

TEST(ScannerReticleGeometry, TheLineSweepsDownAndBackEased)
{
    // One full sweep takes 4400 ms: down in the first 2200 ms and back up in the second half.
    EXPECT_DOUBLE_EQ(reticle::progressAt(0ms), 0.0);
    EXPECT_DOUBLE_EQ(reticle::progressAt(2200ms), 1.0);
    EXPECT_DOUBLE_EQ(reticle::progressAt(4400ms), 0.0);
    EXPECT_NEAR(reticle::progressAt(1100ms), 0.5, 1e-9);
    // Eased: slow at the ends.
    EXPECT_LT(reticle::progressAt(220ms), 0.1);
    // The way back mirrors the way down: 3400 ms is 1000 ms before the end of the sweep, so the
    // line stands where it stood 1000 ms after the start.
    EXPECT_NEAR(reticle::progressAt(1000ms), reticle::progressAt(3400ms), 1e-9);
}

} // namespace
} // namespace bruneld
