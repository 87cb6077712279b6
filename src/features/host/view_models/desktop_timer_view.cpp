/*
 * Reads the timer's state from the two payloads and derives the ring's progress, the status and
 * the texts from it. The remaining time is read first, because the duration is then worked out
 * with its help.
 */
#include "features/host/view_models/desktop_timer_view.h"

#include "shared/payloads/timer_runtime_payload.h"

#include <algorithm>

namespace bruneld {

DesktopTimerView desktopTimerView(const Json &actionPayload, const Json &mergedPayload)
{
    DesktopTimerView view;
    view.remainingSeconds = timerRemainingSeconds(mergedPayload, timerDurationSeconds(actionPayload));
    view.durationSeconds = std::max(1, timerDurationSeconds(actionPayload, view.remainingSeconds));
    view.finished = timerIsFinishedPayload(mergedPayload);
    view.running = timerIsRunningPayload(mergedPayload);
    view.awaitingTapReset = timerAwaitsTapResetPayload(mergedPayload);
    // 30 seconds left of 90 give about 0.67. More time left than the duration would give a
    // negative value, which becomes 0.
    view.progress =
        view.finished ? 1.0 : std::clamp(1.0 - double(view.remainingSeconds) / double(view.durationSeconds), 0.0, 1.0);
    // Finished is tested before running, so a payload that claims both reads as finished.
    if (view.finished && view.awaitingTapReset)
        view.status = {QStringLiteral("Tap to reset"), QStringLiteral("タップで戻す")};
    else if (view.finished)
        view.status = {QStringLiteral("Finished"), QStringLiteral("完了")};
    else if (view.running)
        view.status = {QStringLiteral("Counting down"), QStringLiteral("カウントダウン中")};
    else
        view.status = {QStringLiteral("Ready"), QStringLiteral("待機中")};
    view.countdown = QString::fromStdString(formatTimerDisplay(view.remainingSeconds));
    // The caption uses the duration without the minimum of 1, so it can read "0s" while
    // durationSeconds is 1.
    view.durationCaption = QString::number(timerDurationSeconds(actionPayload, view.remainingSeconds)) + u's';
    return view;
}

} // namespace bruneld
