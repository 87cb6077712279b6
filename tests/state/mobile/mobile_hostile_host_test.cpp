// The phone against a host that sends what no host of ours would: offers of many sections,
// candidate floods, oversized frames, repeated acceptances, timer floods, huge labels and
// images. Each case is tried at its bound and just beyond it; the phone must refuse or cut the
// excess and keep its event loop answering.

#include "state/mobile/scripted_host_fixture.h"

#include "support/event_loop_watch.h"
#include "support/offer_sections.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Adds to the scripted host what the cases share: connecting up to the pair request, counting log
// lines by their start, and proving that the channel still carries data. The log is the main
// witness, since refused or dropped input leaves little other trace on the phone.
class HostileHostTest : public ScriptedHostTest
{
protected:
    void connectAndWait()
    {
        runTask(phone->connectToHost(payload()));
        ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    }

    int linesStartingWith(const std::string &prefix) const
    {
        // Counts all lines captured so far, so a case that repeats a step takes the count before
        // and looks for growth.
        return int(std::count_if(log.lines().begin(), log.lines().end(),
                                 [&](const std::string &line) { return line.starts_with(prefix); }));
    }

    // The phone still answers on its channel: an action press reaches the host.
    void expectChannelWorks()
    {
        const std::size_t before = host.data.size();
        phone->executeAction("probe");
        EXPECT_TRUE(waitUntil([&] { return host.data.size() > before; }));
        EXPECT_TRUE(channelOpen(*phone));
    }
};

TEST_F(HostileHostTest, AnOfferOfMoreThanEightSectionsIsRefusedBeforeTheLibrarySeesIt)
{
    connectAndWait();
    host.send(SignalingType::pairAccepted, Json{{"deviceToken", "secret-1"}});
    const SessionDescription offer = runTask(host.rtc.createOffer());

    const std::string refusal = "[Mobile] Answering the offer failed: offer with ";
    struct Case
    {
        std::size_t sections;
        bool refused;
    };
    // The rows stand at the bound of eight, one beyond it and far beyond. The first need not end
    // in an answer: it may fail for another reason, but not with the refusal by count.
    for (const Case row :
         {Case{RtcSession::maxMediaSections, false}, Case{RtcSession::maxMediaSections + 1, true}, Case{1500, true}}) {
        SCOPED_TRACE(row.sections);
        // Earlier rows leave their lines and answers behind, so both counts are taken anew and the
        // wait looks for either to rise.
        const int before = linesStartingWith("[Mobile] Answering the offer failed: ");
        const int answers = host.count(SignalingType::sdpAnswer);
        const EventLoopWatch watch;
        host.send(SignalingType::sdpOffer,
                  Json{{"sdp", offerWithSections(offer.sdp, row.sections)}, {"type", "offer"}});
        // Answered or failed, either way once.
        ASSERT_TRUE(waitUntil(
            [&] {
                return linesStartingWith("[Mobile] Answering the offer failed: ") > before
                       || host.count(SignalingType::sdpAnswer) > answers;
            },
            30000));
        EXPECT_EQ(log.contains(refusal + std::to_string(row.sections) + " media sections refused (at most 8)"),
                  row.refused);
        // The watch began before the offer was sent, so time spent on reading 1500 sections shows
        // up as a gap too.
        EXPECT_TRUE(watch.stayedResponsive()) << watch.longestGap().count() << " ms";
    }
}

