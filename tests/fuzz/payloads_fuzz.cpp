// One JSON text as three readers of outside JSON meet it: as the payload of an action a host
// synced to the phone (key-logic surfaces, timers, scraping and LCD ticker settings, each
// within its bounds), as a workspace document imported against the host's devices (no device
// gains trust, presence, a secret or times from the file; what it keeps is bounded), and as a
// quote service's answer (the phone's market tape, the host's quote-page fallback).

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "domain/device.h"
#include "domain/json_text.h"
#include "domain/json_values.h"
#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "domain/utf8_prefix.h"
#include "domain/visible_text.h"
#include "features/mobile/view_models/lcd_ticker_text.h"
#include "shared/payloads/key_logic_payload.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/scraping/scraping.h"
#include "state/host/workspace_export.h"

#include <QByteArray>
#include <QUrlQuery>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The import time handed to readWorkspaceImport. It is fixed instead of read from a clock, so the
// same input gives the same result on each run, and it lies after the lastSeenAt and pairedAt of
// the host's devices below.
const bruneld::TimePoint payloadsNow = bruneld::fromEpochMs(1'700'000'000'000);

// Kept by hand: a trigger that isKeyLogicTrigger stops accepting fails the check in checkKeyLogic,
// but one added to the reader is exercised here only once it is listed too.
constexpr const char *payloadsTriggers[] = {"tap",
                                            "clockwise",
                                            "counterClockwise",
                                            "up",
                                            "right",
                                            "down",
                                            "left",
                                            "upRight",
                                            "downRight",
                                            "downLeft",
                                            "upLeft",
                                            "scrollUp",
                                            "scrollDown",
                                            "back",
                                            "forward",
                                            "pinchIn",
                                            "pinchOut",
                                            "forcePress",
                                            "missionControl",
                                            "appSwitch",
                                            "secondaryClick",
                                            "smartZoom",
                                            "notificationCenter",
                                            "threeFingerTap",
                                            "desktopLeft",
                                            "desktopRight",
                                            "rotateClockwise",
                                            "rotateCounterClockwise",
                                            "showDesktop",
                                            "launchpad",
                                            "appExpose",
                                            "fullScreenLeft",
                                            "fullScreenRight"};

// The payload is whatever value the text parsed to, so it may be a number, an array or null as
// well as an object. The readers must fall back to a value within bounds, because an exception
// from them is not caught here and ends the run.
void checkKeyLogic(const bruneld::Json &payload)
{
    const std::string surface = bruneld::keyLogicControlSurface(payload);
    FUZZ_CHECK(surface == "button" || surface == "wheel" || surface == "stick3d" || surface == "trackpad");
    for (const char *trigger : payloadsTriggers) {
        FUZZ_CHECK(bruneld::isKeyLogicTrigger(trigger));
        // A trigger without an action may give an empty id, which equals its own trimmed form and
        // passes; an id with outer blanks does not.
        const std::string id = bruneld::keyLogicActionIdForTrigger(payload, trigger);
        FUZZ_CHECK(id == bruneld::trimmed(id));
    }
    const double threshold = bruneld::keyLogicTrackpadGestureThreshold(payload);
    // The bounds are written as comparisons that must hold, so NaN fails as well. A negated form
    // such as "not below 14 and not above 96" would let it through.
    FUZZ_CHECK(threshold >= 14 && threshold <= 96);
    const double pressure = bruneld::keyLogicTrackpadClickPressure(payload);
    FUZZ_CHECK(pressure >= 0.25 && pressure <= 0.95);
    (void)bruneld::keyLogicTrackpadTapToClick(payload);
    const int repeatMs = bruneld::keyLogicStickRepeatMs(payload);
    FUZZ_CHECK(repeatMs >= 40 && repeatMs <= 1000);
    const double deadZone = bruneld::keyLogicStickDeadZone(payload);
    FUZZ_CHECK(deadZone >= 0.08 && deadZone <= 0.6);
    const double step = bruneld::keyLogicWheelStepThreshold(payload);
    FUZZ_CHECK(step >= 6 && step <= 96);
}

bool isTimerDisplay(const std::string &text)
{
    // Tests the characters and not the layout: "1:05" passes, and so does "105", while a negative
    // time fails on its minus sign and an empty text fails at once.
    return !text.empty() && text.find_first_not_of("0123456789:") == std::string::npos;
}

