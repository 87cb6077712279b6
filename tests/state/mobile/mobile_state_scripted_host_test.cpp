// The phone against a host scripted step by step: failures, refusals, time limits, bad bodies
// and the sync tables.

#include "infrastructure/signaling/signaling_server_parts.h"
#include "state/mobile/scripted_host_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <functional>
#include <memory>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// The payload lists two URLs in order, and the first points at loopback port 1, where no listener
// is expected. The phone must log that failure and go on to the scripted host within the same
// call, so it is already waiting for approval when the task returns.
TEST_F(ScriptedHostTest, TheFirstUrlRefusesAndTheSecondIsAskedAndStored)
{
    runTask(phone->connectToHost(payload({"http://127.0.0.1:1", host.url()})));
    EXPECT_EQ(phone->status(), ConnectionStatus::waitingApproval);
    // Counting the lines, rather than looking for one, also shows that the refused URL was tried
    // once and not retried.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string &line) {
                                return line.starts_with(
                                    "[Mobile] connectToHost attempt failed for http://127.0.0.1:1: ");
                            }),
              1);
    // The request travels over a real socket, so it has to be awaited before first() is
    // dereferenced. The ASSERT ends the test here if it never comes.
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    const Json &request = host.first(SignalingType::pairRequest)->data;
    EXPECT_EQ(request.value("token", ""), "tok-1");
    EXPECT_EQ(request.value("deviceId", ""), deviceId(*phone));
    EXPECT_EQ(request.value("deviceName", ""), "Tovar iPhone");
    EXPECT_FALSE(request.contains("deviceToken")); // no secret from this host yet
    // The stored URL is the one that answered, not the first in the payload. Together with the
    // host's id, its name and the token it is what reconnectToLastHost() needs later.
    EXPECT_EQ(storage->lastSignalingUrl(), host.url());
    EXPECT_EQ(storage->loadLastHost(), (HostIdentity{"host-001", "desk"}));
    EXPECT_EQ(storage->deviceToken(), "tok-1");
}

TEST_F(ScriptedHostTest, NoUrlAnsweringEndsDisconnectedWithTheLastError)
{
    runTask(phone->connectToHost(payload({"http://127.0.0.1:1"})));
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    EXPECT_TRUE(log.containsPrefix("[Mobile] connectToHost error: All attempts failed. Last error: "));
    // A failed connect must leave no timer armed on the test clock, or a watchdog could fire later
    // against a phone that is already disconnected.
    EXPECT_EQ(timers.activeTimerCount(), 0);

    // A payload without URLs fails before any attempt is made, so it has its own log line instead
    // of the "All attempts failed" one.
    runTask(phone->connectToHost(PairingPayload{}));
    EXPECT_TRUE(log.contains("[Mobile] connectToHost failed: No signaling URLs in payload"));
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
}

// Rejected is a resting state: no timer moves the phone out of it and the socket stays open. Only
// the explicit disconnect() at the end tells the host and changes the status.
TEST_F(ScriptedHostTest, ARejectionStopsTheWatchdogAndKeepsTheSocketUntilDisconnect)
{
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.send(SignalingType::pairRejected);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    EXPECT_TRUE(log.contains("[Mobile] Pair REJECTED by host"));
    // A minute is twice the 30 s pairing limit. If the rejection had left the watchdog armed, it
    // would fire here and turn the status into disconnected.
    timers.advance(60s);
    EXPECT_EQ(phone->status(), ConnectionStatus::rejected);
    EXPECT_TRUE(host.server.isConnected(host.client));

    runTask(phone->disconnect());
    // That this message still arrives shows that the socket was usable after the rejection.
    EXPECT_TRUE(host.waitFor(SignalingType::disconnect));
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
}

TEST_F(ScriptedHostTest, ARejectionSaysWhetherTheCodeWasOutOfDateOrTheRequestRefused)
{
    // One scripted refusal: the body the host sends with pairRejected and what pairRejection()
    // must then report.
    struct Case
    {
        const char *name;
        Json body;
        PairRejection told;
    };
    // The text "staleCode" is the one reason told apart. A missing reason, free text and a number
    // all read as declined, so an odd body still ends in a plain refusal rather than an error.
    const Case cases[] = {
        {"no reason", Json::object(), PairRejection::declined},
        {"code out of date", Json{{"reason", "staleCode"}}, PairRejection::staleCode},
        {"words for the log", Json{{"reason", "The host could not store the pairing"}}, PairRejection::declined},
        {"a reason of the wrong kind", Json{{"reason", 7}}, PairRejection::declined},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The host keeps the requests of earlier rows, so waitFor(pairRequest) would be satisfied
        // by an old one and the rejection could go out too early. The count is taken before
        // connecting and must grow: in the third row from 2 to 3.
        const int requests = host.count(SignalingType::pairRequest);
        runTask(phone->connectToHost(payload()));
        ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) > requests; }));
        host.send(SignalingType::pairRejected, row.body);
        ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
        EXPECT_EQ(phone->pairRejection(), row.told);
        runTask(phone->disconnect());
    }
}

