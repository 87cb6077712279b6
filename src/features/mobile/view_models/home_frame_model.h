#pragma once

// The phone home screen's decisions at each refresh, kept apart from its widgets.

#include "app/app_strings.h"
#include "state/mobile/mobile_session.h"
#include "state/mobile/storage_failure_notice.h"

#include <string>

namespace bruneld {

inline constexpr int kPairTab = 0;
inline constexpr int kControllerTab = 1;
inline constexpr int kSettingsTab = 2;

// What to do after this frame.
struct HomeFrameSteps
{
    bool selectController = false;
    bool openApprovalDialog = false;
    bool closeApprovalDialog = false;

    bool operator==(const HomeFrameSteps &) const = default;
};

// Follows the connection status from one refresh to the next.
class HomeStatusTracker
{
public:
    HomeFrameSteps observe(const std::string &status, int tabIndex);

private:
    std::string m_lastStatus = "disconnected";
    bool m_approvalDialogShown = false;
};

// The Controller tab in full screen drops the navigation bar and the safe-area insets.
bool isFullScreenFrame(int tabIndex, bool controllerFullscreenSetting);

// What the phone says when a session ended without the user asking.
QString sessionEndText(const SessionEndNotice &notice, const AppStrings &strings);
// Why Reconnect cannot work while the credential store does not answer, and what to do.
QString credentialStoreLockedText(const AppStrings &strings);
// Told on the Pair tab's error line (the attempt is back where it started), not in the bar.
bool isPairTabNotice(SessionEndNotice::Reason reason);

QString settingsNotSavedText(const AppStrings &strings);
// What a failed write of the phone's storage costs, and what to do.
QString storageFailureText(StorageFailureNotice::Kind kind, const AppStrings &strings);

// "Timer finished: " and the label, or "Timer" for a blank one.
QString timerFinishedText(const std::string &label, const AppStrings &strings);

} // namespace bruneld