// The phone shows a synced timer as its payload with the host's runtime merged over it.
void checkTimer(const bruneld::Json &payload)
{
    // The pointer leads into the payload, or is null when there is no such key. It is passed on
    // unchecked, so the merge has to cope with null and with a runtime that is not an object.
    const bruneld::Json *runtime = bruneld::findKey(payload, "runtime");
    const bruneld::Json merged = bruneld::mergeTimerRuntimePayload(payload, runtime);
    FUZZ_CHECK(merged.is_object());
    // Only an object runtime has keys to merge. Each must hold the runtime's value afterwards:
    // with duration 60 in the payload and 90 in the runtime, the merged payload must say 90.
    if (runtime && runtime->is_object())
        for (const auto &[key, value] : runtime->items())
            FUZZ_CHECK(merged.at(key) == value);
    // The limits are checked before and after the merge, so a runtime cannot bring in a mode or a
    // number of seconds that the readers would not have let through in the payload itself.
    for (const bruneld::Json *shown : {&payload, &merged}) {
        const std::string mode = bruneld::timerResetMode(*shown);
        FUZZ_CHECK(mode == "tap" || mode == "auto");
        const int duration = bruneld::timerDurationSeconds(*shown);
        FUZZ_CHECK(duration >= 0 && duration <= bruneld::maxTimerSeconds);
        const int remaining = bruneld::timerRemainingSeconds(*shown);
        FUZZ_CHECK(remaining >= 0 && remaining <= bruneld::maxTimerSeconds);
        FUZZ_CHECK(isTimerDisplay(bruneld::formatTimerDisplay(remaining)));
        (void)bruneld::timerIsRunningPayload(*shown);
        (void)bruneld::timerIsFinishedPayload(*shown);
        (void)bruneld::timerAwaitsTapResetPayload(*shown);
    }
}

void checkScraping(const bruneld::Json &payload)
{
    const std::string selector = bruneld::scrapingItemSelector(payload);
    FUZZ_CHECK(selector == bruneld::trimmed(selector));
    (void)bruneld::normalizeScrapingSelector(selector);
    const std::string mode = bruneld::scrapingDisplayMode(payload);
    FUZZ_CHECK(mode == "cards" || mode == "text");
    const int refresh = bruneld::scrapingRefreshSeconds(payload);
    // Zero is a permitted result here, unlike the ticker's refresh below, which is at least one
    // minute.
    FUZZ_CHECK(refresh >= 0 && refresh <= bruneld::maxScrapingRefreshSeconds);
}

void checkLcdTicker(const bruneld::Json &payload)
{
    const bruneld::LcdTickerSettings settings = bruneld::readLcdTickerSettings(payload);
    FUZZ_CHECK(settings.refreshMinutes >= 1 && settings.refreshMinutes <= 180);
    FUZZ_CHECK(settings.scrollSpeed >= 18 && settings.scrollSpeed <= 90);
    FUZZ_CHECK(settings.symbols.size() <= 12);
    for (const QString &symbol : settings.symbols)
        FUZZ_CHECK(!symbol.isEmpty() && symbol == symbol.trimmed());
    for (const QString &url : settings.feedUrls)
        FUZZ_CHECK(!url.isEmpty() && url == url.trimmed());
    (void)bruneld::lcdTickerFallbackText(payload, QStringLiteral("Ticker"));
    // The symbols go into the user's endpoint as one encoded value, never as query syntax.
    if (!settings.symbols.isEmpty()) {
        // The endpoint already carries a query, so the checks below can tell that its own items
        // survive. A symbol containing "&symbols=B", pasted in raw, would produce a second
        // "symbols" item and fail the count of one.
        const std::optional<QUrl> url =
            bruneld::marketQuoteUrl(QStringLiteral("https://quotes.test/v7/quote?region=US"), settings.symbols);
        FUZZ_CHECK(url && url->host() == QStringLiteral("quotes.test"));
        const QUrlQuery query(*url);
        FUZZ_CHECK(query.queryItemValue(QStringLiteral("region")) == QStringLiteral("US"));
        FUZZ_CHECK(query.allQueryItemValues(QStringLiteral("symbols")).size() == 1);
    }
}

