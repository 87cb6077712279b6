#pragma once

#include "features/common/animation/rive_player.h"

#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace bruneld {

// A small square playing the keyboard animation shipped with the app; a static animation icon
// when the file cannot be read or decoded.
class RiveAccentBadge final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString defaultAsset = QStringLiteral("19851-37307-keyboard-for-weather.riv");
    enum class Phase { loading, fallback, playing };

    // A relative asset name is looked up among the app's resources under ":/rive/".
    explicit RiveAccentBadge(int size, QString asset = defaultAsset, QWidget *parent = nullptr,
                             std::unique_ptr<RiveDecoder> decoder = nullptr);
    ~RiveAccentBadge() override;

    Phase phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();

    QString m_asset;
    std::unique_ptr<RiveDecoder> m_decoder;
    std::unique_ptr<RiveAnimation> m_animation;
    QTimer *m_frames = nullptr;
    Phase m_phase = Phase::loading;
    bool m_loadStarted = false;
};

} // namespace bruneld