TEST_F(HostileHostTest, AFloodOfCandidatesIsCutAtSixtyFourLoggedOnceAndTheSessionGoesOn)
{
    connectFully();
    // The real connection may already have used part of the 64. If it took 2, then 62 of the flood
    // are read and 9,938 dropped, which is the before + 10000 - 64 checked at the end.
    const int before = linesStartingWith("[Mobile] Signaling received: iceCandidate ");
    const EventLoopWatch watch;
    // Index and port differ per candidate, so none can be skipped as a duplicate, and the ports
    // end at 29,999, within the valid range.
    for (int i = 0; i < 10000; ++i)
        host.send(SignalingType::iceCandidate,
                  Json{{"candidate", "candidate:" + std::to_string(i) + " 1 udp 2122260223 127.0.0.1 "
                                         + std::to_string(20000 + i) + " typ host"},
                       {"sdpMid", "0"},
                       {"sdpMLineIndex", 0}});
    ASSERT_TRUE(waitUntil(
        [&] { return linesStartingWith("[Mobile] More than 64 ICE candidates from the host: dropping the rest") >= 1; },
        60000));
    // A message the phone ignores but logs: everything sent before it has been read.
    host.send(SignalingType::pairRequest, Json::object());
    // Messages arrive in the order sent, so once this one is logged the flood is behind it and the
    // counts below are final.
    ASSERT_TRUE(waitUntil([&] { return linesStartingWith("[Mobile] Signaling received: pairRequest") >= 1; }, 60000));
    expectChannelWorks();
    // The rest is dropped unread: neither logged one by one nor handed to the peer connection.
    EXPECT_EQ(linesStartingWith("[Mobile] Signaling received: iceCandidate "), 64);
    // The peer session has a bound of its own, also 64. Its line must stay absent: the phone stops
    // the flood before the session gets a 65th.
    EXPECT_EQ(linesStartingWith("[Rtc] More than 64 remote ICE candidates"), 0);
    EXPECT_TRUE(watch.stayedResponsive()) << watch.longestGap().count() << " ms";
    // Counted, and told once more when the session ends.
    runTask(phone->disconnect());
    EXPECT_TRUE(
        log.contains("[Mobile] Dropped " + std::to_string(before + 10000 - 64) + " ICE candidates from the host"));
    EXPECT_EQ(linesStartingWith("[Mobile] More than 64 ICE candidates"), 1);
}

// The bound itself, on a pair of sessions that take no candidates of each other's.
TEST(RtcCandidateBoundTest, SixtyFourCandidatesAreTakenAndTheNextIsDropped)
{
    LogCapture log;
    RtcSession offering(RtcSession::loopbackOptions());
    RtcSession answering(RtcSession::loopbackOptions());
    const SessionDescription offer = runTask(offering.createOffer());
    // A candidate needs a remote description to belong to, so the offer is accepted before any is
    // added.
    runTask(answering.acceptOffer(offer));
    const auto candidate = [](int i) {
        return IceCandidate{.candidate = "candidate:" + std::to_string(i) + " 1 udp 2122260223 127.0.0.1 "
                                         + std::to_string(30000 + i) + " typ host",
                            .sdpMid = "0",
                            .sdpMLineIndex = 0};
    };
    for (int i = 0; i < int(RtcSession::maxRemoteCandidates); ++i)
        runTask(answering.addIceCandidate(candidate(i)));
    EXPECT_FALSE(log.containsPrefix("[Rtc] More than 64 remote ICE candidates"));
    // The loop added 0 to 63, which is the bound. These two both go beyond it, and a single line
    // covers them.
    runTask(answering.addIceCandidate(candidate(64)));
    runTask(answering.addIceCandidate(candidate(65)));
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "[Rtc] More than 64 remote ICE candidates: dropping the rest"),
              1);
    // A new connection takes its own.
    runTask(answering.close());
    runTask(answering.acceptOffer(runTask(offering.createOffer())));
    // The count starts again with the new connection, so this candidate is within the bound and
    // logs no second line.
    runTask(answering.addIceCandidate(candidate(66)));
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "[Rtc] More than 64 remote ICE candidates: dropping the rest"),
              1);
}

TEST_F(HostileHostTest, ASignalingMessageOverOneMebibyteClosesTheConnection)
{
    const auto padded = [](std::size_t size) {
        SignalingMessage message{.type = SignalingType::pairRejected, .data = Json{{"pad", ""}}};
        // The encoded size with an empty pad is measured first; as an x takes one byte in JSON and
        // needs no escape, adding size - bare of them hits the size exactly. size must not be
        // smaller than bare, or the unsigned subtraction wraps around.
        const std::size_t bare = message.encode().size();
        message.data["pad"] = std::string(size - bare, 'x');
        EXPECT_EQ(message.encode().size(), size);
        return message;
    };
    connectAndWait();
    host.server.send(host.client, padded(SignalingClient::maxMessageBytes));
    // At exactly 1,048,576 bytes the message is read and acted on, which shows as rejected. One
    // byte more and the phone ends up disconnected instead, so the two states tell reading from
    // refusing.
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));

    runTask(phone->disconnect());
    // Drops the first round's messages, so that the wait in connectAndWait needs a new pair
    // request.
    host.received.clear();
    connectAndWait();
    host.server.send(host.client, padded(SignalingClient::maxMessageBytes + 1));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    EXPECT_TRUE(log.contains("[Mobile] Host connection lost: signaling message larger than 1048576 bytes"));
}