// The host's devices before the import: one of each trust, with what only the host may set.
const std::vector<bruneld::Device> &payloadsHostDevices()
{
    // Built on the first call and then shared by all inputs. The order matters, because the import
    // check compares by index. Only the first device has a secret and times, so the other two show
    // whether an import fills those in, and the first shows whether it loses or changes them.
    static const std::vector<bruneld::Device> devices{
        {.id = "phone-trusted",
         .name = "Trusted phone",
         .presence = bruneld::DevicePresence::connected,
         .trustLevel = bruneld::TrustLevel::trusted,
         .lastSeenAt = bruneld::fromEpochMs(1'699'000'000'000),
         .pairedAt = bruneld::fromEpochMs(1'698'000'000'000),
         .secretHash = std::string(64, 'a')},
        {.id = "phone-pending", .name = "Pending phone", .trustLevel = bruneld::TrustLevel::pending},
        {.id = "phone-revoked", .name = "Revoked phone", .trustLevel = bruneld::TrustLevel::revoked},
    };
    return devices;
}

void checkKeptDeviceName(const std::string &name)
{
    FUZZ_CHECK(!name.empty());
    // Cutting at the limit must leave the name whole. The limit counts characters while the sizes
    // compared are bytes, so a name in multi-byte letters is not failed for its byte length.
    FUZZ_CHECK(bruneld::utf8Prefix(name, bruneld::kMaxDeviceNameCharacters).size() == name.size());
    FUZZ_CHECK(!bruneld::hasHiddenCharacters(name));
}

// Host profiles, one of whose ids an import may take over.
const std::vector<bruneld::Profile> &payloadsHostProfiles()
{
    // The blank id is an ordinary key to the merge check: a file profile with an empty id is
    // expected to take over the third place, not to be appended.
    static const std::vector<bruneld::Profile> profiles = {{.id = "p0", .name = "Host zero", .isPrimary = true},
                                                           {.id = "p1", .name = "Host one"},
                                                           {.id = "", .name = "Blank"}};
    return profiles;
}

// The import's merge into the host's profiles: what was read stays within the bounds, the host's
// profiles keep their places, every id is there once, holding the last of the file's profiles
// with it, and new ids follow in the file's order.
void checkProfileMerge(const bruneld::ProfileBundle &bundle)
{
    FUZZ_CHECK(bundle.profiles.size() <= bruneld::kMaxImportedProfiles);
    for (const bruneld::Profile &profile : bundle.profiles)
        FUZZ_CHECK(profile.actions.size() <= bruneld::kMaxProfileActions);
    const std::vector<bruneld::Profile> &host = payloadsHostProfiles();
    const std::optional<std::vector<bruneld::Profile>> merged = bruneld::mergeProfilesFromBundle(host, bundle);
    // An empty bundle must give no merge result at all, not a copy of the host's list.
    FUZZ_CHECK(merged.has_value() == !bundle.profiles.empty());
    if (!merged)
        return;
    // A small model of the merge to compare with. The pointers lead into bundle.profiles, which
    // must not change while they are used.
    std::map<std::string, const bruneld::Profile *> last;
    std::vector<std::string> newIds;
    for (const bruneld::Profile &profile : bundle.profiles) {
        const bool known = std::any_of(host.begin(), host.end(), [&](const auto &p) { return p.id == profile.id; });
        // Has to run before the assignment below, or no id would ever count as new. For a file
        // with p1, x, y, x the new ids are x, y: the merged list has 3 + 2 entries, p1 stays at
        // index 1, and index 3 holds the second x.
        if (!last.contains(profile.id) && !known)
            newIds.push_back(profile.id);
        last[profile.id] = &profile;
    }
    FUZZ_CHECK(merged->size() == host.size() + newIds.size());
    for (std::size_t i = 0; i < merged->size(); ++i) {
        const bruneld::Profile &profile = (*merged)[i];
        FUZZ_CHECK(profile.id == (i < host.size() ? host[i].id : newIds[i - host.size()]));
        const auto incoming = last.find(profile.id);
        // The fallback to host[i] is reached only for i below host.size(), since each new id was
        // also entered in the map.
        const bruneld::Profile &expected = incoming != last.end() ? *incoming->second : host[i];
        FUZZ_CHECK(profile.name == expected.name && profile.actions.size() == expected.actions.size());
        // An active id in the file decides for the whole list, so host profiles the file does not
        // mention lose or gain the primary flag too. Without one, each profile keeps the flag of
        // its source.
        if (bundle.activeProfileId)
            FUZZ_CHECK(profile.isPrimary == (profile.id == *bundle.activeProfileId));
        else
            FUZZ_CHECK(profile.isPrimary == expected.isPrimary);
    }
}