// The deck belongs to the host that sent it. It outlives the session and a new session with the
// same host, but is dropped once a different host accepts the phone.
TEST_F(ScriptedHostTest, TheDeckShownIsTheConnectedHostsOrNone)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p")})}});
    runTask(phone->disconnect());
    // Pairs with the given code and returns once the host has accepted. It sends no profileSync,
    // so whatever deck shows afterwards was kept by the phone. A failed ASSERT leaves only this
    // lambda, not the whole test.
    const auto acceptedBy = [&](const PairingPayload &code) {
        const int requests = host.count(SignalingType::pairRequest);
        runTask(phone->connectToHost(code));
        ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) > requests; }));
        host.accept();
        ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connected; }));
    };
    // The same host again: its deck stays while it answers.
    acceptedBy(payload());
    EXPECT_EQ(phone->profiles().size(), 1u);
    runTask(phone->disconnect());
    ASSERT_EQ(phone->profiles().size(), 1u);

    // Another host accepts the phone and sends nothing: the first host's deck is gone, and stays
    // gone once that session has ended.
    PairingPayload other = payload();
    // Only the name changes while the id stays that of payload(). This checks that a host is
    // identified by id and name together, and that an equal id alone does not keep the deck.
    other.hostName = "another desk";
    acceptedBy(other);
    EXPECT_TRUE(phone->profiles().empty());
    EXPECT_EQ(phone->activeProfile(), nullptr);
    runTask(phone->disconnect());
    EXPECT_TRUE(phone->profiles().empty());
    EXPECT_EQ(phone->activeProfile(), nullptr);
}

// Follows one stored deck through three restarts. The phone has to remember who sent the deck
// separately from the host it would reconnect to, because a refused pairing changes the second but
// not the first.
TEST_F(ScriptedHostTest, AfterARestartTheStoredDeckIsStillTheOneOfTheHostThatSentIt)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p")})}});
    runTask(phone->disconnect());
    const auto restart = [&] {
        // The phone was given a raw pointer to the storage, so it must be destroyed first.
        phone.reset();
        storage.reset(); // waits for the profile files
        // Opened on the same folders, so the new phone sees only what the previous one had stored.
        storage = folders.openStorage();
        phone = startPhone(timers, storage.get());
        phone->restoreStoredProfiles();
    };
    // Runs the given connect call and returns when its request has reached the host. It neither
    // accepts nor rejects, so the caller decides how the host answers. Counting is needed because
    // requests from before the restart are still recorded.
    const auto answered = [&](const std::function<void()> &ask) {
        const int requests = host.count(SignalingType::pairRequest);
        ask();
        ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) > requests; }));
    };

    // The host that sent the deck accepts again: it is still its deck.
    restart();
    ASSERT_EQ(phone->profiles().size(), 1u);
    answered([&] { runTask(phone->connectToHost(payload())); });
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connected; }));
    EXPECT_EQ(phone->profiles().size(), 1u);
    runTask(phone->disconnect());

    // Another host refuses the phone; it is still the one stored for Reconnect.
    PairingPayload other = payload();
    other.hostId = "host-002";
    other.hostName = "another desk";
    answered([&] { runTask(phone->connectToHost(other)); });
    host.send(SignalingType::pairRejected);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    runTask(phone->disconnect());
    // A refusal must not cost the user the deck: it is dropped on acceptance by another host, not
    // on the attempt.
    EXPECT_EQ(phone->profiles().size(), 1u);

    // After a restart that host accepts: the first host's deck is not taken for its own.
    restart();
    // Stored host and deck owner now differ: Reconnect will ask host-002, while the deck came from
    // host-001. Taking the stored host for the owner would keep the wrong deck after the
    // acceptance below.
    EXPECT_EQ(storage->loadLastHost(), (HostIdentity{"host-002", "another desk"}));
    ASSERT_EQ(phone->profiles().size(), 1u); // shown while no host answers
    answered([&] { runTask(phone->reconnectToLastHost()); });
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connected; }));
    EXPECT_TRUE(phone->profiles().empty());
    EXPECT_EQ(phone->activeProfile(), nullptr);
    runTask(phone->disconnect());
    // This last restart shows that the deck was dropped from storage too. Had it been cleared in
    // memory only, restoreStoredProfiles() would bring it back here.
    restart();
    EXPECT_TRUE(phone->profiles().empty());
}

// A candidate that comes before the acceptance finds no session to belong to. It must be logged
// and dropped without spoiling the session that the later acceptance sets up.
TEST_F(ScriptedHostTest, CandidatesBeforeTheAcceptanceAreDroppedAndTheSessionStillForms)
{
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.send(SignalingType::iceCandidate,
              Json{{"candidate", "candidate:1 1 udp 1 127.0.0.1 9 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
    ASSERT_TRUE(waitUntil([&] { return log.containsPrefix("[Mobile] Signaling received: iceCandidate "); }));
    // The line names the keys of the body and not their values, so the address inside the
    // candidate stays out of this entry.
    EXPECT_TRUE(log.contains("[Mobile] Signaling received: iceCandidate (candidate, sdpMid, sdpMLineIndex)"));
    EXPECT_EQ(host.count(SignalingType::iceCandidate), 0); // the phone has no session to gather with

    host.accept();
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone); }));
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);
    // The phone's own candidates start only after the acceptance. Their number depends on the
    // machine's network interfaces, so the test asks for more than zero and not for an exact
    // count.
    EXPECT_GT(host.count(SignalingType::iceCandidate), 0);
    const Json &answer = host.first(SignalingType::sdpAnswer)->data;
    EXPECT_EQ(answer.value("type", ""), "answer");
    // Once the channel is open the watchdog is gone.
    timers.advance(60s);
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);
}

