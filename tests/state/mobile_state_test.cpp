// The phone state without a host: construction, the seed state, local operations, snapshot.

#include "state/seeds/seed_mobile_state.h"

#include "state/host_state_fixture.h"
#include "state/mobile/mobile_fixture.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// The phone is built from the host object itself, so its profiles, identity and revision are
// compared with the host's live values instead of literals. The later part checks the snapshot, a
// flattened copy in which status and action kind are strings.
TEST(MobileStateTest, TheSeedStateMirrorsTheHostsProfilesAndIsConnected)
{
    // Declared ahead of the host and the phone that are built from them, so they are destroyed
    // after both.
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    const auto host = createSeedHostState(timers, automation);
    const auto phone = createSeedMobileState(*host, timers);

    ASSERT_EQ(phone->profiles().size(), host->profiles().size());
    // The phone's list holds pointers and the host's holds values, so the dereference compares
    // contents. The size assertion above keeps the index valid on both sides.
    for (std::size_t i = 0; i < host->profiles().size(); ++i)
        EXPECT_EQ(*phone->profiles()[i], host->profiles()[i]);
    EXPECT_EQ(*phone->activeProfile(), host->profiles().front());
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);
    EXPECT_EQ(sessionHost(*phone), host->hostIdentity());
    EXPECT_EQ(syncRevision(*phone), host->syncRevision());
    EXPECT_EQ(storage(*phone), nullptr);
    EXPECT_EQ(deviceName(*phone), "Tovar iPhone");
    // The id comes from the clock at creation. It can be recomputed here because nothing has
    // advanced the manual timers since.
    EXPECT_EQ(deviceId(*phone), "mob-" + std::to_string(toEpochMs(timers.now())));

    const MobileDashboardSnapshot snapshot = phone->toSnapshot();
    EXPECT_EQ(snapshot.status, "connected");
    EXPECT_EQ(snapshot.hostName, host->hostIdentity().name);
    ASSERT_EQ(snapshot.actions.size(), host->profiles().front().actions.size());
    const ActionDefinition &first = host->profiles().front().actions.front();
    EXPECT_EQ(snapshot.actions.front().id, first.id);
    EXPECT_EQ(snapshot.actions.front().kind, "appLaunch");
    EXPECT_EQ(snapshot.actions.front().color, std::uint32_t(first.accentValue));
    EXPECT_EQ(snapshot.actions.front().payload, first.payload);
    ASSERT_EQ(snapshot.profiles.size(), host->profiles().size());
    EXPECT_TRUE(snapshot.profiles.front().isActive);
    EXPECT_FALSE(snapshot.profiles.back().isActive);
    EXPECT_EQ(snapshot.profiles.front().updatedAt, host->profiles().front().updatedAt);
}

TEST(MobileStateTest, WithoutASessionOperationsStayLocal)
{
    LogCapture log;
    ManualTimerSource timers;
    Profile a;
    a.id = "a";
    Profile b;
    b.id = "b";
    MobileState phone(a, std::nullopt, {a, b}, SyncRevision{}, timers);
    int notifications = 0;
    QObject::connect(&phone, &MobileState::changed, [&] { ++notifications; });

    runTask(phone.disconnect()); // idle: nothing to send, still disconnected and notified
    EXPECT_EQ(phone.status(), ConnectionStatus::disconnected);
    EXPECT_EQ(notifications, 1);
    // A tap that goes nowhere is counted, so the screen can answer it.
    phone.executeAction("x");
    EXPECT_EQ(phone.unsentActionCount(), 1);
    EXPECT_EQ(notifications, 2);
    // An unknown id changes neither the active profile nor the count, which stays at 2. The known
    // id "b" then raises it to 3.
    phone.switchProfile("nowhere");
    EXPECT_EQ(phone.activeProfile()->id, "a");
    EXPECT_EQ(notifications, 2);
    phone.switchProfile("b");
    EXPECT_EQ(phone.activeProfile()->id, "b");
    EXPECT_EQ(notifications, 3);
    phone.requestResync();
    EXPECT_TRUE(log.contains("[Mobile] Requested profile re-sync from host"));

    const MobileDashboardSnapshot snapshot = phone.toSnapshot();
    EXPECT_EQ(snapshot.status, "disconnected");
    EXPECT_EQ(snapshot.hostName, "");

    // With no active profile, turning a page in either direction must do nothing, and the snapshot
    // falls back to a grid of 3 rows by 5 columns.
    MobileState empty(std::nullopt, std::nullopt, {}, SyncRevision{}, timers);
    empty.nextPage(3);
    empty.previousPage();
    EXPECT_EQ(empty.toSnapshot().gridRows, 3);
    EXPECT_EQ(empty.toSnapshot().gridColumns, 5);
    EXPECT_TRUE(empty.toSnapshot().actions.empty());
}

TEST(MobileStateTest, APageTurnCopiesOneProfileAndSharesTheRest)
{
    ManualTimerSource timers;
    Profile a;
    a.id = "a";
    Profile b;
    b.id = "b";
    MobileState phone(a, std::nullopt, {a, b}, SyncRevision{}, timers);
    // Keeping this pointer also keeps the old object alive, so a fresh copy of "b" could not land
    // on the same address and pass the last comparison by chance.
    const ProfilePtr before = phone.profiles()[1];
    phone.nextPage(4);
    EXPECT_EQ(phone.activeProfile()->currentPageNumber, 1);
    // The active profile and its entry in the list must agree on the page, so the turn has to
    // reach both.
    EXPECT_EQ(phone.profiles()[0]->currentPageNumber, 1);
    EXPECT_EQ(phone.profiles()[1].get(), before.get());
}

} // namespace
} // namespace bruneld::test
