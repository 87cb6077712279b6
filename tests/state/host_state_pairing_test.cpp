/*
 * Drives the host's pairing over real loopback sockets and compares what the phone hears with what
 * the host remembers, stores and logs. A request with the current code waits for the user's
 * decision, while a trusted phone that shows its secret over TLS is let in without one. Clock,
 * store and peer session belong to the fixture, so expiry, slow saves and slow closes are stepped
 * by hand. Socket traffic still arrives through the event loop: tests wait for a visible effect
 * first, and settle the connection before claiming that something did not happen.
 */
#include "state/host_state_fixture.h"

#include "domain/json_text.h"
#include "state/host/device_secret.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST_F(HostStateTest, StartHostingMakesARealPairingSession)
{
    // Read before hosting starts, to show below that the start replaces this code with one made
    // from a fresh token.
    const std::string placeholderCode = pairingSession(*host).code;
    startHosting();
    const PairingSession &session = pairingSession(*host);
    const std::string port = std::to_string(signalingPort(*host));
    const std::string url = "wss://127.0.0.1:" + port;
    EXPECT_NE(session.code, placeholderCode);
    ASSERT_EQ(session.payload.token.size(), 36u);
    // The code on screen is derived from the token: a token that begins with "3fa8" shows as
    // "QU-3FA8".
    EXPECT_EQ(session.code, "QU-" + QString::fromStdString(session.payload.token.substr(0, 4)).toUpper().toStdString());
    EXPECT_EQ(session.expiresAt, timers.now() + 1800s);
    EXPECT_EQ(session.payload.expiresAt, session.expiresAt);
    EXPECT_EQ(session.payload.hostId, "host-001");
    // The TLS address first, then the plain one; the certificate pinned by its fingerprint.
    EXPECT_THAT(session.payload.urls, ElementsAre(url, "http://127.0.0.1:" + port));
    EXPECT_TRUE(PairingPayload::isFingerprint(session.payload.fingerprint));
    EXPECT_TRUE(log.contains("[Host] Signaling server started on " + url));
}

TEST_F(HostStateTest, PairingUrlsFollowTheAddressListing)
{
    // Replaces the fixture's host by one without a certificate, so the list holds plain addresses
    // and no TLS one. The addresses come from the listing, in its order, and not from the address
    // the server listens on; both carry the one port the server got.
    host = createSeedHostState(timers, automation,
                               {.signalingPort = 0, .signalingListenAddress = "127.0.0.1", .localAddresses = [] {
                                    return std::vector<std::string>{"192.168.1.20", "10.0.0.7"};
                                }});
    // Hosting is started directly, without the fixture's store, since the addresses do not depend
    // on anything saved.
    runTask(host->startHosting());
    const std::string port = std::to_string(signalingPort(*host));
    EXPECT_THAT(pairingSession(*host).payload.urls,
                ElementsAre("http://192.168.1.20:" + port, "http://10.0.0.7:" + port));
}

TEST_F(HostStateTest, PairingSessionIsRenewedAtTheFirstCheckAfter1800Seconds)
{
    startHosting();
    const std::string first = token();
    timers.advance(1800s); // the 30th check sees the expiry itself: not yet after it
    EXPECT_EQ(token(), first);
    timers.advance(60s);
    EXPECT_NE(token(), first);
    // The new session counts from its renewal, not from the old expiry: renewed at 1860 seconds,
    // it ends at 1860 + 1800 = 3660 and not at 3600.
    EXPECT_EQ(pairingSession(*host).expiresAt, timers.now() + 1800s);
}

TEST_F(HostStateTest, NewDeviceWithTheCurrentTokenWaitsForApproval)
{
    startHosting();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // The pending device shows that the request was handled, not that the phone would have heard
    // of an answer. The round trip brings in whatever the host sent, which makes the check for an
    // empty received list below meaningful.
    settleWith(*phone);

    EXPECT_EQ(pendingDevice(*host)->id, "mob-1");
    const auto record = device("mob-1");
    // The request is visible in the device list as well as in pendingDevice(), with a presence of
    // its own, while trust stays pending.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Pixel");
    EXPECT_EQ(record->presence, DevicePresence::waitingApproval);
    EXPECT_EQ(record->trustLevel, TrustLevel::pending);
    EXPECT_FALSE(store.devices.contains("mob-1")) << "a request is not stored before the user decides";
    EXPECT_TRUE(phone->received.empty()) << "the phone hears nothing until the user decides";
    EXPECT_TRUE(log.contains("[Host] Signaling received: pairRequest (token, deviceId, deviceName)"));
    EXPECT_TRUE(log.contains("[Host] Pair request from \"Pixel\" (id=mob-1), priority=true"));
    EXPECT_TRUE(log.contains("[Host] New device → waiting for host approval"));
}