// Covers the pairing limit on the test clock, from both sides: 29 s must change nothing, and the
// next second, 30 s in all, must end the attempt.
TEST_F(ScriptedHostTest, TheWatchdogGivesUpOnAHostThatNeverAnswers)
{
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    timers.advance(29s);
    EXPECT_EQ(phone->status(), ConnectionStatus::waitingApproval);
    timers.advance(1s);
    // Giving up is an orderly goodbye: the host is sent a disconnect message. It goes out
    // asynchronously after advance() returns, which is why the message and the status are both
    // awaited.
    ASSERT_TRUE(host.waitFor(SignalingType::disconnect));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(phone->lastSessionEnd());
    // The reason is gaveUp and not lost, because the phone ended the session by its own time limit
    // while the socket was still working.
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::gaveUp);
}

// Acceptance has to replace the pairing limit with a fresh one for opening the channel. Otherwise
// an approval at 29.5 s would leave the channel only half a second to open.
TEST_F(ScriptedHostTest, AnApprovalInTheWatchdogsLastSecondIsNotUndoneByIt)
{
    // The host's offer is answered, its channel takes a while: nothing of the pairing time is left.
    host.answerOffers = false;
    // With neither an answer handled nor candidates sent by the host, the peers cannot connect.
    // The phone therefore stays connected by status with its channel closed for as long as the
    // test needs.
    host.sendCandidates = false;
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    // Leaves half a second of the 30 s pairing limit. The 1 s advance after the acceptance takes
    // the clock to 30.5 s, past the moment at which the old watchdog would have fired.
    timers.advance(29500ms);
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connected; }));
    timers.advance(1s);
    // The watchdog runs inside advance(): a disconnect it began there lets go of the peer at once.
    EXPECT_NE(MobileStateParts::session(*phone).peer(), nullptr);
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);
    EXPECT_EQ(host.count(SignalingType::disconnect), 0);
    EXPECT_FALSE(phone->lastSessionEnd());
    // A channel that never opens still ends, and the host is told.
    timers.advance(MobileSession::channelOpenWatchdog);
    ASSERT_TRUE(host.waitFor(SignalingType::disconnect));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::gaveUp);
}

// The connected status comes with the acceptance, before any channel is open. Status alone
// therefore cannot end the watch, and a channel that stays closed must still bring the session
// down.
TEST_F(ScriptedHostTest, AnAnsweredOfferWhoseChannelNeverOpensIsEndedByTheWatchdog)
{
    host.answerOffers = false;
    host.sendCandidates = false;
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connected; }));
    EXPECT_FALSE(channelOpen(*phone));
    // The test clock has not moved since pairing began, so this advance is the whole time the
    // channel is given.
    timers.advance(30s);
    ASSERT_TRUE(host.waitFor(SignalingType::disconnect));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
}

// An ending without a goodbye: the socket drops under an open session, and the phone must report
// the link as lost.
TEST_F(ScriptedHostTest, TheHostsSocketClosingAfterTheSessionOpenedDisconnects)
{
    connectFully();
    // Closes the host's end of the socket directly. Sending a disconnect message first would make
    // this an ending by the host, with another reason and without the log line checked below.
    SignalingServerParts::socketOf(host.server, host.client)->close();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    EXPECT_TRUE(log.contains("[Mobile] Host connection lost: signaling connection closed"));
    ASSERT_TRUE(phone->lastSessionEnd());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::lost);
}

// Separates what belongs to the session from what belongs to the deck. Timer runtimes and the
// session's host go with the session, while the profiles stay to be shown offline.
TEST_F(ScriptedHostTest, TheHostsDisconnectIsAnsweredAndTheProfilesStay)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p")})}});
    // Gives the phone one timer runtime before the goodbye, so that finding none afterwards shows
    // they were cleared.
    sendAndSettle(
        DataMessageType::timerSync,
        Json{
            {"timers", Json::array({Json{{"profileId", "p"}, {"actionId", "p-act-0"}, {"runtime", Json::object()}}})}});
    host.send(SignalingType::disconnect);
    // The phone answers the goodbye with a disconnect of its own before it settles as
    // disconnected.
    ASSERT_TRUE(host.waitFor(SignalingType::disconnect));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    EXPECT_EQ(phone->profiles().size(), 1u);
    EXPECT_TRUE(timerRuntimes(*phone).empty());
    EXPECT_FALSE(sessionHost(*phone).has_value());
    EXPECT_FALSE(log.containsPrefix("[Mobile] Host connection lost: "));
    // The host said goodbye without a reason: no lost link, and the phone says the host ended it.
    ASSERT_TRUE(phone->lastSessionEnd());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::hostEnded);
}

