#pragma once

// When the host window opens, updates and closes its approval dialog, as a pure state machine
// over the host's pending device. An answered request is remembered by device id until the host
// reports no pending device or another one, so a refresh while the approval is still going
// through its steps opens no second dialog for it.

#include "domain/device.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace bruneld {

struct ApprovalStep
{
    enum class Kind {
        none,
        open,   // show a dialog for deviceId / deviceName
        update, // the open dialog now shows deviceId / deviceName
        close,  // close the open dialog
        answer, // the click stands: answer the pending request and close the dialog
    };
    Kind kind = Kind::none;
    std::string deviceId{};
    std::string deviceName{};

    bool operator==(const ApprovalStep &) const = default;
};

// What the approval dialog shows of the pending device: its name, and below it the device id
// and the address the request came from, so a phone that names itself like another is told
// apart. Both on one line as written: a phone chooses them.
struct ApprovalDeviceView
{
    QString name{};
    QString detail{}; // "ID <id>" and " · <address>" when it is known

    bool operator==(const ApprovalDeviceView &) const = default;
};

// Ids beyond this many characters are shown cut, with "…".
inline constexpr std::size_t kApprovalIdCharacters = 40;

ApprovalDeviceView approvalDeviceView(const Device &pending, const std::string &address);

class ApprovalTracker
{
public:
    // On every refresh of the screen.
    ApprovalStep refresh(const std::optional<Device> &pending);
    // A click on Approve or Reject: it stands only while the pending device is the one shown;
    // otherwise the dialog follows the pending device (or closes when there is none).
    ApprovalStep click(const std::optional<Device> &pending);
    // The dialog went away by other means (the screen closing it).
    void dialogClosed();

    bool isDialogOpen() const { return m_open; }
    const std::string &shownDeviceId() const { return m_shownId; }

private:
    bool m_open = false;
    std::string m_shownId;
    std::string m_shownName;
    std::optional<std::string> m_answeredId;
};

} // namespace bruneld