TEST_F(HostStateTest, WhatAPeerNamesItselfIsBoundedInStateAndLog)
{
    startHosting();
    // 50,000 two-byte characters make 100,000 bytes. A multi-byte letter also shows whether the
    // cut counts characters and leaves none split in half.
    std::string longName;
    for (int i = 0; i < 50000; ++i)
        longName += "\xC3\xA9"; // é
    // These three keys count towards the limit too, which is why the loop below stops three short:
    // it adds kMaxJsonObjectKeys - 3 keys and the object is exactly full, not refused.
    Json body{{"token", token()}, {"deviceId", "mob-long"}, {"deviceName", longName}};
    // As many keys as the reader takes in one object, each named in the log's key list.
    for (std::size_t i = 0; i + 3 < kMaxJsonObjectKeys; ++i)
        body["key-" + std::to_string(i)] = i;
    auto phone = connectPhone();
    phone->send(SignalingType::pairRequest, body);
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    settleWith(*phone);
    // The expected name is 64 characters long, 128 bytes here; a cut by bytes would leave 32 of
    // them.
    std::string cut;
    for (int i = 0; i < 64; ++i)
        cut += "\xC3\xA9";
    EXPECT_EQ(pendingDevice(*host)->name, cut);
    ASSERT_TRUE(device("mob-long"));
    EXPECT_EQ(device("mob-long")->name, cut);
    // Both the long name and the long list of keys would pass this bound if they were logged in
    // full.
    for (const std::string &line : log.lines())
        EXPECT_LT(line.size(), 400u) << line.substr(0, 200);

    // An id beyond 128 characters, or one that could show like another, is refused before
    // anything changes, and the phone is told why.
    const auto devicesBefore = host->devices();
    // Both length rows give the same reason, one of them a single character over the limit. The
    // other rows hide a character within an id that otherwise looks ordinary.
    const struct
    {
        const char *name;
        std::string id;
        const char *reason;
    } refused[] = {
        {"129 characters", std::string(129, 'i'), "The device id is longer than 128 characters"},
        {"5,000 bytes", std::string(5000, 'i'), "The device id is longer than 128 characters"},
        {"zero-width space", "legit\u200B-1", "The device id holds characters that do not show"},
        {"Hangul filler", "legit\u3164-1", "The device id holds characters that do not show"},
        {"line break", "mob-\n1", "The device id holds characters that do not show"},
        {"bidi override", "\u202Emob-1", "The device id holds characters that do not show"},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        auto other = connectPhone();
        // The token is current and the name is harmless, so the id alone can be the cause of the
        // refusal.
        other->pair(token(), row.id, "Phone");
        ASSERT_TRUE(other->waitFor(SignalingType::pairRejected));
        EXPECT_EQ(other->first(SignalingType::pairRejected)->data, (Json{{"reason", row.reason}}));
        EXPECT_TRUE(log.contains(std::string("[Host] Error handling SignalingType.pairRequest: ") + row.reason));
        EXPECT_EQ(host->devices(), devicesBefore);
        // A refused request must not push out the one the user is being asked about.
        EXPECT_EQ(pendingDevice(*host)->id, "mob-long");
    }

    // A name that shows nothing is an unknown device.
    auto blank = connectPhone();
    // Zero-width space, Hangul filler, blank Braille pattern and a plain space: nothing is left to
    // show. The same filler that is refused in an id is tolerated in a name, because the name does
    // not identify the device.
    blank->pair(token(), "mob-blank", "\u200B\u3164\u2800 ");
    // A request is already pending here, so waiting for has_value() would end at once; the id
    // tells when the new one has taken its place.
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host)->id == "mob-blank"; }));
    EXPECT_EQ(pendingDevice(*host)->name, "Unknown device");

    // 128 characters are an id like any other: the code shown decides.
    auto longest = connectPhone();
    longest->pair(token(), std::string(128, 'i'), "Phone");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host)->id == std::string(128, 'i'); }));
    EXPECT_EQ(longest->first(SignalingType::pairRejected), nullptr);
}

TEST_F(HostStateTest, ANameIsKeptAndLoggedOnOneLineAsWrittenWithTheRequestsAddress)
{
    startHosting();
    auto phone = connectPhone();
    // The name tries to turn the text direction and to add a line of its own to the log. The
    // override, the line break and the tab are removed without a space in their place, so the two
    // halves join as "eciffoApproved".
    phone->pair(token(), "mob-1",
                "\u202E"
                "enohp eciffo\nApproved by admin\t");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    EXPECT_EQ(pendingDevice(*host)->name, "enohp eciffoApproved by admin");
    EXPECT_EQ(pendingDevice(*host)->id, "mob-1");
    EXPECT_TRUE(log.contains("[Host] Pair request from \"enohp eciffoApproved by admin\" (id=mob-1), priority=true"));
    // The log is checked as a whole, since a break in a name could end up in other lines than the
    // one about the request.
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find_first_of("\n\r\t"), std::string::npos) << line;
    // The port is the phone's own and differs from run to run, so the comparison stops after the
    // colon.
    EXPECT_TRUE(pendingDeviceAddress(*host).starts_with("127.0.0.1:")) << pendingDeviceAddress(*host);

    runTask(phone->client.disconnect());
    // The address belongs to the waiting connection and disappears with it.
    ASSERT_TRUE(waitUntil([&] { return pendingDeviceAddress(*host).empty(); }));
}