// One reason the host may give when it says goodbye, and the ending the phone must report for it.
// The name also becomes the suffix of the generated test, so it must be unique and hold only
// letters, digits or underscores.
struct DisconnectCase
{
    const char *name;
    Json body;
    SessionEndNotice::Reason reason;
};

// Takes GetParam() from WithParamInterface and everything else from the fixture. That way the
// fixture stays unparameterized and can go on serving the plain TEST_F cases.
class HostDisconnectReasonTest : public ScriptedHostTest, public ::testing::WithParamInterface<DisconnectCase>
{};

TEST_P(HostDisconnectReasonTest, TheHostsReasonNamesTheEndingAndAnUnknownOneIsIgnored)
{
    connectFully();
    host.send(SignalingType::disconnect, GetParam().body);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(phone->lastSessionEnd());
    EXPECT_EQ(phone->lastSessionEnd()->reason, GetParam().reason);
    EXPECT_FALSE(log.containsPrefix("[Mobile] Host connection lost: "));
}

// Three known reasons map to endings of their own. An unknown word and a number both fall back to
// hostEnded, the same result as a goodbye without a reason, so a newer host can add reasons
// without upsetting the phone. Extra keys beside a known reason do not weaken it.
INSTANTIATE_TEST_SUITE_P(
    Reasons, HostDisconnectReasonTest,
    ::testing::Values(
        DisconnectCase{"revoked", Json{{"reason", "revoked"}}, SessionEndNotice::Reason::revoked},
        DisconnectCase{"replaced", Json{{"reason", "replaced"}}, SessionEndNotice::Reason::replaced},
        DisconnectCase{"hostClosing", Json{{"reason", "hostClosing"}}, SessionEndNotice::Reason::hostClosing},
        DisconnectCase{"unknown", Json{{"reason", "somethingNew"}}, SessionEndNotice::Reason::hostEnded},
        DisconnectCase{"notText", Json{{"reason", 7}}, SessionEndNotice::Reason::hostEnded},
        DisconnectCase{"extraKeys", Json{{"reason", "revoked"}, {"extra", true}}, SessionEndNotice::Reason::revoked}),
    [](const ::testing::TestParamInfo<DisconnectCase> &row) { return std::string(row.param.name); });

// The secret handed out on acceptance may go back only to the same host, and only over a pinned
// connection. Four pairings check this in turn: the first receives it, the second returns it, and
// the last two must leave it out.
TEST_F(ScriptedHostTest, TheDeviceSecretIsKeptAndSentToThatHostOnlyAndNeverInPlain)
{
    runTask(phone->connectToHost(pinnedPayload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone) && host.channelOpen; }));
    // The key is built from the host's id and name, which is why the code for "other desk" further
    // down finds no secret to send.
    EXPECT_EQ(folders.credentials->held.at("device_secret:host-001:desk"), "secret-1");
    runTask(phone->disconnect());

    // The counts below run from this base, before + 1 to before + 3, so each wait can only be met
    // by the request of its own pairing. That request is then the newest message, which makes
    // received.back() the right one to inspect.
    const int before = host.count(SignalingType::pairRequest);
    runTask(phone->connectToHost(pinnedPayload()));
    ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) == before + 1; }));
    EXPECT_EQ(host.received.back().data.value("deviceToken", ""), "secret-1");
    runTask(phone->disconnect());

    runTask(phone->connectToHost(pinnedPayload("other desk")));
    ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) == before + 2; }));
    EXPECT_FALSE(host.received.back().data.contains("deviceToken"));
    runTask(phone->disconnect());

    // The same host reached in plain (a code without a pin) is not told the secret.
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(waitUntil([&] { return host.count(SignalingType::pairRequest) == before + 3; }));
    EXPECT_FALSE(host.received.back().data.contains("deviceToken"));
    // Looks through everything logged during all four pairings, so a secret written out with a
    // message body or an error would be found too.
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find("secret-1"), std::string::npos) << line;
}

// The secret comes from the host, so its length is limited before it is stored. At 5000 bytes it
// is well over the 1024 allowed. Only the secret is dropped: the session still opens, and the next
// pairing would simply have none to send.
TEST_F(ScriptedHostTest, AnOversizedDeviceSecretIsNotKept)
{
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.accept(std::string(5000, 's'));
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone); }));
    EXPECT_TRUE(log.contains("[Mobile] Ignored a device secret longer than 1024 bytes"));
    EXPECT_EQ(folders.credentials->held.count("device_secret:host-001:desk"), 0u);
}

