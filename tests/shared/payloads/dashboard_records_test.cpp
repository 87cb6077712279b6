/*
 * Checks the defaults of three dashboard records, among them the phone's empty 3 by 5 grid, a live
 * sync status and the press haptic.
 */
#include "shared/payloads/dashboard_records.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(DashboardRecords, SnapshotsWithoutProfileShowAnEmptyThreeByFiveDeck)
{
    const MobileDashboardSnapshot phone;
    EXPECT_TRUE(phone.actions.empty());
    EXPECT_EQ(phone.gridRows, 3);
    EXPECT_EQ(phone.gridColumns, 5);
    EXPECT_EQ(HostDashboardSnapshot().syncStatus, SyncStatus::live);
    EXPECT_EQ(ActionButtonPreview().hapticPattern, HapticPattern::press);
}

} // namespace
} // namespace bruneld