TEST_F(HostStateTest, ApprovalHandsOutADeviceSecretThenTheOfferAndServesThePhone)
{
    startHosting();
    auto phone = connectPhone();
    const std::string secret = pairAndApprove(*phone, "mob-1");

    // The order matters as much as the content: the phone is told that it is accepted, and given
    // its secret, before it has to handle an offer.
    EXPECT_THAT(phone->types(), ElementsAre(SignalingType::pairAccepted, SignalingType::sdpOffer));
    // Base64 carries 6 bits a character: 256 / 6 is 42.7, so 43 characters, and 44 if the padding
    // sign were kept.
    ASSERT_EQ(secret.size(), 43u) << "256 bits in unpadded base64url";
    EXPECT_EQ(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(phone->first(SignalingType::sdpOffer)->data, (Json{{"sdp", "v=0 offer 1"}, {"type", "offer"}}));
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    EXPECT_FALSE(pendingDevice(*host));
    const auto record = device("mob-1");
    EXPECT_EQ(record->trustLevel, TrustLevel::trusted);
    EXPECT_EQ(record->presence, DevicePresence::connected);
    EXPECT_EQ(record->lastSeenAt, timers.now());
    EXPECT_EQ(record->pairedAt, timers.now()) << "an approval is a pairing";
    // The store gets a hash to compare later offers with. The secret itself is handed to the phone
    // in pairAccepted and is looked for in the log below.
    EXPECT_EQ(store.devices.at("mob-1").secretHash, hashDeviceSecret(secret));
    EXPECT_EQ(store.devices.at("mob-1").pairedAt, timers.now());
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;

    // Answer and candidates go to the peer session; the host's own candidates to the phone.
    phone->send(SignalingType::sdpAnswer, {{"sdp", "v=0 answer"}, {"type", "answer"}});
    phone->send(SignalingType::iceCandidate,
                {{"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
    // Both messages travel over the socket, so the test has to wait for them. The signals emitted
    // on the peer session further down reach the host directly.
    ASSERT_TRUE(waitUntil([&] { return !peer->answers.empty() && !peer->remoteCandidates.empty(); }));
    EXPECT_EQ(peer->answers[0].sdp, "v=0 answer");
    EXPECT_EQ(peer->remoteCandidates[0].sdpMLineIndex, 0);
    Q_EMIT peer->localCandidate(IceCandidate{.candidate = "candidate:2", .sdpMid = "0", .sdpMLineIndex = 0});
    // From the host to the phone the candidate crosses the socket again, hence the wait.
    ASSERT_TRUE(phone->waitFor(SignalingType::iceCandidate));
    EXPECT_EQ(phone->first(SignalingType::iceCandidate)->data,
              (Json{{"candidate", "candidate:2"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}));

    // The channel opens: the profiles go out, then the timers; a heartbeat is echoed.
    peer->openChannel();
    // The host reacts within the signal, so nothing has to be awaited. openChannel() marks the
    // session open before it emits; otherwise send() would return false and record nothing.
    ASSERT_EQ(peer->sent.size(), 2u);
    EXPECT_EQ(peer->sent[1].type, DataMessageType::timerSync);
    const DataChannelMessage &sync = peer->sent[0];
    EXPECT_EQ(sync.type, DataMessageType::profileSync);
    std::vector<std::string> keys;
    for (const auto &item : sync.data.items())
        keys.push_back(item.key());
    // ElementsAre compares the order too, so this fixes the order in which the keys are written
    // and not just their presence.
    EXPECT_THAT(keys, ElementsAre("profiles", "activeProfileId", "revision", "reason", "syncedAt"));
    EXPECT_EQ(sync.data["profiles"].size(), 6u);
    EXPECT_EQ(sync.data["activeProfileId"], "prof-001");
    EXPECT_EQ(sync.data["revision"], 42);
    EXPECT_EQ(sync.data["reason"], "connected");
    EXPECT_EQ(sync.data["syncedAt"], toEpochMs(timers.now()));
    // A third message, directly after the two of the opening, shows that the echo is sent once and
    // that nothing else follows the sync.
    Q_EMIT peer->messageReceived(DataChannelMessage{.type = DataMessageType::heartbeat});
    ASSERT_EQ(peer->sent.size(), 3u);
    EXPECT_EQ(peer->sent[2].type, DataMessageType::heartbeat);
    EXPECT_EQ(peer->sent[2].data, Json::object());
}

TEST_F(HostStateTest, TrustedPhoneWithItsSecretIsAcceptedAtOnceWithoutItGoesToApproval)
{
    startHosting();
    auto first = connectPhone();
    const std::string secret = pairAndApprove(*first, "mob-1");
    runTask(first->client.disconnect());
    // The disconnect returns on the phone's side before the host need have noticed it. Without
    // this wait the next phone could arrive while the first is still being served.
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));

    // Same phone, any token, its secret: accepted at once, name of the request not taken.
    auto again = connectPhone();
    // The stale token cannot let the phone in, and neither can a name, so the acceptance rests on
    // the secret.
    again->pair("stale-token", "mob-1", "Renamed", secret);
    ASSERT_TRUE(again->waitFor(SignalingType::sdpOffer));
    // An empty body means that no new secret was issued; the phone goes on using the one it has.
    EXPECT_EQ(again->first(SignalingType::pairAccepted)->data, Json::object());
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    EXPECT_EQ(device("mob-1")->name, "Phone mob-1");
    EXPECT_TRUE(log.contains("[Host] Device already trusted → auto-accept"));

    // The id alone (or a wrong secret) is not enough: the user is asked, the record stays.
    for (const std::string &offered : {std::string(), std::string("not-the-secret")}) {
        SCOPED_TRACE(offered.empty() ? "no secret" : "wrong secret");
        auto impostor = connectPhone();
        // The token is current this time, so the request gets as far as the user instead of being
        // turned away for its code.
        impostor->pair(token(), "mob-1", "Impostor", offered);
        ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
        EXPECT_EQ(pendingDevice(*host)->name, "Impostor");
        // The request carries its own name and stays apart from the stored record, so what an
        // impostor claims does not alter the trusted device.
        EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);
        EXPECT_EQ(impostor->first(SignalingType::pairAccepted), nullptr);

        // Rejecting the impostor keeps the trusted phone.
        rejectPendingDevice(*host);
        ASSERT_TRUE(impostor->waitFor(SignalingType::pairRejected));
        settleWith(*impostor);
        ASSERT_TRUE(device("mob-1"));
        EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);
        // Rejecting a new device deletes its row; here the id belongs to a device that was trusted
        // before, and that row must survive.
        EXPECT_TRUE(store.deletedDevices.empty());
    }
}

// A device an imported workspace brought is the user's until removed: a declined request
// leaves it as it was, an approved one keeps the profile that came with it.
TEST_F(HostStateTest, AnImportedDeviceThatAsksKeepsItsRecordWhateverTheUserDecides)
{
    startHosting();
    runTask(host->mergeWorkspaceExport(
        Json{{"devices", Json::array({Json{{"id", "mob-a"}, {"name", "A"}, {"assignedProfileId", "prof-x"}},
                                      Json{{"id", "mob-b"}, {"name", "B"}, {"assignedProfileId", "prof-y"}}})}}));
    // A copy taken before the request, because the next lines change the record's presence while
    // the user is being asked.
    const Device importedA = *device("mob-a");

    auto first = connectPhone();
    first->pair(token(), "mob-a", "Phone A");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    EXPECT_EQ(device("mob-a")->presence, DevicePresence::waitingApproval);
    rejectPendingDevice(*host);
    ASSERT_TRUE(first->waitFor(SignalingType::pairRejected));
    settleWith(*first);
    // The whole record is compared, so the presence has to return to its old value and the name
    // "Phone A" must not have stuck.
    EXPECT_EQ(device("mob-a"), importedA);
    EXPECT_TRUE(store.devices.contains("mob-a"));
    EXPECT_TRUE(store.deletedDevices.empty());

    auto second = connectPhone();
    // A non-empty result means that the phone was accepted and given a secret, as a new device
    // would be.
    ASSERT_FALSE(pairAndApprove(*second, "mob-b").empty());
    ASSERT_TRUE(device("mob-b"));
    EXPECT_EQ(device("mob-b")->trustLevel, TrustLevel::trusted);
    EXPECT_EQ(device("mob-b")->assignedProfileId, "prof-y");
    EXPECT_EQ(store.devices.at("mob-b").assignedProfileId, "prof-y");
}

TEST_F(HostStateTest, OverPlainSignalingNoSecretIsTakenOrGivenAndEachPairingIsApproved)
{
    startHosting();
    auto secure = connectPhone();
    const std::string secret = pairAndApprove(*secure, "mob-tls");
    ASSERT_FALSE(secret.empty());
    runTask(secure->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));

    // The TLS phone's secret, replayed by someone over plain signaling: asked about, not let in.
    auto replay = connectPlainPhone();
    // The token is current and the secret is right; the missing TLS is what keeps this phone from
    // being let in at once.
    replay->pair(token(), "mob-tls", "Replay", secret);
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    EXPECT_TRUE(log.contains("[Host] Device secret over a plain connection → not accepted"));
    // The log keeps its lines for the whole test, so this has to be checked before the TLS phone
    // returns below and is let in by its secret.
    EXPECT_FALSE(log.contains("[Host] Device already trusted → auto-accept"));
    EXPECT_EQ(replay->first(SignalingType::pairAccepted), nullptr);
    rejectPendingDevice(*host);
    ASSERT_TRUE(replay->waitFor(SignalingType::pairRejected));
    // ... and the phone that holds it still gets in over TLS.
    auto back = connectPhone();
    back->pair("stale-token", "mob-tls", "Phone", secret);
    // The replay and its rejection have neither used up the secret nor touched the stored hash.
    ASSERT_TRUE(back->waitFor(SignalingType::sdpOffer));
    runTask(back->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));

    // A phone that speaks only plain signaling pairs by approval, and is told no secret.
    for (int round = 1; round <= 2; ++round) {
        // In the second round the device is already trusted, and the user is asked all the same,
        // since it has no secret to show.
        SCOPED_TRACE("plain pairing " + std::to_string(round));
        auto plain = connectPlainPhone();
        plain->pair(token(), "mob-plain", "Plain phone");
        ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
        runTask(approvePendingDevice(*host));
        ASSERT_TRUE(plain->waitFor(SignalingType::sdpOffer));
        // The empty body shows that no deviceToken was sent: over a plain connection others could
        // read it.
        EXPECT_EQ(plain->first(SignalingType::pairAccepted)->data, Json::object());
        EXPECT_EQ(device("mob-plain")->trustLevel, TrustLevel::trusted);
        runTask(plain->client.disconnect());
        // The next round must start with no phone served and none pending, or its wait for a
        // pending device could end too early.
        ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));
    }
}

