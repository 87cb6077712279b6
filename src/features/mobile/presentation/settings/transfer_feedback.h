#pragma once

// The Settings tab's uploads: pick, check the connection, send through MobileState and tell the
// user in the message bar how it goes. An upload goes on in MobileState after the tab is left;
// its later messages appear only while the tab is still the one shown.

#include "features/mobile/view_models/settings_tab_model.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace bruneld {

class AppStateScope;
struct PickedMedia;

class TransferFeedback final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds progressDuration{2};

    // Messages appear over `anchor`'s window; pickers are asked on its behalf.
    TransferFeedback(AppStateScope &scope, QWidget *anchor);

    void sendImage();
    void sendVideo();
    void sendMediaFiles();
    void sendClipboard();

    // Leaving the tab: later steps of running uploads no longer speak, and their announced
    // progress is forgotten. Coming back starts afresh.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // The message bar's text over the anchor, with the error colour when asked.
    void showMessage(const QString &text, std::chrono::milliseconds duration, bool error = false);

private:
    static constexpr std::chrono::seconds resultDuration{3};

    struct Batch
    {
        int index;
        int total;
    };
    using SendStep = std::function<QCoro::Task<TransferResult>(TransferProgressCallback)>;

    bool ensureConnected();
    // A picked file the phone can read, else the read error (and false).
    bool readable(const PickedMedia &picked, QString &path, std::int64_t &size);
    void sendPicked(std::optional<PickedMedia> picked, const char *mediaType);
    QCoro::Task<void> sendBatch(std::vector<PickedMedia> files);
    // No default for the batch (docs/coroutines.md).
    QCoro::Task<void> sendWithFeedback(std::int64_t bytes, QString label, SendStep step, std::optional<Batch> batch);
    void showProgress(const TransferProgress &progress, const QString &prefix);

    // Still the same visit to the tab as `visit`.
    bool stillShown(std::uint64_t visit) const { return m_shown && m_visit == visit; }

    AppStateScope &m_scope;
    QPointer<QWidget> m_anchor;
    bool m_shown = true;
    std::uint64_t m_visit = 0;
    TransferAnnouncements m_announcements;
};

} // namespace bruneld
