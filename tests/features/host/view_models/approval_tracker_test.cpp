/*
 * Feeds an approval tracker made-up requests and clock values and checks the step it returns, then
 * checks the view and the texts built from a request. refresh gets what the host has pending, and
 * click gets what is pending at the moment of the click. A tracker keeps state between calls, so
 * the order of calls within a test matters and independent cases start with a new tracker. Card
 * content is checked in two stages: approvalDeviceView cleans the phone's text, then
 * approvalCardTexts adds labels and isolates. Times are passed in, so no test has to sleep.
 */
#include "features/host/view_models/approval_tracker.h"

#include "shared/identity/device_check_code.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Kind = ApprovalStep::Kind;

// Both strings go in unchanged, so a test can pass control characters or look-alike letters and
// see what the view makes of them.
Device pending(const std::string &id, const std::string &name)
{
    return Device{
        .id = id, .name = name, .presence = DevicePresence::waitingApproval, .trustLevel = TrustLevel::pending};
}

// The serial tells two requests apart: the same id and name under a new serial is a new request.
PendingRequest request(std::uint64_t serial, const std::string &id, const std::string &name,
                       const std::string &address = "10.0.0.2:5000")
{
    return {.serial = serial, .device = pending(id, name), .address = address, .encrypted = true};
}

const TimePoint t0 = fromEpochMs(1'700'000'000'000);

TEST(ApprovalTrackerTest, OpensOnceAndFollowsEveryNewRequest)
{
    using namespace std::chrono_literals;
    ApprovalTracker tracker;
    // With no dialog open there is nothing to close, so the step is none and not close.
    EXPECT_EQ(tracker.refresh(std::nullopt, t0).kind, Kind::none);
    EXPECT_EQ(tracker.refresh(request(1, "a", "Pixel"), t0), (ApprovalStep{Kind::open, 1}));
    // The wait runs from the moment the card was shown and includes its end: unarmed at 999 ms,
    // armed at exactly 1 s.
    EXPECT_FALSE(tracker.isArmed(t0 + 999ms)) << "a first card takes no click for a second either";
    EXPECT_TRUE(tracker.isArmed(t0 + 1s));
    EXPECT_EQ(tracker.refresh(request(1, "a", "Pixel"), t0).kind, Kind::none)
        << "a timer refresh opens no second dialog";
    // A new serial while the dialog is open replaces its content in place, with no close and open
    // in between.
    EXPECT_EQ(tracker.refresh(request(2, "b", "Tablet"), t0), (ApprovalStep{Kind::update, 2}));
    // Same id, same name, another phone: still another request.
    EXPECT_EQ(tracker.refresh(request(3, "b", "Tablet", "10.0.0.66:4000"), t0), (ApprovalStep{Kind::update, 3}));
    EXPECT_EQ(tracker.shownView().address, QStringLiteral("10.0.0.66:4000"));
    // The tracker drops its open state as it returns close, without waiting for a call to
    // dialogClosed.
    EXPECT_EQ(tracker.refresh(std::nullopt, t0).kind, Kind::close);
    EXPECT_FALSE(tracker.isDialogOpen());
}

TEST(ApprovalTrackerTest, AClickStandsOnlyForTheRequestShownOnceItWasShownLongEnough)
{
    using namespace std::chrono_literals;
    ApprovalTracker tracker;
    tracker.refresh(request(1, "a", "Pixel"), t0);
    // The host replaced the request before the screen refreshed: the click only redraws.
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel", "10.0.0.66:4000"), t0), (ApprovalStep{Kind::update, 2}));
    EXPECT_TRUE(tracker.isDialogOpen());
    EXPECT_FALSE(tracker.isArmed(t0 + 999ms));
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel", "10.0.0.66:4000"), t0 + 999ms).kind, Kind::none)
        << "within the disarm time a click does nothing";
    EXPECT_TRUE(tracker.isDialogOpen());
    // The answer also closes the dialog in the tracker, so a second click finds no dialog and
    // gives no second answer.
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel", "10.0.0.66:4000"), t0 + 1s), (ApprovalStep{Kind::answer, 2}));
    EXPECT_FALSE(tracker.isDialogOpen());
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel"), t0 + 2s).kind, Kind::none) << "no dialog, no answer";

    ApprovalTracker gone;
    gone.refresh(request(1, "a", "Pixel"), t0);
    // This click falls within the wait and still closes the dialog: a request that has gone takes
    // precedence over the wait.
    EXPECT_EQ(gone.click(std::nullopt, t0).kind, Kind::close);
}

