// The host's side of the answer: what a phone sends back to the host's offer goes to the real
// WebRTC session (loopback only), so the library's SDP and candidate readers run on it. Each
// input meets a fresh offer of the host's session; its lines (the first 256), in order:
//   A<text>   the phone's answer: its SDP text, each of its lines ended by a CR alone (the
//             input's line break ends the answer), sent with CR LF
//   C<text>   one of the phone's ICE candidates (its candidate line, section "0")
// "@sdp@" stands for a real answer, "@sdpN@" for one of N application sections, "@candidate@"
// for a real candidate line, and "@*N:F@" / "@#N:F@" for repeats. After each input: every
// answer of more than the session's bound of media sections was refused before the library
// read it, every call either applied or failed with the session's own error, and the session
// closes, so the next input starts from nothing.

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "support/offer_sections.h"
#include "support/run_task.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;

std::size_t mediaSections(std::string_view sdp)
{
    std::size_t count = sdp.starts_with("m=") ? 1 : 0;
    for (std::size_t at = sdp.find("\nm="); at != std::string_view::npos; at = sdp.find("\nm=", at + 1))
        ++count;
    return count;
}

// An SDP text in the input's form: each line ended by a CR alone.
std::string crLines(const std::string &sdp)
{
    std::string out;
    for (std::size_t at = 0; at < sdp.size(); ++at)
        if (!(sdp[at] == '\n' && at > 0 && sdp[at - 1] == '\r'))
            out += sdp[at];
    return out;
}

struct AnswerFuzz
{
    AnswerFuzz()
    {
        bruneld::fuzz::ensureApplication();
        bruneld::fuzz::checkLogLines();
        // A real answer and one of the phone's candidates, for the inputs to start from.
        bruneld::RtcSession phone(bruneld::RtcSession::loopbackOptions());
        QObject::connect(&phone, &bruneld::RtcSession::localCandidate, &phone,
                         [this](const bruneld::IceCandidate &found) {
                             if (candidate.empty() && found.candidate)
                                 candidate = *found.candidate;
                         });
        const bruneld::SessionDescription offer = bruneld::test::runTask(host.createOffer(), 10s);
        answer = bruneld::test::runTask(phone.acceptOffer(offer), 10s).sdp;
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil([&] { return !candidate.empty(); }, 10s));
        bruneld::test::runTask(phone.close(), 10s);
        bruneld::test::runTask(host.close(), 10s);
    }

    // Placeholders first: their text holds no "@", so repeats may copy it.
    std::string expand(std::string_view text) const
    {
        std::string out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find('@', at);
            const std::size_t close = open == std::string_view::npos ? open : text.find('@', open + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view name = text.substr(open + 1, close - open - 1);
            std::string value;
            if (name == "sdp")
                value = crLines(answer);
            else if (name == "candidate")
                value = candidate;
            else if (name.size() > 3 && name.size() <= 5 && name.starts_with("sdp")
                     && std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                value = crLines(bruneld::test::offerWithSections(answer, std::stoul(std::string(name.substr(3)))));
            else {
                out.append(text.substr(at, close - at));
                at = close;
                continue;
            }
            out.append(text.substr(at, open - at));
            out.append(value);
            at = close + 1;
        }
        out.append(text.substr(at));
        return bruneld::fuzz::expandRepeats(out);
    }

    // Applied, or failed with the session's error: anything else would escape the host's handler.
    template <typename Task>
    bool applies(Task task)
    {
        try {
            bruneld::test::runTask(std::move(task), 10s);
            return true;
        } catch (const bruneld::TransportError &) {
            return false;
        }
    }

    void run(std::string_view input)
    {
        bruneld::test::runTask(host.createOffer(), 10s);
        std::size_t at = 0;
        std::size_t lines = 0;
        while (at < input.size()) {
            std::size_t end = input.find('\n', at);
            if (end == std::string_view::npos)
                end = input.size();
            const std::string_view line = input.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            if (++lines > bruneld::fuzz::maxInputLines)
                break;
            const std::string text = expand(line.substr(1));
            if (line.front() == 'A') {
                std::string sdp;
                for (const char c : text)
                    sdp += c == '\r' ? std::string("\r\n") : std::string(1, c);
                const std::size_t sections = mediaSections(sdp);
                const bool applied = applies(host.setRemoteAnswer({sdp, "answer"}));
                FUZZ_CHECK(sections <= bruneld::RtcSession::maxMediaSections || !applied);
            } else if (line.front() == 'C') {
                (void)applies(host.addIceCandidate({text, "0", 0}));
            }
        }
        bruneld::test::runTask(host.close(), 10s);
    }

    bruneld::RtcSession host{bruneld::RtcSession::loopbackOptions()};
    std::string answer;
    std::string candidate;
};

AnswerFuzz &fuzz()
{
    // Kept to the end of the process: the library's threads outlive every input.
    static auto *instance = new AnswerFuzz();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    AnswerFuzz &target = fuzz();
    const bruneld::fuzz::PeriodicLeakCheck leaks;
    const bruneld::fuzz::InputTimeBound bound;
    target.run(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
