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

    explicit CameraBlock(TimerSource &timers, QWidget *parent = nullptr);

    void showPanel(const StatusPanelView &panel, const QString &scanAgainText);
    void showPicture();
    // The newest camera picture; painted while the picture shows.
    void setFrame(const QImage &frame);
    // Between minimumBlockHeight and blockHeight, and never below what the status panel's texts
    // need at that width.
    void setBlockHeight(int height, int width);
    // The least height that shows the status panel's texts and button whole (0 while the picture
    // shows).
    int leastHeightFor(int width) const;
    void clearFrame();

Q_SIGNALS:
    void scanAgainClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct CameraBlockParts;

    static constexpr QRgb panelColor = 0xFF10181C;

    // The panel's margins and gaps, and whether its icon shows.
    struct PanelAir
    {
        int vertical = 24;
        int spacing = 12;
        bool icon = true;
    };
    static constexpr int cornerRadius = 24;

    void fitTitle();
    // A short block gives up the panel's air first, then its icon, never a line of its texts.
    void fitPanel();
    int panelHeight(int width, PanelAir air) const;
    QWidget *m_panel;
    QLabel *m_icon;
    BusySpinner *m_spinner;
    QLabel *m_title;
    QString m_titleText; // as given; shown with a balanced break when it needs two lines
    bool m_iconWanted = false;
    bool m_spinnerWanted = false;
    QLabel *m_line;
    QPushButton *m_scanAgain;
    ScannerReticle *m_reticle;
    QImage m_frame;
    bool m_picture = false;
};

} // namespace bruneld