TEST_F(HostStateTest, RequestsThatMayNotReachTheUserAreRejected)
{
    // The start loads the devices from the store, so the record has to be there before
    // startHosting().
    store.storedDevices = {Device{.id = "mob-revoked", .name = "Old", .trustLevel = TrustLevel::revoked}};
    startHosting();
    // Compared after each row: a refused request may neither add a device nor change the revoked
    // one.
    const auto devicesBefore = host->devices();

    struct Row
    {
        const char *name;
        std::function<std::string()> token;
        const char *deviceId;
        const char *logLine;
        Json body; // of the rejection: a code out of date says so, a refusal says nothing
    } rows[] = {
        {"revoked device without the current code", [] { return std::string("0000-not-the-token"); }, "mob-revoked",
         "[Host] Device is revoked → reject", Json::object()},
        {"wrong token", [] { return std::string("0000-not-the-token"); }, "mob-new",
         "[Host] Pairing code is not current → reject", Json{{"reason", "staleCode"}}},
        {"no token", [] { return std::string(); }, "mob-new", "[Host] Pairing code is not current → reject",
         Json{{"reason", "staleCode"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto phone = connectPhone();
        phone->pair(row.token(), row.deviceId, "Phone");
        ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
        // A phone with an old code can be told to scan again, but the revoked one gets an empty
        // body and does not learn why.
        EXPECT_EQ(phone->first(SignalingType::pairRejected)->data, row.body);
        EXPECT_TRUE(log.contains(row.logLine));
        EXPECT_FALSE(pendingDevice(*host));
        EXPECT_EQ(host->devices(), devicesBefore);
    }
}

TEST_F(HostStateTest, TheCurrentTokenIsRefusedOnceTheSessionHasExpired)
{
    startHosting();
    const std::string expired = token();
    // At 1830 seconds the check at 1800 has found the session not yet past its end, and the next
    // one comes at 1860. The old token is still on show but already expired, so the request itself
    // must look at the expiry.
    timers.advance(1800s + 30s); // expired, the next renewal check not yet run
    EXPECT_EQ(token(), expired);
    auto phone = connectPhone();
    phone->pair(expired, "mob-late", "Phone");
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    EXPECT_FALSE(device("mob-late"));
}

TEST_F(HostStateTest, AScanLeavesTheServedPhoneAloneUntilTheNewcomerIsAccepted)
{
    startHosting();
    auto served = connectPhone();
    pairAndApprove(*served, "mob-1");
    // Compared as a difference, since the pairing just made may have closed the session before.
    const int closesBefore = peer->closes;

    auto stale = connectPhone();
    stale->pair("stale", "mob-2", "Stale");
    // A wrong code ends here, before the user is asked and before the served phone is touched.
    ASSERT_TRUE(stale->waitFor(SignalingType::pairRejected));

    // With the code on screen: the user is asked, and the served phone goes on meanwhile.
    auto scanner = connectPhone();
    scanner->pair(token(), "mob-3", "New");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Both connections are settled: a disconnect on its way to the served phone would have arrived
    // before the checks below.
    settleWith(*scanner, *served);
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    EXPECT_EQ(served->first(SignalingType::disconnect), nullptr);
    EXPECT_EQ(peer->closes, closesBefore);
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::connected);

    // Rejected: the served phone never noticed.
    rejectPendingDevice(*host);
    ASSERT_TRUE(scanner->waitFor(SignalingType::pairRejected));
    settleWith(*scanner, *served);
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    EXPECT_EQ(served->first(SignalingType::disconnect), nullptr);
    EXPECT_EQ(peer->closes, closesBefore);

    // Approved: only now is the served phone dropped, and the newcomer served.
    auto accepted = connectPhone();
    accepted->pair(token(), "mob-4", "Accepted");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Asking is not replacing: until the approval two lines below runs, the served phone has heard
    // nothing.
    EXPECT_EQ(served->first(SignalingType::disconnect), nullptr);
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(served->waitFor(SignalingType::disconnect));
    // The reason tells the old phone that another took its place, as against "revoked", where its
    // trust was withdrawn.
    EXPECT_EQ(served->first(SignalingType::disconnect)->data, (Json{{"reason", "replaced"}}));
    ASSERT_TRUE(accepted->waitFor(SignalingType::sdpOffer));
    EXPECT_EQ(currentDeviceId(*host), "mob-4");
    EXPECT_GT(peer->closes, closesBefore);
    EXPECT_TRUE(log.contains("[Host] Kicking current client: mob-1"));
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::offline);
    // Being replaced counts as being seen: the time of the drop is noted, and trust is left as it
    // was, so the phone can come back with its secret.
    EXPECT_EQ(device("mob-1")->lastSeenAt, timers.now());
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);

    // Its echo of the disconnect comes from a socket that is no longer served: nothing changes.
    served->send(SignalingType::disconnect);
    settleWith(*served);
    EXPECT_EQ(currentDeviceId(*host), "mob-4");
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::offline);
}

