#pragma once

// The ordinary tile of the phone deck: icon, synced image or timer face with the label, and the
// gestures that send actions: tap (as the finger lifts, or once the double-tap interval has passed
// on a tile with a double-tap link), double tap, long press, and swipes in four directions, each of
// which may be linked to another action.

#include "features/common/animation/tile_animation.h"
#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/pointer_drag.h"
#include "features/mobile/presentation/tiles/synced_image_loader.h"
#include "features/mobile/view_models/action_card_model.h"
#include "features/mobile/view_models/tile_face_layout.h"

#include <memory>

namespace bruneld {

class RiveFilePreview;
class ScrapingTileContent;
class TimerHandle;

class ActionCard final : public DeckTileView
{
    Q_OBJECT

public:
    ActionCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~ActionCard() override;

    void setPreview(const ActionButtonPreview &preview) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ActionCardParts;

    const ActionButtonPreview &preview() const { return m_preview; }
    bool isPressed() const { return m_pressed; }
    // How far the look has gone towards pressed, 0 to 1: the scale over 140 ms, the border, glow
    // and edge bar over 220 ms, both on the scope's clock.
    double pressScaleProgress() const { return m_pressScale.value(); }
    double pressDecorationProgress() const { return m_pressDecoration.value(); }
    // Whether the synced image failed and the fallback icon shows.
    bool showsFallbackIcon() const;
    // The image as it is drawn (after scaling, cropping and tint); null while none.
    const QImage &drawnImage() const;
    // The label's type: white bold 10 px.
    static QFont labelFont();
    // Where the icon and the label go in the tile's box, in the box's coordinates.
    ActionCardFace face() const { return labelFace(QRectF(rect()).adjusted(3, 3, -3, -3)); }

    void setPressed(bool pressed);
    void triggerHaptics(HapticPattern pattern);
    void triggerPrimaryAction();
    void send(const std::string &actionId);
    void handleTap();
    void handleDoubleTap();
    void handleLongPress();
    void handleVerticalDragEnd(double velocity);
    void handleHorizontalDragEnd(double velocity);
    SyncedImageLayout imageLayout() const;
    void refreshImage();
    void refreshTint();
    void syncFaceViews();
    void placeFaceViews();

    MobileControllerIconShape iconShape() const;
    void renderTile(QPainter &painter);
    void paintBox(QPainter &painter, const QRectF &box);
    void drawDecoration(QPainter &painter, const QRectF &box, double radius, const QColor &base, double pressed);
    int decorationStep() const;
    void paintTimerFace(QPainter &painter, const QRectF &box);
    void paintImage(QPainter &painter, const QRectF &box);
    void paintIcon(QPainter &painter, const QRectF &box, double side);
    void paintLabel(QPainter &painter, const QRectF &box);
    ActionCardFace labelFace(const QRectF &box) const;
    struct TimerFaceLayout
    {
        TileFace face; // the time as its control, the status line as its caption
        QFont timeFont;
        QFont statusFont;
    };
    TimerFaceLayout timerFaceLayout(QSizeF box) const;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    QColor m_accent;
    std::function<void()> m_tapCallback;
    bool m_pressed = false;
    // Taps on a scraping tile so far; its face view fetches again on each.
    int m_scrapeRefreshTick = 0;
    double m_verticalDragDistance = 0;
    PointerDrag m_drag;
    bool m_longPressFired = false;
    bool m_tapPending = false;
    std::unique_ptr<TimerHandle> m_longPressTimer;
    std::unique_ptr<TimerHandle> m_tapTimer;
    TileAnimation m_pressScale;
    TileAnimation m_pressDecoration;
    SyncedImageKey m_imageKey;
    std::optional<SyncedImage> m_image;
    QImage m_drawnImage;
    // The face views of scraping actions and Rive files; null for other tiles.
    ScrapingTileContent *m_scrapingContent = nullptr;
    RiveFilePreview *m_rivePreview = nullptr;

    // The tile as last drawn, before the press scale and the dimming; drawn again only when
    // what it shows changes, so animation frames and exposures only copy it.
    struct RenderKey
    {
        QSize size;
        double ratio = 1;
        int decorationStep = 0;
        QString language;
        MobileControllerIconShape shape = MobileControllerIconShape::circle;
        qint64 image = 0;
        bool imageFailed = false;
        std::uint64_t previewVersion = 0;
        bool operator==(const RenderKey &) const = default;
    };
    RenderKey m_renderKey;
    QImage m_rendered;
    std::uint64_t m_previewVersion = 0;
};

} // namespace bruneld