TEST_F(HostileHostTest, RepeatedAcceptancesLeaveTheFirstSessionAnswering)
{
    connectAndWait();
    for (int i = 0; i < 1000; ++i)
        host.send(SignalingType::pairAccepted, Json{{"deviceToken", "secret-1"}});
    // The offer is sent after all thousand acceptances, so it is answered by whatever session they
    // left; the two counts below, one accepted and 999 ignored, show that it is the first.
    const SessionDescription offer = runTask(host.rtc.createOffer());
    host.send(SignalingType::sdpOffer, Json{{"sdp", offer.sdp}, {"type", offer.type}});
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone) && host.channelOpen; }, 30000));
    EXPECT_EQ(linesStartingWith("[Mobile] Ignored a second pairAccepted for this session"), 999);
    EXPECT_EQ(linesStartingWith("[Mobile] Pair accepted"), 1);
    expectChannelWorks();

    // A new connection is accepted afresh.
    runTask(phone->disconnect());
    runTask(host.rtc.close());
    host.received.clear();
    // Still true from the first session; left so, the wait below would not prove that the host's
    // new channel opened.
    host.channelOpen = false;
    connectAndWait();
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone) && host.channelOpen; }, 30000));
    EXPECT_EQ(linesStartingWith("[Mobile] Pair accepted"), 2);
}

TEST_F(HostileHostTest, TimersBeyondTheBoundAreDroppedAndKnownOnesStillUpdate)
{
    connectFully();
    // Makes count timers of profile p, numbered from first upward. The phone keys them by profile
    // and action, as in p::t7, so a repeated id is an update and a new one takes up room.
    const auto timersFrom = [](int first, int count, int remaining) {
        Json list = Json::array();
        for (int i = first; i < first + count; ++i)
            list.push_back(Json{{"profileId", "p"},
                                {"actionId", "t" + std::to_string(i)},
                                {"runtime", {{"runtimeRemainingSeconds", remaining}}}});
        return Json{{"timers", std::move(list)}};
    };
    const int bound = int(kMaxSyncedTimers);
    const EventLoopWatch watch;
    // 9,999 timers and then one more fill the table to exactly 10,000 with nothing dropped.
    sendAndSettle(DataMessageType::timerSync, timersFrom(0, bound - 1, 5));
    EXPECT_EQ(timerRuntimes(*phone).size(), kMaxSyncedTimers - 1);
    sendAndSettle(DataMessageType::timerSync, timersFrom(bound - 1, 1, 5));
    EXPECT_EQ(timerRuntimes(*phone).size(), kMaxSyncedTimers);
    EXPECT_FALSE(log.containsPrefix("[Mobile] Dropped "));
    // Rounds 1 to 4 bring ids 10,000 to 49,999, none of them held yet. The table is full, so each
    // round drops all of its 10,000 and logs one line.
    for (int round = 1; round <= 4; ++round)
        sendAndSettle(DataMessageType::timerSync, timersFrom(round * bound, bound, 5));
    EXPECT_EQ(timerRuntimes(*phone).size(), kMaxSyncedTimers);
    EXPECT_EQ(linesStartingWith("[Mobile] Dropped 10000 timers beyond 10000"), 4);
    EXPECT_TRUE(watch.stayedResponsive()) << watch.longestGap().count() << " ms";

    // One already held still takes its update, and a full sync starts over.
    sendAndSettle(DataMessageType::timerSync, timersFrom(7, 1, 2));
    EXPECT_EQ(timerRuntimes(*phone).at("p::t7").value("runtimeRemainingSeconds", 0), 2);
    // t10000 was dropped in round 1; finding it alone now shows that replace cleared the old
    // timers and made room for the new list.
    sendAndSettle(DataMessageType::timerSync, Json{{"replace", true}, {"timers", timersFrom(bound, 1, 1)["timers"]}});
    ASSERT_EQ(timerRuntimes(*phone).size(), 1u);
    EXPECT_TRUE(timerRuntimes(*phone).contains("p::t" + std::to_string(bound)));
}