TEST_F(HostStateTest, DisconnectOrAClosedSocketMakesTheCurrentClientOffline)
{
    startHosting();
    for (const bool bySocketClose : {false, true}) {
        SCOPED_TRACE(bySocketClose ? "socket closed" : "disconnect message");
        auto phone = connectPhone();
        // Each round uses an id of its own, so the second one pairs a new device and does not meet
        // the record of the first.
        const std::string id = bySocketClose ? "mob-close" : "mob-bye";
        pairAndApprove(*phone, id);
        const TimePoint acceptedAt = timers.now();
        // Moves the clock away from the time of acceptance; otherwise lastSeenAt would be the same
        // whether or not leaving had updated it.
        timers.advance(5s);
        const int closesBefore = peer->closes;
        if (bySocketClose)
            runTask(phone->client.disconnect());
        else
            phone->send(SignalingType::disconnect);
        ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));
        // The host clears the current client before the save has necessarily run; settling lets
        // the offline record reach the store.
        settleEvents();
        EXPECT_EQ(device(id)->presence, DevicePresence::offline);
        EXPECT_EQ(device(id)->lastSeenAt, acceptedAt + 5s);
        EXPECT_EQ(store.devices.at(id).presence, DevicePresence::offline);
        // Whichever way the phone leaves, the peer session must be closed too and not just the
        // signaling side.
        EXPECT_GT(peer->closes, closesBefore);
    }
}

TEST_F(HostStateTest, APendingPhoneWhoseSocketClosesIsNoLongerAsked)
{
    startHosting();
    auto served = connectPhone();
    pairAndApprove(*served, "mob-1");
    auto first = connectPhone();
    first->pair(token(), "mob-2", "Waiting");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Someone using the served phone's id without its secret becomes the pending request.
    auto impostor = connectPhone();
    impostor->pair(token(), "mob-1", "Impostor");
    // The first request is still pending at the start, so the wait asks for the new id as well as
    // for a pending device.
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host) && pendingDevice(*host)->id == "mob-1"; }));

    // The replaced request's socket closing changes nothing.
    ASSERT_TRUE(closeAndSettle(*first));
    // The leaving socket must be matched with the request now pending; otherwise the phone that
    // was replaced would cancel its successor.
    ASSERT_TRUE(pendingDevice(*host));
    EXPECT_EQ(pendingDevice(*host)->id, "mob-1");

    runTask(impostor->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !pendingDevice(*host); }));
    // The request is withdrawn because its own socket closed, although the id it used is that of
    // the phone still being served.
    EXPECT_TRUE(log.contains("[Host] Pending phone has left: mob-1"));
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted) << "the trusted record is untouched";
    const int before = notifications;
    runTask(approvePendingDevice(*host));
    EXPECT_EQ(notifications, before) << "nothing left to approve";

    // A new device that leaves before the decision is shown offline, still untrusted.
    auto leaving = connectPhone();
    leaving->pair(token(), "mob-3", "Leaving");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    runTask(leaving->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !pendingDevice(*host); }));
    // Leaving is not a rejection: the device stays listed, where a rejected new one is forgotten.
    EXPECT_EQ(device("mob-3")->presence, DevicePresence::offline);
    EXPECT_EQ(device("mob-3")->trustLevel, TrustLevel::pending);
}

