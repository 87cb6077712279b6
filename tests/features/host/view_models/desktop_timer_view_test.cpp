/*
 * Checks the view of a timer action: the countdown text, the caption with its duration, the
 * progress fraction and a status in two languages. Each row keeps the stored payload apart from
 * the runtime values, and the loop lays the second over the first before passing both to the view
 * function.
 */
#include "features/host/view_models/desktop_timer_view.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Progress is the elapsed share, 1 - 45 / 60 = 0.25, held between 0 and 1: 20 s left of 10 would
// give -1 and shows 0. A finished timer reads 1.0 even with 30 s remaining, and awaiting a tap
// takes precedence over the plain finished status.
TEST(DesktopTimerView, ShowsTheCountdownItsProgressAndStatus)
{
    const struct
    {
        const char *name;
        Json payload;
        Json runtime;
        const char *countdown;
        // The caption shows the duration in plain seconds, so 3725 gives "3725s" while the
        // countdown splits it into 1:02:05.
        const char *caption;
        double progress;
        const char *english;
        const char *japanese;
    } rows[] = {
        {"ready at 90 s", {{"duration", 90}}, Json::object(), "1:30", "90s", 0.0, "Ready", "待機中"},
        {"45 of 60 running",
         {{"duration", 60}},
         {{"runtimeRemainingSeconds", 45}, {"runtimeIsRunning", true}},
         "45",
         "60s",
         0.25,
         "Counting down",
         "カウントダウン中"},
        {"finished awaiting a tap",
         {{"duration", 60}},
         {{"runtimeRemainingSeconds", 0}, {"runtimeIsFinished", true}, {"runtimeAwaitingTapReset", true}},
         "0",
         "60s",
         1.0,
         "Tap to reset",
         "タップで戻す"},
        {"finished",
         {{"duration", 60}},
         {{"runtimeRemainingSeconds", 30}, {"runtimeIsFinished", true}},
         "30",
         "60s",
         1.0,
         "Finished",
         "完了"},
        {"duration 0 counts as 1 s", {{"duration", 0}}, Json::object(), "0", "0s", 1.0, "Ready", "待機中"},
        {"duration absent", Json::object(), Json::object(), "1:00", "60s", 0.0, "Ready", "待機中"},
        {"runtime above the duration",
         {{"duration", 10}},
         {{"runtimeRemainingSeconds", 20}},
         "20",
         "10s",
         0.0,
         "Ready",
         "待機中"},
        {"an hour and more", {{"duration", "3725"}}, Json::object(), "1:02:05", "3725s", 0.0, "Ready", "待機中"},
    };
    for (const auto &row : rows) {
        // A copy, because the first argument below must stay free of runtime keys.
        Json merged = row.payload;
        for (const auto &[key, value] : row.runtime.items())
            merged[key] = value;
        const DesktopTimerView view = desktopTimerView(row.payload, merged);
        EXPECT_EQ(view.countdown.toStdString(), row.countdown) << row.name;
        EXPECT_EQ(view.durationCaption.toStdString(), row.caption) << row.name;
        EXPECT_DOUBLE_EQ(view.progress, row.progress) << row.name;
        EXPECT_EQ(view.status.english.toStdString(), row.english) << row.name;
        EXPECT_EQ(view.status.japanese.toStdString(), row.japanese) << row.name;
        // The duration never drops below 1, which keeps the division for progress valid: a
        // duration of 0 gives 1 - 0 / 1 = 1.0.
        EXPECT_GE(view.durationSeconds, 1) << row.name;
    }
}

} // namespace
} // namespace bruneld