TEST_F(HostileHostTest, LabelsAndNamesAreCutAtTwoHundredFiftySixCharacters)
{
    connectFully();
    const std::string kept(kMaxShownTextCharacters, 'k');
    // Two-byte characters: the cut counts characters and never halves one.
    std::string cut;
    for (std::size_t i = 0; i < kMaxShownTextCharacters + 1; ++i)
        cut += "é";
    const std::string huge(1'000'000, 'h');
    Json actions = Json::array({
        Json{{"id", "a"}, {"label", kept}, {"subtitle", cut}, {"kind", "keystroke"}},
        Json{{"id", "b"}, {"label", huge}, {"subtitle", "short"}, {"kind", "keystroke"}},
    });
    const EventLoopWatch watch;
    sendAndSettle(DataMessageType::profileSync,
                  Json{{"profiles", Json::array({Json{{"id", "p"}, {"name", huge}, {"actions", actions}}})}});
    ASSERT_EQ(phone->profiles().size(), 1u);
    const Profile &profile = *phone->profiles().front();
    EXPECT_EQ(profile.name, std::string(kMaxShownTextCharacters, 'h'));
    ASSERT_EQ(profile.actions.size(), 2u);
    EXPECT_EQ(profile.actions[0].label, kept);
    // substr counts bytes and é takes two in UTF-8, so 256 characters are 512 bytes; a cut at 256
    // bytes would keep half of the text.
    EXPECT_EQ(profile.actions[0].subtitle, cut.substr(0, 2 * kMaxShownTextCharacters));
    EXPECT_EQ(profile.actions[1].label, std::string(kMaxShownTextCharacters, 'h'));
    EXPECT_EQ(profile.actions[1].subtitle, "short");
    EXPECT_TRUE(watch.stayedResponsive()) << watch.longestGap().count() << " ms";
}

// Inline images at the bound per image and per sync, read as the phone reads a sync.
TEST(MobileSyncImageBoundTest, InlineImagesOverTheirBoundOrBeyondTheSyncsAreLeftOut)
{
    const std::string prefix = "data:image/png;base64,";
    // size covers the prefix as well, so the bound applies to the whole imagePath text and not to
    // the base64 part.
    const auto image = [&](std::size_t size) { return prefix + std::string(size - prefix.size(), 'A'); };
    const auto action = [](const std::string &id, const std::string &path) {
        return Json{{"id", id}, {"kind", "keystroke"}, {"imagePath", path}};
    };
    const auto read = [](Json actions) {
        return readProfileSyncBody(
            Json{{"profiles", Json::array({Json{{"id", "p"}, {"name", "P"}, {"actions", std::move(actions)}}})}},
            TimePoint{});
    };

    ProfileSyncBody perImage =
        read(Json::array({action("kept", image(kMaxInlineImageBytes)), action("over", image(kMaxInlineImageBytes + 1)),
                          action("web", "https://example.com/" + std::string(100, 'w'))}));
    const std::vector<ActionDefinition> &actions = perImage.profiles->front()->actions;
    EXPECT_EQ(actions[0].imagePath->size(), kMaxInlineImageBytes);
    // Just the image is left out; the action stays in its place, so the indexes still match the
    // input.
    EXPECT_FALSE(actions[1].imagePath.has_value());
    EXPECT_TRUE(actions[2].imagePath.has_value()); // only inline images count
    EXPECT_EQ(perImage.droppedImages, 1u);

    // Eight images of 3 MiB fill the sync's 24 MiB exactly; the ninth is left out.
    Json many = Json::array();
    for (int i = 0; i < 9; ++i)
        many.push_back(action("i" + std::to_string(i), image(kMaxInlineImageBytes)));
    ProfileSyncBody perSync = read(std::move(many));
    const std::vector<ActionDefinition> &kept = perSync.profiles->front()->actions;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(kept[i].imagePath.has_value()) << i;
    // On its own this image is within the per-image bound, as the eight before it show; it falls
    // to the total.
    EXPECT_FALSE(kept[8].imagePath.has_value());
    EXPECT_EQ(perSync.droppedImages, 1u);
}

// The bound on actions that every road applies: a profile at it is read, one past it fails the
// sync as a whole, as a profile that does not read does.
TEST(MobileSyncActionBoundTest, AProfileOfMoreActionsThanTheBoundFailsTheSync)
{
    for (const std::size_t count : {kMaxProfileActions, kMaxProfileActions + 1}) {
        Json actions = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            actions.push_back({{"id", "a" + std::to_string(i)}, {"kind", "toggle"}});
        const Json body{{"profiles", Json::array({Json{{"id", "p"}, {"actions", std::move(actions)}}})}};
        if (count > kMaxProfileActions) {
            // Unlike an oversized image, too many actions are not trimmed: the read throws and no
            // part of the sync is returned.
            EXPECT_THROW(readProfileSyncBody(body, TimePoint{}), MobileBodyError);
            continue;
        }
        EXPECT_EQ(readProfileSyncBody(body, TimePoint{}).profiles->front()->actions.size(), count);
    }
}

} // namespace
} // namespace bruneld::test