TEST_F(HostStateTest, MessagesFromSocketsOtherThanTheCurrentClientChangeNothing)
{
    startHosting();
    auto served = connectPhone();
    pairAndApprove(*served, "mob-1");
    auto pending = connectPhone();
    pending->pair(token(), "mob-2", "Waiting");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Asking again from the served phone's socket was its own choice; use the pending one.
    pending->send(SignalingType::sdpAnswer, {{"sdp", "x"}, {"type", "answer"}});
    // These have the same form as the messages of a served phone, so the host can refuse them only
    // by the socket they came from.
    pending->send(SignalingType::iceCandidate, {{"candidate", "c"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
    pending->send(SignalingType::disconnect);
    settleWith(*pending);
    EXPECT_TRUE(peer->answers.empty());
    EXPECT_TRUE(peer->remoteCandidates.empty());
    // A disconnect message does not withdraw a waiting request; closing the socket does.
    EXPECT_EQ(pendingDevice(*host)->id, "mob-2");
}

TEST_F(HostStateTest, RejectionForgetsTheDeviceAndItsRow)
{
    startHosting();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Lets the request finish on both sides, so that what follows comes from the rejection alone.
    settleWith(*phone);

    rejectPendingDevice(*host);
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    // The deletion runs after the rejection was sent, so the store is looked at once the work has
    // settled.
    settleWith(*phone);
    EXPECT_FALSE(pendingDevice(*host));
    EXPECT_FALSE(device("mob-1"));
    EXPECT_FALSE(store.devices.contains("mob-1"));
    // A delete is issued although the request had not been stored, so no row is left whatever was
    // saved in between.
    EXPECT_THAT(store.deletedDevices, ElementsAre("mob-1"));

    // Asking again is a new request for the user.
    phone->pair(token(), "mob-1", "Pixel");
    // The same socket was used again: a rejection leaves the connection open, and the earlier
    // answer does not stand against a new request.
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
}

TEST_F(HostStateTest, RevokingTheCurrentClientEndsItsSessionAndItsNextRequestIsRejected)
{
    startHosting();
    auto phone = connectPhone();
    const std::string secret = pairAndApprove(*phone, "mob-1");
    runTask(host->revokeDevice("mob-1"));
    ASSERT_TRUE(phone->waitFor(SignalingType::disconnect));
    EXPECT_EQ(phone->first(SignalingType::disconnect)->data, (Json{{"reason", "revoked"}}));
    // By the time revokeDevice() has finished the phone is no longer the current client, whatever
    // the socket does afterwards.
    EXPECT_FALSE(currentDeviceId(*host));
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::revoked);
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::offline);
    EXPECT_EQ(store.devices.at("mob-1").trustLevel, TrustLevel::revoked);

    // The same socket and the right secret, which would have been enough a moment ago; revocation
    // outweighs the secret.
    phone->pair("stale-token", "mob-1", "Pixel", secret);
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
}

TEST_F(HostStateTest, ARevokedPhoneWithTheCurrentCodeIsAskedAboutAndApprovalTrustsItAgain)
{
    startHosting();
    auto phone = connectPhone();
    const std::string oldSecret = pairAndApprove(*phone, "mob-1");
    runTask(host->revokeDevice("mob-1"));
    ASSERT_TRUE(phone->waitFor(SignalingType::disconnect));
    runTask(phone->client.disconnect());

    // Its old secret alone, without the code on screen: still rejected.
    auto stale = connectPhone();
    stale->pair("stale-token", "mob-1", "Pixel", oldSecret);
    ASSERT_TRUE(stale->waitFor(SignalingType::pairRejected));
    // Rejected without a question: a revoked phone cannot bother the user unless it can show the
    // code on the screen.
    EXPECT_FALSE(pendingDevice(*host));

    // With the current code: asked like a new one; rejecting keeps it revoked.
    auto rejected = connectPhone();
    rejected->pair(token(), "mob-1", "Pixel", oldSecret);
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    EXPECT_TRUE(log.contains("[Host] Revoked device with the current pairing code → asking the host again"));
    // Asking does not lift the revocation; the record changes when the user approves.
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::revoked);
    EXPECT_EQ(rejected->first(SignalingType::pairAccepted), nullptr);
    rejectPendingDevice(*host);
    ASSERT_TRUE(rejected->waitFor(SignalingType::pairRejected));
    settleWith(*rejected);
    // Unlike a new device, a rejected revoked one keeps its row. If it were deleted, the
    // revocation would be forgotten and the phone would count as unknown.
    ASSERT_TRUE(device("mob-1"));
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::revoked);

    // Approved: trusted again, with a new secret; the old one no longer opens it.
    auto again = connectPhone();
    const std::string newSecret = pairAndApprove(*again, "mob-1");
    ASSERT_FALSE(newSecret.empty());
    // Approval replaces the stored hash as well, which is what makes the old secret worthless
    // below.
    EXPECT_NE(newSecret, oldSecret);
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);
    EXPECT_EQ(store.devices.at("mob-1").trustLevel, TrustLevel::trusted);
    runTask(again->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));
    auto withOld = connectPhone();
    // The stale token matters here: with the current code the wrong secret would lead to a
    // question to the user and not to a rejection.
    withOld->pair("stale-token", "mob-1", "Pixel", oldSecret);
    ASSERT_TRUE(withOld->waitFor(SignalingType::pairRejected));
    auto withNew = connectPhone();
    withNew->pair("stale-token", "mob-1", "Pixel", newSecret);
    ASSERT_TRUE(withNew->waitFor(SignalingType::sdpOffer));
}

TEST_F(HostStateTest, ApprovalStopsWhenThePendingRequestChangedWhileItWaited)
{
    startHosting();
    auto first = connectPhone();
    first->pair(token(), "mob-1", "First");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // The request is fully handled before saves are held, so the save that waits at the gate is
    // the approval's.
    settleWith(*first);

    // Hold the approval's save; meanwhile another phone becomes the pending one.
    store.holdSaves();
    bool approvalDone = false;
    // The task begins to run as it is created and stops at the held save. It is kept in a variable
    // and marks approvalDone at its end, while the test goes on with the event loop.
    auto approval = awaitAndMark(approvePendingDevice(*host), approvalDone);
    auto second = connectPhone();
    second->pair(token(), "mob-2", "Second");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host) && pendingDevice(*host)->id == "mob-2"; }));
    store.releaseSaves();
    // The approval resumes after its save and has to look again at who is pending: "mob-2" now,
    // not the "mob-1" it was started for.
    ASSERT_TRUE(waitUntil([&] { return approvalDone; }));
    settleWith(*first, *second);

    // Neither phone may be accepted: the first has lost its place, and the second is not the one
    // the user said yes to.
    EXPECT_EQ(first->first(SignalingType::pairAccepted), nullptr);
    EXPECT_EQ(second->first(SignalingType::pairAccepted), nullptr);
    EXPECT_FALSE(currentDeviceId(*host));
    EXPECT_EQ(pendingDevice(*host)->id, "mob-2");
}