// The answered serial has to outlive the dialog, because the host can go on reporting that request
// while the approval is carried out. Without it the next refresh would ask again about a request
// already decided.
TEST(ApprovalTrackerTest, AnAnsweredRequestIsRememberedUntilTheHostMovesOn)
{
    struct Row
    {
        const char *name;
        std::optional<PendingRequest> next;
        Kind expected;
    };
    const std::vector<Row> rows{
        {"same request still pending while the approval goes on", request(1, "a", "Pixel"), Kind::none},
        {"another device asks", request(2, "b", "Tablet"), Kind::open},
        {"the same device asks again", request(2, "a", "Pixel"), Kind::open},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ApprovalTracker tracker;
        tracker.refresh(request(1, "a", "Pixel"), t0);
        // disarmTime itself is the earliest moment a click counts. The row means nothing unless
        // this click answered, so a failure stops here.
        ASSERT_EQ(tracker.click(request(1, "a", "Pixel"), t0 + ApprovalTracker::disarmTime).kind, Kind::answer);
        EXPECT_EQ(tracker.refresh(row.next, t0).kind, row.expected);
    }

    ApprovalTracker again;
    again.refresh(request(1, "a", "Pixel"), t0);
    again.click(request(1, "a", "Pixel"), t0 + ApprovalTracker::disarmTime);
    EXPECT_EQ(again.refresh(std::nullopt, t0).kind, Kind::none);
    EXPECT_EQ(again.refresh(request(2, "a", "Pixel"), t0).kind, Kind::open)
        << "a new request of the same phone asks again";
}

// The wait belongs to one showing of the card. If it carried over, a click meant for the first
// card could approve the newcomer.
TEST(ApprovalTrackerTest, ACardThatClosesAndOpensAgainWaitsAgain)
{
    using namespace std::chrono_literals;
    // The waiting phone leaves and a newcomer with its id and name asks right after.
    ApprovalTracker tracker;
    tracker.refresh(request(1, "legit-1", "Pixel 8"), t0);
    ASSERT_EQ(tracker.refresh(std::nullopt, t0 + 5s).kind, Kind::close);
    ASSERT_EQ(tracker.refresh(request(2, "legit-1", "Pixel 8"), t0 + 5s + 10ms), (ApprovalStep{Kind::open, 2}));
    // The second card appeared at 5.01 s, so this click is 100 ms into its wait. Counted from the
    // first card at t0 it would be long past 1 s and would answer.
    EXPECT_EQ(tracker.click(request(2, "legit-1", "Pixel 8"), t0 + 5s + 110ms).kind, Kind::none);
    EXPECT_TRUE(tracker.isDialogOpen());
    EXPECT_EQ(tracker.click(request(2, "legit-1", "Pixel 8"), t0 + 6s + 10ms), (ApprovalStep{Kind::answer, 2}));

    // Closed by the screen (not by the host) and opened again: the same.
    ApprovalTracker closed;
    closed.refresh(request(1, "a", "Pixel"), t0);
    // Closing without an answer leaves no memory of the request, so the same serial opens a dialog
    // again, unlike after an answering click.
    closed.dialogClosed();
    ASSERT_EQ(closed.refresh(request(1, "a", "Pixel"), t0 + 5s).kind, Kind::open);
    EXPECT_FALSE(closed.isArmed(t0 + 5s + 999ms));
}

// The isolate the card puts around a phone's text.
QString isolated(const QString &text)
{
    // U+2068 opens an isolate and U+2069 ends it. The text inside takes its direction from its own
    // letters and cannot reorder what stands around it.
    return QChar(0x2068) + text + QChar(0x2069);
}

// Looks for the characters that steer text direction: embeddings and overrides, isolates and
// direction marks. Right-to-left letters do not count. Checking single UTF-16 units is enough,
// since all of these lie below U+10000.
bool holdsBidiControls(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C)
            return true;
    }
    return false;
}

