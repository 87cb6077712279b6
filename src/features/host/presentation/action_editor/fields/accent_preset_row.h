#pragma once

// The accent picker of the inspector: a caption over seven round swatches, one per preset, the
// one equal to the action's accent marked by a dark ring. A click hands back the preset itself
// (not the harmonised fill it is painted with).

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace bruneld {

inline constexpr std::array<QRgb, 7> accentPresets = {0xFF00A7A0, 0xFF326DFF, 0xFF19A96B, 0xFFE1A13C,
                                                      0xFFD75A44, 0xFF7A5AF8, 0xFF2D3748};

// The painted swatches; wraps to more rows when narrow.
class AccentSwatchStrip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int swatchSize = 30;
    static constexpr int gap = 8;
    static constexpr int glow = 4; // room around each swatch for its glow

    explicit AccentSwatchStrip(QWidget *parent = nullptr);

    // Index of the preset equal to `selected` in all 32 bits, or -1.
    int selectedIndex() const { return m_selected; }
    void setSelected(QRgb selected);
    std::function<void(QRgb preset)> onPicked;

    QRect swatchRect(int index) const;
    // The ring width the swatch is drawn with now (animates between 1 and 2.5).
    qreal ringWidth(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Left and Right move between swatches, Space or Enter picks the one with the focus ring.
    void keyPressEvent(QKeyEvent *event) override;

private:
    int perRow(int width) const;

    int m_selected = -1;
    int m_previous = -1;
    int m_keyboard = 0; // the swatch the keys act on
    QVariantAnimation m_ring;
};

class AccentPresetRow final : public QWidget
{
    Q_OBJECT

public:
    explicit AccentPresetRow(QWidget *parent = nullptr);

    void setInputs(const QString &caption, QRgb selected, std::function<void(QRgb preset)> onChanged);

private:
    QLabel *m_caption;
    AccentSwatchStrip *m_swatches;
};

} // namespace bruneld