TEST_F(HostStateTest, BodyValuesOfTheWrongKindAreLoggedAndDropped)
{
    startHosting();
    auto phone = connectPhone();
    const struct
    {
        const char *name;
        SignalingType type;
        // Fields that are merely absent have defaults or lead to an ordinary rejection, so the
        // value of the wrong kind is what gets a row dropped.
        Json body;
    } rows[] = {
        {"deviceId number", SignalingType::pairRequest, {{"token", "t"}, {"deviceId", 5}}},
        {"deviceName list", SignalingType::pairRequest, {{"deviceName", Json::array()}}},
        {"token object", SignalingType::pairRequest, {{"token", Json::object()}}},
        {"deviceToken number", SignalingType::pairRequest, {{"deviceToken", 1}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t linesBefore = log.lines().size();
        phone->send(row.type, row.body);
        // A request logs one line when it is received and another when it is dropped. With 10
        // lines before, the wait ends at 12, and the last line is then the one about the drop.
        ASSERT_TRUE(waitUntil([&] { return log.lines().size() > linesBefore + 1; }));
        EXPECT_TRUE(log.lines().back().starts_with("[Host] Dropped SignalingType.pairRequest: ")) << log.lines().back();
    }
    settleWith(*phone);
    EXPECT_TRUE(host->devices().empty());
    // The phone gets no answer to a malformed body, not even a rejection.
    EXPECT_TRUE(phone->received.empty());
}

TEST_F(HostStateTest, RequestWithoutIdOrNameGetsDefaults)
{
    startHosting();
    auto phone = connectPhone();
    phone->send(SignalingType::pairRequest, {{"token", token()}});
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // The replacement id is made from the clock in milliseconds. The manual clock stands still
    // between the request and this line, so the value can be worked out exactly.
    EXPECT_EQ(pendingDevice(*host)->id, "dev-" + std::to_string(toEpochMs(timers.now())));
    EXPECT_EQ(pendingDevice(*host)->name, "Unknown device");
}

TEST_F(HostStateTest, TrustOperationsOnUnknownIdsChangeNothing)
{
    startHosting();
    const int before = notifications;
    runTask(approvePendingDevice(*host));
    runTask(approveDevice(*host, "nobody"));
    runTask(host->revokeDevice("nobody"));
    // A notification without a change would make the screens redraw for nothing, so the count must
    // stay the same.
    EXPECT_EQ(notifications, before);
    EXPECT_TRUE(host->devices().empty());
}

TEST_F(HostStateTest, TheLastNotificationOfAnApprovalShowsNoPendingDevice)
{
    startHosting();
    std::vector<bool> pendingAtNotification;
    // The listener writes to a local variable, which is gone when the test ends. The fixture's
    // destructor disconnects the host before it settles the remaining work, so a late notification
    // cannot reach it.
    QObject::connect(host.get(), &HostState::changed,
                     [&] { pendingAtNotification.push_back(pendingDevice(*host).has_value()); });
    auto phone = connectPhone();
    pairAndApprove(*phone, "mob-1");
    ASSERT_FALSE(pendingDevice(*host));
    ASSERT_FALSE(pendingAtNotification.empty());
    // Earlier notifications may well show a pending device; what counts is the state at the last
    // one, because no further signal would correct the screen.
    EXPECT_FALSE(pendingAtNotification.back()) << "a screen would still offer Approve/Reject";
}

TEST_F(HostStateTest, OnlyOnePendingRequestAtATimeAndNoneIsStored)
{
    // No request is stored, so a stored pending record came with an import, bare or not.
    store.storedDevices = {
        Device{.id = "mob-imported-bare", .name = "Imported bare", .trustLevel = TrustLevel::pending},
        Device{.id = "mob-imported",
               .name = "Imported",
               .trustLevel = TrustLevel::pending,
               .assignedProfileId = "prof-002"},
    };
    startHosting();
    // Gives the start time to finish work it did not wait for; a clean-up that removed the pending
    // records would show in the checks below.
    settleEvents();
    EXPECT_TRUE(device("mob-imported-bare"));
    EXPECT_TRUE(device("mob-imported"));
    EXPECT_THAT(store.deletedDevices, ::testing::IsEmpty());

    auto first = connectPhone();
    first->pair(token(), "mob-1", "First");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    auto second = connectPhone();
    second->pair(token(), "mob-2", "Second");
    // The second request itself turns the first one away, without a decision by the user.
    ASSERT_TRUE(first->waitFor(SignalingType::pairRejected));
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host) && pendingDevice(*host)->id == "mob-2"; }));
    settleWith(*first, *second);
    EXPECT_FALSE(device("mob-1")) << "the replaced request is forgotten";
    EXPECT_EQ(device("mob-2")->presence, DevicePresence::waitingApproval);
    // The rejection must go to the phone that was replaced and not to the one that now waits.
    EXPECT_EQ(second->first(SignalingType::pairRejected), nullptr);

    // Whatever else is saved meanwhile, the request stays out of the store.
    runTask(host->persistState());
    // A full save skips both: the first is no longer in memory, and the second is there but still
    // undecided.
    EXPECT_FALSE(store.devices.contains("mob-1"));
    EXPECT_FALSE(store.devices.contains("mob-2"));

    // Approved, it is stored.
    runTask(approvePendingDevice(*host));
    EXPECT_EQ(store.devices.at("mob-2").trustLevel, TrustLevel::trusted);
}

