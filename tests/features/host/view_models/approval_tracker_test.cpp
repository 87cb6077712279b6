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

TEST(ApprovalTrackerTest, OpensOnceAndFollowsThePendingDevice)
{
    ApprovalTracker tracker;
    EXPECT_EQ(tracker.refresh(std::nullopt).kind, Kind::none);
    EXPECT_EQ(tracker.refresh(pending("a", "Pixel")), (ApprovalStep{Kind::open, "a", "Pixel"}));
    EXPECT_EQ(tracker.refresh(pending("a", "Pixel")).kind, Kind::none) << "a timer refresh opens no second dialog";
    EXPECT_EQ(tracker.refresh(pending("b", "Tablet")), (ApprovalStep{Kind::update, "b", "Tablet"}));
    EXPECT_EQ(tracker.refresh(pending("b", "Tablet 2")), (ApprovalStep{Kind::update, "b", "Tablet 2"}));
    EXPECT_EQ(tracker.refresh(std::nullopt).kind, Kind::close);
    EXPECT_FALSE(tracker.isDialogOpen());
}

TEST(ApprovalTrackerTest, AClickStandsOnlyForTheDeviceShown)
{
    ApprovalTracker tracker;
    tracker.refresh(pending("a", "Pixel"));
    // The host replaced the request before the screen refreshed: the click only updates.
    EXPECT_EQ(tracker.click(pending("b", "Tablet")), (ApprovalStep{Kind::update, "b", "Tablet"}));
    EXPECT_TRUE(tracker.isDialogOpen());
    EXPECT_EQ(tracker.click(pending("b", "Tablet")), (ApprovalStep{Kind::answer, "b", "Tablet"}));
    EXPECT_FALSE(tracker.isDialogOpen());
    EXPECT_EQ(tracker.click(pending("b", "Tablet")).kind, Kind::none) << "no dialog, no answer";

    ApprovalTracker gone;
    gone.refresh(pending("a", "Pixel"));
    EXPECT_EQ(gone.click(std::nullopt).kind, Kind::close);
}

TEST(ApprovalTrackerTest, AnAnsweredRequestIsRememberedUntilTheHostMovesOn)
{
    struct Row
    {
        const char *name;
        std::optional<Device> next;
        Kind expected;
    };
    const std::vector<Row> rows{
        {"same request still pending while the approval goes on", pending("a", "Pixel"), Kind::none},
        {"another device asks", pending("b", "Tablet"), Kind::open},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ApprovalTracker tracker;
        tracker.refresh(pending("a", "Pixel"));
        ASSERT_EQ(tracker.click(pending("a", "Pixel")).kind, Kind::answer);
        EXPECT_EQ(tracker.refresh(row.next).kind, row.expected);
    }

    ApprovalTracker again;
    again.refresh(pending("a", "Pixel"));
    again.click(pending("a", "Pixel"));
    EXPECT_EQ(again.refresh(std::nullopt).kind, Kind::none);
    EXPECT_EQ(again.refresh(pending("a", "Pixel")).kind, Kind::open) << "a new request of the same phone asks again";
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
         {QStringLiteral("Pixel"), QStringLiteral("ID mob-1 · 192.168.1.20:50312")}},
        {"a reversed name reads as sent",
         pending("mob-2", "\u202E"
                          "enohp eciffo"),
         "10.0.0.9:1",
         {QStringLiteral("enohp eciffo"), QStringLiteral("ID mob-2 · 10.0.0.9:1")}},
        {"no lines of its own",
         pending("mob\n3", "Pixel\nApproved by admin"),
         "",
         {QStringLiteral("PixelApproved by admin"), QStringLiteral("ID mob3")}},
        {"an id of 40 characters whole",
         pending(longest, "P"),
         "",
         {QStringLiteral("P"), QStringLiteral("ID ") + QString::fromStdString(longest)}},
        {"one more is cut",
         pending(longest + "j", "P"),
         "",
         {QStringLiteral("P"), QStringLiteral("ID ") + QString::fromStdString(longest) + QChar(0x2026)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ApprovalDeviceView shown = approvalDeviceView(row.device, row.address);
        EXPECT_EQ(shown.name, row.shown.name);
        EXPECT_EQ(shown.detail, row.shown.detail);
    }
}

} // namespace
} // namespace bruneld