// A malformed body must be refused as a whole. The phone starts from one profile at revision 50,
// and after all the rows the profiles, the revision, the last result and the number of
// notifications must be what they were.
TEST_F(ScriptedHostTest, BadBodiesAreLoggedAndDroppedWithoutAChange)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p1")})}, {"revision", 50}});
    ASSERT_EQ(phone->profiles().size(), 1u);
    // Taken after the good sync has settled, so any later increase comes from a bad body that was
    // partly applied.
    const int settled = notifications;

    struct Case
    {
        const char *name;
        DataMessageType type;
        Json body;
    };
    // Each row is wrong in one place. The first also carries revision 90, above the current 50: if
    // the revision were taken over before the profiles had been checked, the check after the loop
    // would find 90.
    const std::vector<Case> cases = {
        {"profiles no list", DataMessageType::profileSync, Json{{"profiles", "p1"}, {"revision", 90}}},
        {"profile without id", DataMessageType::profileSync, Json{{"profiles", Json::array({Json{{"name", "x"}}})}}},
        {"profile of unknown kind", DataMessageType::profileSync,
         Json{{"profiles",
               Json::array({Json{{"id", "p2"}, {"actions", Json::array({Json{{"id", "a"}, {"kind", "fly"}}})}}})}}},
        {"success no flag", DataMessageType::actionResult, Json{{"actionId", "a"}, {"success", "yes"}}},
        {"message no text", DataMessageType::actionResult, Json{{"message", 5}}},
        {"timers no list", DataMessageType::timerSync, Json{{"timers", 3}}},
        {"timer id a map", DataMessageType::timerSync,
         Json{{"timers",
               Json::array({Json{{"profileId", Json::object()}, {"actionId", "a"}, {"runtime", Json::object()}}})}}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        sendAndSettle(row.type, row.body);
        EXPECT_TRUE(log.containsPrefix("[Mobile] Dropped " + logForm(row.type) + ": "));
    }
    EXPECT_EQ(notifications, settled);
    EXPECT_EQ(phone->profiles().size(), 1u);
    EXPECT_EQ(syncRevision(*phone).revision, 50);
    EXPECT_FALSE(lastExecution(*phone).has_value());

    // The same rule on the signaling side: a candidate that is a number and an offer without its
    // description. The candidate is sent first, so once the failed offer is in the log the
    // candidate has been handled as well.
    host.send(SignalingType::iceCandidate, Json{{"candidate", 5}});
    host.send(SignalingType::sdpOffer, Json{{"type", "offer"}});
    ASSERT_TRUE(waitUntil([&] { return log.containsPrefix("[Mobile] Answering the offer failed: "); }));
    EXPECT_TRUE(log.containsPrefix("[Mobile] Dropped SignalingType.iceCandidate: "));
    // An offer that cannot be answered does not end a session that is already running.
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);
}

// The rows are steps of one session, not independent cases. Each starts from the profiles, active
// profile and revision the row before it left, so moving or removing one changes what the others
// expect.
TEST_F(ScriptedHostTest, ProfileSyncsFollowTheRevisionAndActiveProfileRules)
{
    connectFully();
    struct Case
    {
        const char *name;
        Json body;
        std::vector<std::string> profiles;
        std::string active; // "" for none
        std::int64_t revision;
    };
    // The wanted id is trimmed, so " b " selects "b". A revision may be a number or text holding
    // one, so "44" raises 43 to 44. A lower revision, 3 after 44, does not lower the stored
    // number, though its profiles are still applied. A body without any profiles leaves the list
    // alone, while an empty list clears it.
    const std::vector<Case> cases = {
        {"first sync picks the wanted one",
         Json{{"profiles", Json::array({profileJson("a"), profileJson("b")})},
              {"activeProfileId", " b "},
              {"revision", 43}},
         {"a", "b"},
         "b",
         43},
        {"no wanted id keeps the active one",
         Json{{"profiles", Json::array({profileJson("a"), profileJson("b")})}, {"revision", "44"}},
         {"a", "b"},
         "b",
         44},
        {"the active one gone: the first",
         Json{{"profiles", Json::array({profileJson("c"), profileJson("a")})}},
         {"c", "a"},
         "c",
         44},
        {"a lower revision is kept",
         Json{{"profiles", Json::array({profileJson("c")})}, {"revision", 3}},
         {"c"},
         "c",
         44},
        {"a revision that is no number", Json{{"revision", "soon"}}, {"c"}, "c", 44},
        {"the legacy single profile", Json{{"profile", profileJson("solo")}, {"revision", 45}}, {"solo"}, "solo", 45},
        {"an empty list leaves no active profile", Json{{"profiles", Json::array()}}, {}, "", 45},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        sendAndSettle(DataMessageType::profileSync, row.body);
        std::vector<std::string> ids;
        for (const ProfilePtr &profile : phone->profiles())
            ids.push_back(profile->id);
        EXPECT_EQ(ids, row.profiles);
        // With no profile active the pointer is null, and that is compared as the empty string the
        // table uses for none.
        EXPECT_EQ(phone->activeProfile() ? phone->activeProfile()->id : std::string(), row.active);
        EXPECT_EQ(syncRevision(*phone).revision, row.revision);
    }
    // Files are written behind the caller's back, so pending work has to finish before looking at
    // the disk. The last row left an empty list, and neither the bundle nor the cached profile may
    // remain to be restored.
    MobileStorageParts::flush(*storage);
    EXPECT_FALSE(QFile::exists(storage->profileBundlePath()));
    EXPECT_FALSE(QFile::exists(storage->cachedProfilePath()));
}