void checkWorkspaceImport(const bruneld::Json &document)
{
    (void)bruneld::isWorkspaceDocument(document);
    // Declared outside the try block so that only the reading is covered by it; a RecordError
    // thrown during the later checks would otherwise pass as a refused document.
    bruneld::WorkspaceImport import;
    try {
        import = bruneld::readWorkspaceImport(document, payloadsHostDevices(), payloadsNow);
    } catch (const bruneld::RecordError &) {
        // Refusing the document with a RecordError is a valid outcome. Any other exception goes
        // uncaught and ends the run.
        return;
    }
    checkProfileMerge(import.bundle);
    // A document may come without a device result, and then there is nothing to compare.
    if (!import.devices)
        return;
    const std::vector<bruneld::Device> &before = payloadsHostDevices();
    const std::vector<bruneld::Device> &after = *import.devices;
    FUZZ_CHECK(after.size() >= before.size());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bruneld::Device &device = after[i];
        // The insertion happens inside the check, so the macro must evaluate its argument in every
        // build for duplicate ids to be noticed.
        FUZZ_CHECK(ids.insert(device.id).second);
        FUZZ_CHECK(bruneld::checkedDeviceId(device.id) == device.id);
        checkKeptDeviceName(device.name);
        if (i < before.size()) {
            // Known devices stay where they were and as the host knows them.
            const bruneld::Device &known = before[i];
            FUZZ_CHECK(device.id == known.id && device.name == known.name);
            FUZZ_CHECK(device.presence == known.presence && device.secretHash == known.secretHash);
            FUZZ_CHECK(device.lastSeenAt == known.lastSeenAt && device.pairedAt == known.pairedAt);
            // An import may lower trust but not raise it: "phone-pending" may stay pending or
            // become revoked, while "phone-revoked" can only stay revoked.
            FUZZ_CHECK(device.trustLevel == known.trustLevel || device.trustLevel == bruneld::TrustLevel::revoked);
        } else {
            FUZZ_CHECK(device.presence == bruneld::DevicePresence::offline);
            // A device known only from the file can never arrive trusted, whatever the file says
            // about it.
            FUZZ_CHECK(device.trustLevel == bruneld::TrustLevel::pending
                       || device.trustLevel == bruneld::TrustLevel::revoked);
            FUZZ_CHECK(device.secretHash.empty() && !device.lastSeenAt && !device.pairedAt);
        }
    }
}

void checkQuoteAnswers(const std::string &text)
{
    // Copies the bytes by length, so embedded NULs and invalid UTF-8 reach the quote readers
    // unchanged.
    const QByteArray body = QByteArray::fromStdString(text);
    // At most 12 quotes, each of a cut symbol and name and two numbers of at most 309 digits.
    constexpr qsizetype maxQuoteLength = 700;
    // The limit comes to 12 * 700 + 11 * 3 = 8433 UTF-16 units, as 12 quotes have 11 separators of
    // 3 between them. The call stands outside the try block below, so it must report an unusable
    // answer as no value and not by throwing.
    if (const std::optional<QString> tape = bruneld::marketTapeFromBody(body, QStringLiteral(" | ")))
        FUZZ_CHECK(!tape->isEmpty() && tape->size() <= 12 * maxQuoteLength + 11 * 3);
    try {
        // No value and a ScrapingError are both accepted as failure; a price that is returned must
        // be non-empty and without outer blanks.
        if (const std::optional<std::string> price = bruneld::quoteAnswerPrice(body, "SYM"))
            FUZZ_CHECK(!price->empty() && *price == bruneld::trimmed(*price));
    } catch (const bruneld::ScrapingError &error) {
        // Shown in the tile and logged: it quotes the reader's error, not the answer.
        FUZZ_CHECK(std::string_view(error.what()).size() <= bruneld::fuzz::maxLogLineBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A named local, so it lives until whichever return is taken and also covers the expansion of
    // repeats; an unnamed temporary would end on this line.
    const bruneld::fuzz::InputTimeBound bound;
    const std::string text = bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    // Runs on the raw text before parsing, because the quote readers take a body as it arrives and
    // must also cope with one that is not JSON.
    checkQuoteAnswers(text);
    bruneld::Json json;
    try {
        json = bruneld::parseJsonText(text);
    } catch (const bruneld::JsonTextError &) {
        // Text that is not JSON ends here, as the remaining checks need a parsed value.
        return 0;
    }
    // The checks below share one parsed value and take it by const reference, so none depends on
    // another having run first.
    checkKeyLogic(json);
    checkTimer(json);
    checkScraping(json);
    checkLcdTicker(json);
    checkWorkspaceImport(json);
    return 0;
}