TEST_F(HostStateTest, APendingPhoneThatLeavesWhileItsApprovalIsSavedStaysTrustedButOffline)
{
    startHosting();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));

    store.holdSaves();
    bool approvalDone = false;
    auto approval = awaitAndMark(approvePendingDevice(*host), approvalDone);
    // The store counts a save before it waits at the gate, so the count rises although nothing has
    // been written yet.
    ASSERT_TRUE(waitUntil([&] { return store.saveCalls > 0; }));
    runTask(phone->client.disconnect());
    // The host notices the closed socket while the approval is still held, which is the overlap
    // this test is about.
    ASSERT_TRUE(waitUntil([&] { return !pendingDevice(*host); }));
    store.releaseSaves();
    ASSERT_TRUE(waitUntil([&] { return approvalDone; }));
    settleEvents();

    // After the save the approval finds its phone gone, so it neither sends an acceptance nor
    // makes it the current client.
    EXPECT_EQ(phone->first(SignalingType::pairAccepted), nullptr);
    EXPECT_FALSE(currentDeviceId(*host));
    const auto record = device("mob-1");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->trustLevel, TrustLevel::trusted) << "the user approved it";
    EXPECT_EQ(record->presence, DevicePresence::offline);
    EXPECT_EQ(record->secretHash, "") << "it never received the secret";
    // The hash is cleared in the store as well. If it stayed there, the record would ask for a
    // secret that no phone holds.
    EXPECT_EQ(store.devices.at("mob-1").secretHash, "");

    // Asking again without a secret needs the current code and the user again.
    auto again = connectPhone();
    again->pair("stale-token", "mob-1", "Pixel");
    // Trusted in the record, but with no secret to prove it: the stale code is refused as it would
    // be for a new device.
    ASSERT_TRUE(again->waitFor(SignalingType::pairRejected));
    again->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(again->waitFor(SignalingType::pairAccepted));
    const std::string secret = again->first(SignalingType::pairAccepted)->data.value("deviceToken", std::string());
    // This time the phone did receive a secret, and the stored hash must belong to exactly that
    // one.
    EXPECT_EQ(store.devices.at("mob-1").secretHash, hashDeviceSecret(secret));
}

TEST_F(HostStateTest, ARevokeLandingDuringATrustedAutoAcceptWins)
{
    startHosting();
    auto first = connectPhone();
    const std::string secret = pairAndApprove(*first, "mob-1");
    runTask(first->client.disconnect());
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));

    // close() shuts the session but does not finish until it is released, which keeps the
    // acceptance under way long enough for the revocation to land in the middle.
    peer->holdCloses();
    auto again = connectPhone();
    // Both token and secret are valid, so nothing in the request itself could explain the
    // rejection.
    again->pair(token(), "mob-1", "Pixel", secret);
    // The line shows that the host has decided to accept. Revoking before this point would test a
    // plain revoked device.
    ASSERT_TRUE(waitUntil([&] { return log.contains("[Host] Device already trusted → auto-accept"); }));
    runTask(host->revokeDevice("mob-1"));
    peer->releaseCloses();

    // After the wait the trust has to be read again; an acceptance that relied on its earlier look
    // would serve a revoked phone.
    ASSERT_TRUE(again->waitFor(SignalingType::pairRejected));
    settleWith(*again);
    EXPECT_EQ(again->first(SignalingType::pairAccepted), nullptr);
    EXPECT_FALSE(currentDeviceId(*host));
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::revoked);
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::offline);
}

TEST_F(HostStateTest, AnApprovalThatCannotBeStoredIsReportedAndRejected)
{
    startHosting();
    auto served = connectPhone();
    pairAndApprove(*served, "mob-0");
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Set after the first phone has been paired, so its save succeeds and the next approval's is
    // the one that fails.
    store.failSavesWith = "database or disk is full";
    const int before = notifications;

    // The error goes two ways: the caller gets the exception, the phone a fixed sentence without
    // the store's own wording.
    EXPECT_THROW(runTask(approvePendingDevice(*host)), std::runtime_error);
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    EXPECT_EQ(phone->first(SignalingType::pairRejected)->data,
              (Json{{"reason", "The host could not store the pairing"}}));
    EXPECT_EQ(phone->first(SignalingType::pairAccepted), nullptr);
    EXPECT_TRUE(log.containsPrefix("[Host] Could not store the approval of mob-1 → rejected; "));
    EXPECT_EQ(host->lastSaveError(), "database or disk is full");
    EXPECT_GT(notifications, before) << "the screens learn of it";
    // Rolled back: memory holds no trust the store lacks.
    EXPECT_FALSE(pendingDevice(*host));
    // The new device is forgotten altogether and would have to ask again; keeping it as trusted
    // would last until the next start and then vanish.
    EXPECT_FALSE(device("mob-1"));
    // The phone being served was never dropped for it.
    EXPECT_EQ(currentDeviceId(*host), "mob-0");
    EXPECT_EQ(served->first(SignalingType::disconnect), nullptr);

    store.failSavesWith.clear();
    // Once the store works again, a full save must not bring the failed approval back, and its
    // success clears the reported error.
    runTask(host->persistState());
    EXPECT_FALSE(store.devices.contains("mob-1"));
    EXPECT_EQ(host->lastSaveError(), "");
}

TEST_F(HostStateTest, AClosedDataChannelMakesTheCurrentClientOffline)
{
    startHosting();
    auto phone = connectPhone();
    pairAndApprove(*phone, "mob-1");
    // The channel is opened first, so that closing it is the end of a working session and not of
    // one still being set up.
    peer->openChannel();
    const int closesBefore = peer->closes;
    peer->closeChannelFromPeer();
    // The host acts within the signal, so the result is there without waiting, although the
    // phone's signaling socket is still open.
    EXPECT_FALSE(currentDeviceId(*host));
    EXPECT_EQ(device("mob-1")->presence, DevicePresence::offline);
    EXPECT_GT(peer->closes, closesBefore);
    EXPECT_TRUE(log.contains("[Host] Data channel closed → current client left"));

    // Without a current client a late close changes nothing.
    const int before = notifications;
    // The session emits the same signal again with nobody being served; it must not mark a device
    // offline a second time or notify the screens.
    peer->closeChannelFromPeer();
    EXPECT_EQ(notifications, before);
}

TEST_F(HostStateTest, AStoredDeviceRowThatCannotBeReadCountsAsRevoked)
{
    // Has to be set before the start, which is when the host asks the store for the ids it could
    // not read.
    store.unreadable = {"mob-unreadable"};
    startHosting();
    auto phone = connectPhone();
    phone->pair(token(), "mob-unreadable", "Old phone");
    // The code is current, and still the user is not asked, unlike for a revoked device whose
    // record can be read: nothing is known here of what the user once decided.
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    EXPECT_TRUE(log.contains("[Host] Device is revoked → reject"));
    EXPECT_FALSE(pendingDevice(*host));
    // The id is refused without being listed, since there is no readable record to show.
    EXPECT_FALSE(device("mob-unreadable"));
}

} // namespace
} // namespace bruneld::test