TEST(ApprovalTrackerTest, TheCardsTextKeepsTheRealAddressApartFromWhatThePhoneSends)
{
    struct Row
    {
        const char *name;
        std::string id;
        std::string deviceName;
        QString shownId;
        QString shownName;
    };
    const std::string longest(kApprovalIdCharacters, 'i');
    // In the row with an isolate's end, the id loses U+2069 and U+202E and reads mob-1. Left in,
    // the first would end the card's isolate early and the second would reverse the text after it.
    const Row rows[] = {
        {"plain", "mob-1", "Pixel", QStringLiteral("mob-1"), QStringLiteral("Pixel")},
        {"right-to-left letters stay inside the id", "mob-\u05D0\u05D1", "Pixel", QStringLiteral("mob-\u05D0\u05D1"),
         QStringLiteral("Pixel")},
        {"an address written into the id", "mob-1 \u00B7 198.18.55.2:50945", "Pixel",
         QStringLiteral("mob-1 \u00B7 198.18.55.2:50945"), QStringLiteral("Pixel")},
        {"an isolate's end in the id cannot close the card's", "mob-\u2069\u202E1", "Pixel", QStringLiteral("mob-1"),
         QStringLiteral("Pixel")},
        {"a reversed name reads as sent", "mob-2",
         "\u202E"
         "enohp eciffo",
         QStringLiteral("mob-2"), QStringLiteral("enohp eciffo")},
        {"no lines of its own", "mob\n3", "Pixel\nApproved by admin", QStringLiteral("mob3"),
         QStringLiteral("PixelApproved by admin")},
        {"a name of invisible characters only", "mob-4", "\u200B\u3164\u2800", QStringLiteral("mob-4"),
         QStringLiteral("Unknown device")},
        {"an id of 40 characters whole", longest, "P", QString::fromStdString(longest), QStringLiteral("P")},
        {"one more is cut", longest + "j", "P", QString::fromStdString(longest) + QChar(0x2026), QStringLiteral("P")},
    };
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    const std::string address = "198.18.55.3:44185";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PendingRequest asked = request(1, row.id, row.deviceName, address);
        const ApprovalDeviceView view = approvalDeviceView(asked);
        EXPECT_EQ(view.name, row.shownName);
        EXPECT_EQ(view.id, row.shownId);
        EXPECT_FALSE(holdsBidiControls(view.id));
        EXPECT_FALSE(holdsBidiControls(view.name));
        // The code comes from the id as sent, before cleaning or cutting. The id "mob\n3" is shown
        // as mob3 but keeps a code of its own, so ids that read alike on the card can still be
        // told apart.
        EXPECT_EQ(view.check, QString::fromStdString(deviceCheckCode(row.id))) << "the code of the exact id";
        const ApprovalCardTexts texts = approvalCardTexts(view, english);
        EXPECT_EQ(texts.id, QStringLiteral("ID ") + isolated(row.shownId));
        EXPECT_EQ(texts.address, QStringLiteral("From ") + isolated(QString::fromStdString(address)));
        EXPECT_EQ(texts.check, QStringLiteral("Check that the phone shows ") + view.check);
        EXPECT_EQ(approvalCardTexts(view, japanese).address,
                  QStringLiteral("接続元 ") + isolated(QString::fromStdString(address)));
    }
    // The request's socket has gone: no address line, rather than one the id could fill.
    EXPECT_TRUE(approvalCardTexts(approvalDeviceView(request(1, "mob-1", "P", "")), english).address.isEmpty());
}

TEST(ApprovalTrackerTest, LookAlikeIdsShowDifferentCheckCodes)
{
    const std::string real = "legit-1";
    const std::string lookAlikes[] = {
        "Iegit-1",        // capital I
        "l\xD0\xB5git-1", // Cyrillic е
        "legit-1 ",       // trailing space
        "legit\u200B-1",  // zero-width space
        "legit-1\u200D",  // zero-width joiner at the end
        "other-legit-1",  // the same last characters
    };
    const QString realCode = approvalDeviceView(request(1, real, "Pixel 8")).check;
    for (const std::string &id : lookAlikes) {
        SCOPED_TRACE(id);
        // Serial and name are the same on both sides, so only the id can make the codes differ.
        EXPECT_NE(approvalDeviceView(request(1, id, "Pixel 8")).check, realCode);
    }
}

TEST(ApprovalTrackerTest, TheCardSaysWhatTheHostAlreadyKnowsOfTheId)
{
    struct Row
    {
        const char *name;
        std::optional<TrustLevel> held;
        bool encrypted;
        std::vector<const char *> notes; // a phrase of each English note, in order
    };
    const Row rows[] = {
        {"a new phone over TLS", std::nullopt, true, {}},
        {"a trusted id without its key", TrustLevel::trusted, true, {"already trusted"}},
        {"a trusted id over plain ws://", TrustLevel::trusted, false, {"already trusted", "not encrypted"}},
        {"a revoked id", TrustLevel::revoked, true, {"revoked"}},
        {"a revoked id over plain ws://", TrustLevel::revoked, false, {"revoked", "not encrypted"}},
        {"a new phone over plain ws://", std::nullopt, false, {"not encrypted"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PendingRequest asked = request(1, "legit-1", "Pixel 8");
        // The trust held and the missing encryption add their notes independently, with the trust
        // note first.
        asked.heldTrust = row.held;
        asked.encrypted = row.encrypted;
        const ApprovalDeviceView view = approvalDeviceView(asked);
        const QStringList english = approvalCardTexts(view, AppStrings(AppLanguage::english)).notes;
        const QStringList japanese = approvalCardTexts(view, AppStrings(AppLanguage::japanese)).notes;
        // The loop below uses the note's position as an index into row.notes and japanese, so
        // unequal counts must stop the test before it reads past an end.
        ASSERT_EQ(english.size(), qsizetype(row.notes.size()));
        ASSERT_EQ(japanese.size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            EXPECT_TRUE(english[i].contains(QLatin1String(row.notes[std::size_t(i)]))) << english[i].toStdString();
            // A note left untranslated would be equal to the English one at the same position.
            EXPECT_NE(japanese[i], english[i]);
        }
    }
    // What the host knows is part of what the card shows: a change of it redraws the card.
    PendingRequest trusted = request(1, "legit-1", "Pixel 8");
    trusted.heldTrust = TrustLevel::trusted;
    EXPECT_NE(approvalDeviceView(trusted), approvalDeviceView(request(1, "legit-1", "Pixel 8")));
}

} // namespace
} // namespace bruneld
