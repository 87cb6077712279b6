#include "features/host/view_models/approval_tracker.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Kind = ApprovalStep::Kind;

Device pending(const std::string &id, const std::string &name)
{
    return Device{
        .id = id, .name = name, .presence = DevicePresence::waitingApproval, .trustLevel = TrustLevel::pending};
}

PendingRequest request(std::uint64_t serial, const std::string &id, const std::string &name,
                       const std::string &address = "10.0.0.2:5000")
{
    return {.serial = serial, .device = pending(id, name), .address = address};
}

const TimePoint t0 = fromEpochMs(1'700'000'000'000);

TEST(ApprovalTrackerTest, OpensOnceAndFollowsEveryNewRequest)
{
    ApprovalTracker tracker;
    EXPECT_EQ(tracker.refresh(std::nullopt, t0).kind, Kind::none);
    EXPECT_EQ(tracker.refresh(request(1, "a", "Pixel"), t0), (ApprovalStep{Kind::open, 1}));
    EXPECT_TRUE(tracker.isArmed(t0)) << "the first request shown takes a click at once";
    EXPECT_EQ(tracker.refresh(request(1, "a", "Pixel"), t0).kind, Kind::none)
        << "a timer refresh opens no second dialog";
    EXPECT_EQ(tracker.refresh(request(2, "b", "Tablet"), t0), (ApprovalStep{Kind::update, 2}));
    // Same id, same name, another phone: still another request.
    EXPECT_EQ(tracker.refresh(request(3, "b", "Tablet", "10.0.0.66:4000"), t0), (ApprovalStep{Kind::update, 3}));
    EXPECT_EQ(tracker.shownView().detail, QStringLiteral("ID b · 10.0.0.66:4000"));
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
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel", "10.0.0.66:4000"), t0 + 1s), (ApprovalStep{Kind::answer, 2}));
    EXPECT_FALSE(tracker.isDialogOpen());
    EXPECT_EQ(tracker.click(request(2, "a", "Pixel"), t0 + 2s).kind, Kind::none) << "no dialog, no answer";

    ApprovalTracker gone;
    gone.refresh(request(1, "a", "Pixel"), t0);
    EXPECT_EQ(gone.click(std::nullopt, t0).kind, Kind::close);
}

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
        ASSERT_EQ(tracker.click(request(1, "a", "Pixel"), t0).kind, Kind::answer);
        EXPECT_EQ(tracker.refresh(row.next, t0).kind, row.expected);
    }

    ApprovalTracker again;
    again.refresh(request(1, "a", "Pixel"), t0);
    again.click(request(1, "a", "Pixel"), t0);
    EXPECT_EQ(again.refresh(std::nullopt, t0).kind, Kind::none);
    EXPECT_EQ(again.refresh(request(2, "a", "Pixel"), t0).kind, Kind::open)
        << "a new request of the same phone asks again";
}

TEST(ApprovalTrackerTest, TheDialogShowsTheNameOnOneLineWithTheIdAndAddressBelow)
{
    struct Row
    {
        const char *name;
        Device device;
        std::string address;
        ApprovalDeviceView shown;
    };
    const std::string longest(kApprovalIdCharacters, 'i');
    const Row rows[] = {
        {"plain",
         pending("mob-1", "Pixel"),
         "192.168.1.20:50312",
         {QStringLiteral("Pixel"), QStringLiteral("ID mob-1 · 192.168.1.20:50312"), QStringLiteral("mob-1")}},
        {"the check is the id's last six characters",
         pending("mob-1734412345678", "Tovar iPhone"),
         "",
         {QStringLiteral("Tovar iPhone"), QStringLiteral("ID mob-1734412345678"), QStringLiteral("345678")}},
        {"a name of invisible characters only",
         pending("mob-4", "\u200B\u3164\u2800"),
         "",
         {QStringLiteral("Unknown device"), QStringLiteral("ID mob-4"), QStringLiteral("mob-4")}},
        {"a reversed name reads as sent",
         pending("mob-2", "\u202E"
                          "enohp eciffo"),
         "10.0.0.9:1",
         {QStringLiteral("enohp eciffo"), QStringLiteral("ID mob-2 · 10.0.0.9:1"), QStringLiteral("mob-2")}},
        {"no lines of its own",
         pending("mob\n3", "Pixel\nApproved by admin"),
         "",
         {QStringLiteral("PixelApproved by admin"), QStringLiteral("ID mob3"), QStringLiteral("mob3")}},
        {"an id of 40 characters whole",
         pending(longest, "P"),
         "",
         {QStringLiteral("P"), QStringLiteral("ID ") + QString::fromStdString(longest), QStringLiteral("iiiiii")}},
        {"one more is cut",
         pending(longest + "j", "P"),
         "",
         {QStringLiteral("P"), QStringLiteral("ID ") + QString::fromStdString(longest) + QChar(0x2026),
          QStringLiteral("iiiiij")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ApprovalDeviceView shown = approvalDeviceView(row.device, row.address);
        EXPECT_EQ(shown.name, row.shown.name);
        EXPECT_EQ(shown.detail, row.shown.detail);
        EXPECT_EQ(shown.check, row.shown.check);
    }
}

} // namespace
} // namespace bruneld
