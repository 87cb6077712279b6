#pragma once

// The top of the Pair tab's first card, 320 px high with rounded corners: either the camera's
// latest picture (cropped to cover) under the scan frame, or a dark panel that tells the state.

#include "features/mobile/view_models/pair_view_model.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

namespace bruneld {

class BusySpinner;
class ScannerReticle;
class TimerSource;

class CameraBlock final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int blockHeight = 320;
    // What a short screen may take it down to, so that the card around it is seen whole.
    static constexpr int minimumBlockHeight = 150;
    static constexpr QRgb panelColor = 0xFF10181C;

    explicit CameraBlock(TimerSource &timers, QWidget *parent = nullptr);

    void showPanel(const StatusPanelView &panel, const QString &scanAgainText);
    void showPicture();
    // The newest camera picture; painted while the picture shows.
    void setFrame(const QImage &frame);
    // Between minimumBlockHeight and blockHeight.
    void setBlockHeight(int height);
    void clearFrame();

Q_SIGNALS:
    void scanAgainClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int cornerRadius = 24;

    void fitTitle();
    QWidget *m_panel;
    QLabel *m_icon;
    BusySpinner *m_spinner;
    QLabel *m_title;
    QString m_titleText; // as given; shown with a balanced break when it needs two lines
    QLabel *m_line;
    QPushButton *m_scanAgain;
    ScannerReticle *m_reticle;
    QImage m_frame;
    bool m_picture = false;
};

} // namespace bruneld