// An alert is due when one update on its own takes a timer from running to finished. A full sync
// that already shows finished timers must stay silent, or each connect would announce old ones.
TEST_F(ScriptedHostTest, TimerSyncsAlertOnlyForASingleUpdateThatFinishes)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p", 3)})}});
    // Builds a timer entry for profile "p", either finished with 0 seconds left or running with 5.
    const auto entry = [](const std::string &action, bool finished) {
        return Json{{"profileId", "p"},
                    {"actionId", action},
                    {"runtime", {{"runtimeRemainingSeconds", finished ? 0 : 5}, {"runtimeIsFinished", finished}}}};
    };
    // The completions are a running total over the whole table and the label is that of the latest
    // alert, so rows that raise none repeat the values before them.
    struct Case
    {
        const char *name;
        Json body;
        std::int64_t completions;
        std::string label;
        std::size_t runtimes;
    };
    // For p-act-0: the full sync sets it finished, so finishing again in the second row is no
    // change and the total stays 0. The third row sets it running, and the fourth then counts as
    // the first completion. An unknown action still counts, labelled by its id, and adds a third
    // runtime, which the clear entry at the end brings back to two.
    const std::vector<Case> cases = {
        {"a full sync with a finished timer",
         Json{{"replace", true}, {"timers", Json::array({entry("p-act-0", true), entry("p-act-1", false)})}}, 0, "", 2},
        {"a finished timer finishing again", Json{{"timers", Json::array({entry("p-act-0", true)})}}, 0, "", 2},
        {"both running again", Json{{"timers", Json::array({entry("p-act-1", false), entry("p-act-0", false)})}}, 0, "",
         2},
        {"single update finishing", Json{{"timers", Json::array({entry("p-act-0", true)})}}, 1, "Tea", 2},
        {"the action's label", Json{{"timers", Json::array({entry("p-act-1", true)})}}, 2, "Action 1", 2},
        {"an unknown action: its id", Json{{"timers", Json::array({entry("nowhere", true)})}}, 3, "nowhere", 3},
        {"entries without ids or runtime are skipped",
         Json{{"timers", Json::array({Json{{"actionId", "x"}}, Json{{"profileId", "p"}, {"actionId", "y"}}, 7})}}, 3,
         "nowhere", 3},
        {"a clear entry",
         Json{{"timers", Json::array({Json{{"profileId", "p"}, {"actionId", "p-act-0"}, {"clear", true}}})}}, 3,
         "nowhere", 2},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        sendAndSettle(DataMessageType::timerSync, row.body);
        EXPECT_EQ(timerCompletionCount(*phone), row.completions);
        // Before the first alert there is no last completion to read, so its fields are checked
        // only once the total is above zero.
        if (row.completions > 0) {
            ASSERT_TRUE(phone->lastTimerCompletion().has_value());
            EXPECT_EQ(phone->lastTimerCompletion()->sequence, row.completions);
            EXPECT_EQ(phone->lastTimerCompletion()->label, row.label);
        }
        EXPECT_EQ(timerRuntimes(*phone).size(), row.runtimes);
    }
    // The cleared timer's tile falls back to its own payload.
    const MobileDashboardSnapshot snapshot = phone->toSnapshot();
    EXPECT_FALSE(snapshot.actions.at(0).payload.contains("runtimeIsFinished"));
    // p-act-1 finished in the fifth row and was never cleared, so its runtime still overlays the
    // tile's payload.
    EXPECT_EQ(snapshot.actions.at(1).payload.value("runtimeIsFinished", false), true);
}

