#pragma once

// The Pair tab: the camera with its scan frame while the phone has no host, else the state of
// the connection with the controls that fit it; below, the recent host and its reconnect offer.
// The camera runs only while this tab shows it.

#include "features/mobile/view_models/pair_view_model.h"
#include "shared/payloads/dashboard_records.h"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bruneld {

class AppStateScope;
class CameraBlock;
class InlineHint;
class ListenerToken;
class QrFrameDecoder;

class PairView final : public QWidget
{
    Q_OBJECT

public:
    explicit PairView(AppStateScope &scope, QWidget *parent = nullptr);
    ~PairView() override;

    // The tab rebuilt with a new snapshot.
    void setSnapshot(const MobileDashboardSnapshot &snapshot);

    const std::optional<PairError> &error() const { return m_error; }

    // Shown in the error line until the next attempt or a fresh start.
    void showError(const SessionEndNotice &notice);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least side of a control a finger can hit.
    static constexpr int kMinimumTouchSide = 44;

    void render();
    // One column or two, and the camera's height, for the tab's shape.
    void arrange();
    void updateCamera();
    void onFrame(const QImage &frame);
    // One decoded frame: the raw bytes of each code in it.
    void onDetect(const std::vector<std::string> &codes);
    void disconnectFromHost(bool clearError);

    AppStateScope &m_scope;
    MobileDashboardSnapshot m_snapshot;
    bool m_busy = false;
    std::optional<PairError> m_error;
    bool m_wantsCamera = false;
    ScanHold m_scanHold;

    QBoxLayout *m_columns;
    QVBoxLayout *m_side;
    QFrame *m_card;
    QFrame *m_recentCard;
    QLabel *m_title;
    QLabel *m_subtitle;
    CameraBlock *m_block;
    QLabel *m_errorLine;
    QPushButton *m_tryAgain;
    QPushButton *m_cancel;
    InlineHint *m_trustHint;
    InlineHint *m_stallHint;
    QLabel *m_recentHeading;
    QLabel *m_recentName;
    QLabel *m_recentLine;
    QPushButton *m_reconnect;

    std::unique_ptr<QrFrameDecoder> m_decoder;
    std::unique_ptr<ListenerToken> m_frames;
    std::unique_ptr<ListenerToken> m_cameraState;
};

} // namespace bruneld
