#pragma once

// What the phone's Settings tab shows and says, without widgets: the profile card, the paired
// host's status, the scale sliders, the keep-alive choices and every upload message.

#include "app/app_strings.h"
#include "domain/epoch_time.h"
#include "shared/payloads/dashboard_records.h"
#include "state/mobile/mobile_session.h"
#include "state/mobile/transfer_progress.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// "1023 B", "1.5 KB", "10 KB", "5.0 MB": one decimal below 10 of a unit, none from 10 on.
QString formatBytes(std::int64_t bytes);

struct ProfileCardRow
{
    std::string id{};
    QString name{};
    QString updated{};
    bool active = false;

    bool operator==(const ProfileCardRow &) const = default;
};

struct ProfileCardView
{
    QString title{};    // the active profile's name, or "No active profile"
    QString subtitle{}; // "3 profiles synced"
    QString toggle{};   // "Collapse" while expanded, else "Expand"
    bool expanded = false;
    std::vector<ProfileCardRow> rows{}; // every profile while expanded, else none

    bool operator==(const ProfileCardView &) const = default;
};

ProfileCardView profileCardView(const std::vector<ProfilePreview> &profiles, bool expanded, TimePoint now,
                                const AppStrings &strings);

// The paired host row: its name ("No host" without one) and the status by its value name; a
// rejection is told by its reason.
QString pairedHostTitle(const std::string &hostName, const AppStrings &strings);
QString pairedHostStatusText(const std::string &statusName, PairRejection rejection, const AppStrings &strings);

// A slider over [min, max] in `divisions` equal steps, as the integer positions a slider takes.
struct SliderScale
{
    double min = 0;
    double max = 1;
    int divisions = 1;

    int position(double value) const;
    double value(int position) const;
};
inline constexpr SliderScale iconSpacingSlider{0.7, 1.4, 7};
inline constexpr SliderScale iconHeightSlider{0.8, 1.3, 10};

// The scale × 100, rounded, and "%".
QString scalePercentText(double scale);

struct KeepAliveChoice
{
    std::int64_t minutes;
    QString label;
};
std::vector<KeepAliveChoice> keepAliveChoices(const AppStrings &strings);

// --- Upload messages ---

// "2/3 " inside a batch, else "".
QString batchPrefix(std::optional<int> index, std::optional<int> total);
QString preparingText(const QString &prefix, const QString &label, std::int64_t bytes, const AppStrings &strings);
QString sentText(const QString &prefix, const QString &label, const AppStrings &strings);
QString sendFailedText(const QString &prefix, const QString &reason, const AppStrings &strings);
QString couldNotReadText(const QString &name, const AppStrings &strings);
QString notConnectedForTransferText(const AppStrings &strings);

// Announces an upload's progress once per step: each started tenth while sending, once queued,
// once saving; nothing for a finished upload.
class TransferAnnouncements
{
public:
    // The message to show for this progress, or nothing when its step was announced already.
    std::optional<QString> announce(const TransferProgress &progress, const QString &prefix, const AppStrings &strings);
    void forget(const std::string &transferId) { m_steps.erase(transferId); }
    void clear() { m_steps.clear(); }

private:
    // Sending: percent / 10 (0..10); queued and saving get values no sending step takes.
    std::map<std::string, int> m_steps;
};

} // namespace bruneld