// Checks what the phone puts on the data channel, how it reads results, and that turning pages
// stays local. The host's list of received messages grows throughout, so the indexes rely on the
// order of the calls.
TEST_F(ScriptedHostTest, ActionsPagesAndResultsOnTheWire)
{
    connectFully();
    sendAndSettle(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("p"), profileJson("q")})}});
    phone->executeAction("p-act-0");
    phone->executeAction("p-act-0", Json{{"volumeAction", "up"}, {"repeat", 2}});
    // An unknown profile id must send nothing. That is why these five calls give four messages,
    // with the switch to "q" in third place.
    phone->switchProfile("nowhere");
    phone->switchProfile("q");
    phone->requestResync();
    ASSERT_TRUE(waitUntil([&] { return host.data.size() == 4; }));
    EXPECT_EQ(host.data[0].data, (Json{{"actionId", "p-act-0"}, {"profileId", "p"}}));
    EXPECT_EQ(host.data[1].data["runtime"], (Json{{"volumeAction", "up"}, {"repeat", 2}}));
    EXPECT_EQ(host.data[2].type, DataMessageType::syncSettings);
    EXPECT_EQ(host.data[2].data, (Json{{"activeProfileId", "q"}}));
    EXPECT_EQ(host.data[3].type, DataMessageType::requestProfileSync);
    EXPECT_TRUE(log.contains("[Mobile] Requested profile re-sync from host"));

    sendAndSettle(DataMessageType::actionResult, Json{{"actionId", "p-act-0"}, {"success", false}, {"message", ""}});
    // An empty message falls back to the action's id as the label. In the next result the success
    // flag is missing and counts as true, and the message itself becomes the label.
    EXPECT_EQ(lastExecution(*phone)->label, "p-act-0");
    EXPECT_FALSE(lastExecution(*phone)->success);
    sendAndSettle(DataMessageType::actionResult, Json{{"actionId", "p-act-0"}, {"message", "Done"}});
    EXPECT_EQ(lastExecution(*phone)->label, "Done");
    EXPECT_TRUE(lastExecution(*phone)->success);

    // Pages: bounded at both ends, every turn notifies, nothing goes to the host.
    const int before = notifications;
    // The argument is the number of pages. With two of them the first call goes from page 0 to 1
    // and the second stays there, and going back stops at 0 in the same way. All four calls
    // notify, whether or not the page changed.
    phone->nextPage(2);
    phone->nextPage(2);
    EXPECT_EQ(phone->activeProfile()->currentPageNumber, 1);
    phone->previousPage();
    phone->previousPage();
    EXPECT_EQ(phone->activeProfile()->currentPageNumber, 0);
    EXPECT_EQ(notifications, before + 4);
    // What the phone sends next reaches the host after anything the turns had sent.
    phone->requestResync();
    // Waiting for more than four, and then checking for exactly five, lets a stray message from
    // the page turns show up as a wrong count instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return host.data.size() > 4; }));
    EXPECT_EQ(host.data.size(), 5u);
    EXPECT_EQ(host.data[4].type, DataMessageType::requestProfileSync);
}

// Messages have to take effect in the order they were sent, even when a short one could be read
// long before the large one ahead of it.
TEST_F(ScriptedHostTest, LargeProfileSyncsAreAppliedInArrivalOrder)
{
    connectFully();
    Json many = Json::array();
    for (int i = 0; i < 50; ++i)
        many.push_back(profileJson("big" + std::to_string(i), 128));
    std::vector<std::string> seen;
    // Notes the number of profiles and the last result's label at each change. The right order
    // gives "50/-", "50/after" and "1/after"; a small message that overtook the large one would
    // show as "0/after" or "1/-" at the front.
    QObject::connect(phone.get(), &MobileState::changed, [&] {
        seen.push_back(std::to_string(phone->profiles().size()) + "/"
                       + (lastExecution(*phone) ? lastExecution(*phone)->label : std::string("-")));
    });
    ASSERT_TRUE(host.sendData(DataMessageType::profileSync, Json{{"profiles", many}}));
    ASSERT_TRUE(host.sendData(DataMessageType::actionResult, Json{{"message", "after"}}));
    ASSERT_TRUE(host.sendData(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("last")})}}));
    // The default wait is replaced by a longer one, because fifty large profiles have to be sent
    // and read first.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, 20000));
    EXPECT_EQ(seen, (std::vector<std::string>{"50/-", "50/after", "1/after"}));
}

// Profiles are shared by pointer, so a forgotten reference anywhere would keep a replaced deck in
// memory. The test watches each profile it has seen and expects only the current ones to survive.
TEST_F(ScriptedHostTest, EachSyncFreesTheWorkspaceItReplaced)
{
    connectFully();
    // Weak pointers, so that the watching does not itself keep the profiles alive.
    std::vector<std::weak_ptr<const Profile>> seen;
    const auto watch = [&] {
        for (const ProfilePtr &profile : phone->profiles())
            seen.push_back(profile);
        seen.push_back(phone->activeProfile());
    };
    for (int sync = 0; sync < 3; ++sync) {
        // Large enough to be read on a worker and freed there.
        Json many = Json::array();
        for (int i = 0; i < 2; ++i)
            many.push_back(profileJson("s" + std::to_string(sync) + "-" + std::to_string(i), 1500));
        sendAndSettle(DataMessageType::profileSync, Json{{"profiles", many}});
        watch();
        phone->nextPage(3); // the turned page is a copy of the active profile
        // Watched again after the page turn, because the copy has replaced the profile recorded
        // just before. With two profiles and the active one recorded twice per sync, three syncs
        // leave 18 entries.
        watch();
    }
    // Lets pending writes finish, so that none of them can still be holding a profile.
    MobileStorageParts::flush(*storage);
    const std::vector<ProfilePtr> kept = phone->profiles();
    const auto leftOver = [&] {
        return std::count_if(seen.begin(), seen.end(), [&](const std::weak_ptr<const Profile> &watched) {
            // The lock is held only for this comparison. A profile counts as left over if it is
            // alive but not in the current list. The turned copy must therefore be in profiles()
            // as well, or the active profile itself would be counted.
            const ProfilePtr alive = watched.lock();
            return alive && std::find(kept.begin(), kept.end(), alive) == kept.end();
        });
    };
    // Awaited rather than checked at once, since the last references may be released on a worker
    // thread.
    EXPECT_TRUE(waitUntil([&] { return leftOver() == 0; })) << leftOver() << " replaced profiles still alive";
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(phone->activeProfile()->currentPageNumber, 1);
}

