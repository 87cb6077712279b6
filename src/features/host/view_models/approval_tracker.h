#pragma once

// When the host window opens, updates and closes its approval dialog, as a pure state machine
// over the host's pending request. Each request has its own serial, so a request that replaces
// the shown one redraws the card even when it names the same device; the buttons then take no
// click for a moment, and a click answers only the request that was on the card when it was
// pressed. A card that opens (first, or again after it closed) waits the same moment: a key or
// click meant for what was under it must not answer a request. An answered request is
// remembered until the host reports no pending request or another one, so a refresh while the
// approval is still going through its steps opens no second dialog for it.

#include "app/app_strings.h"
#include "domain/device.h"
#include "domain/epoch_time.h"
#include "state/state_views.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bruneld {

struct ApprovalStep
{
    enum class Kind {
        none,
        open,   // show a dialog for the request
        update, // the open dialog now shows another request, or the same one changed
        close,  // close the open dialog
        answer, // the click stands: answer `request` and close the dialog
    };
    Kind kind = Kind::none;
    std::uint64_t request = 0;

    bool operator==(const ApprovalStep &) const = default;
};

// What the approval dialog shows of the pending request: the device's name, its id and the
// address the request came from, each for a label of its own, so a phone that names itself like
// another is told apart and nothing in its id can pass for the address; the check code the
// waiting phone shows too; and what the host already knows that makes the request suspect.
struct ApprovalDeviceView
{
    QString name{};    // on one line as written: a phone chooses it
    QString id{};      // on one line, cut to kApprovalIdCharacters with "…"
    QString address{}; // "" when the request's socket has gone
    QString check{};   // deviceCheckCode of the exact id
    std::optional<TrustLevel> heldTrust{};
    bool encrypted = false;

    bool operator==(const ApprovalDeviceView &) const = default;
};

// Ids beyond this many characters are shown cut, with "…".
inline constexpr std::size_t kApprovalIdCharacters = 40;

ApprovalDeviceView approvalDeviceView(const PendingRequest &pending);

// The card's texts for a view, in the current language. Every phone-chosen part sits inside a
// first-strong isolate and each line is laid out left to right, so right-to-left letters in an
// id reorder nothing outside it.
struct ApprovalCardTexts
{
    QString id{};      // "ID " and the id
    QString address{}; // "From " and the address; "" without one
    QString check{};   // "Check that the phone shows …"
    QStringList notes; // why this request needs a second look; empty for an ordinary one
};

ApprovalCardTexts approvalCardTexts(const ApprovalDeviceView &view, const AppStrings &strings);

class ApprovalTracker
{
public:
    // After the card opens or shows another request, its buttons wait this long.
    static constexpr std::chrono::milliseconds disarmTime{1000};

    // On every refresh of the screen.
    ApprovalStep refresh(const std::optional<PendingRequest> &pending, TimePoint now);
    // A click on Approve or Reject: it stands only while the pending request is the one shown
    // and the buttons are armed; when another request is pending the dialog follows it (or
    // closes when there is none).
    ApprovalStep click(const std::optional<PendingRequest> &pending, TimePoint now);
    // The dialog went away by other means (the screen closing it).
    void dialogClosed();

    bool isDialogOpen() const { return m_open; }
    const ApprovalDeviceView &shownView() const { return m_view; }
    bool isArmed(TimePoint now) const { return now >= m_armedAt; }
    TimePoint armedAt() const { return m_armedAt; }

private:
    void show(const PendingRequest &pending, TimePoint armedAt);

    bool m_open = false;
    std::optional<PendingRequest> m_shown;
    ApprovalDeviceView m_view;
    TimePoint m_armedAt{};
    std::optional<std::uint64_t> m_answered;
};

} // namespace bruneld