// Holds back the worker pool to show two things at once: profile syncs are not applied without a
// worker, and the short results sent after them wait behind them instead of overtaking.
TEST_F(ScriptedHostTest, ProfileSyncsAreReadOnAWorkerAndLaterMessagesWaitTheirTurn)
{
    connectFully();
    Json many = Json::array();
    for (int i = 0; i < 30; ++i)
        many.push_back(profileJson("big" + std::to_string(i), 128));
    const Json large{{"profiles", many}};
    // Guards the setup: if the body were not above this threshold, the test would no longer cover
    // the path for large messages.
    ASSERT_GT(large.dump().size(), RtcSession::workerDecodeBytes);
    {
        // Blocks the workers until the end of this scope. The sends and the checks on the waiting
        // phone must stay inside it, and the final wait outside, or the profiles could never
        // arrive.
        WorkerPoolBlock workers;
        ASSERT_TRUE(
            host.sendData(DataMessageType::profileSync, Json{{"profiles", Json::array({profileJson("small")})}}));
        ASSERT_TRUE(host.sendData(DataMessageType::actionResult, Json{{"message", "after small"}}));
        ASSERT_TRUE(host.sendData(DataMessageType::profileSync, large));
        ASSERT_TRUE(host.sendData(DataMessageType::actionResult, Json{{"message", "after large"}}));
        // Both arrive while no worker can run: nothing is applied out of turn. Nothing on the
        // phone shows their coming before a worker reads them, so they are given the time.
        QTest::qWait(500);
        EXPECT_TRUE(phone->profiles().empty());
        EXPECT_FALSE(lastExecution(*phone).has_value());
        EXPECT_TRUE(channelOpen(*phone)); // the GUI thread went on serving the channel
    }
    // This label belongs to the last of the four messages, so seeing it means that all of them
    // were applied. The 30 profiles then show that the large sync came after the small one, which
    // would have left a single profile.
    ASSERT_TRUE(waitUntil([&] { return lastExecution(*phone) && lastExecution(*phone)->label == "after large"; }));
    EXPECT_EQ(phone->profiles().size(), 30u);
}

// Reconnect needs all four stored values. Each round takes a complete set, removes one value and
// starts a fresh phone on the rest.
TEST_F(ScriptedHostTest, ReconnectDoesNothingWhenAStoredValueIsMissing)
{
    // No acceptance is needed: asking to pair is enough to store the host, its URL and the token.
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    runTask(phone->disconnect());
    // The phone goes before the storage it writes to.
    phone.reset();
    // Closing the storage completes its writes, so the settings file copied in the loop holds
    // everything.
    storage.reset();

    for (const char *missing : {MobileStorage::hostIdKey, MobileStorage::hostNameKey, MobileStorage::signalingUrlKey,
                                MobileStorage::deviceTokenKey}) {
        SCOPED_TRACE(missing);
        // Every round has its own folders, so a value removed in one is back in the next.
        PhoneFolders copy;
        QDir().mkpath(QFileInfo(copy.settingsFile()).absolutePath());
        QFile::copy(folders.settingsFile(), copy.settingsFile());
        copy.credentials->held = folders.credentials->held;
        {
            // The inner scope destroys the QSettings object, which writes the removal to the file
            // before the storage opens it.
            QSettings settings(copy.settingsFile(), QSettings::IniFormat);
            settings.remove(QLatin1String(missing));
        }
        // The loop does not need to know whether a value lives in the settings file or among the
        // credentials: it is removed from both, and erasing an absent key does nothing.
        copy.credentials->held.erase(missing);
        auto copyStorage = copy.openStorage();
        auto restarted = startPhone(timers, copyStorage.get());
        int changes = 0;
        QObject::connect(restarted.get(), &MobileState::changed, [&] { ++changes; });
        // Taken after the phone has started, so lines logged during startup are not counted
        // against the reconnect.
        const std::size_t lines = log.lines().size();
        runTask(restarted->reconnectToLastHost());
        EXPECT_EQ(restarted->status(), ConnectionStatus::disconnected);
        // Turned into a string so that the text is compared and not the address of the literal.
        if (std::string(missing) == MobileStorage::deviceTokenKey) {
            // The store works but holds no token: the user is told to scan again.
            ASSERT_TRUE(restarted->lastSessionEnd().has_value());
            EXPECT_EQ(restarted->lastSessionEnd()->reason, SessionEndNotice::Reason::noPairingKey);
            continue;
        }
        // For the other three values reconnect stays silent: no change is signalled and nothing is
        // logged.
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(log.lines().size(), lines);
    }

    // A phone may also run without any storage. Reconnect must then return quietly and not touch
    // the null pointer.
    auto bare = startPhone(timers, nullptr);
    runTask(bare->reconnectToLastHost());
    EXPECT_EQ(bare->status(), ConnectionStatus::disconnected);
}

} // namespace
} // namespace bruneld::test
