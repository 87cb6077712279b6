#pragma once

#include "shared/media/material_icons.h"

#include <QColor>
#include <QWidget>

#include <string_view>

namespace bruneld {

// One Material icon by its ligature, drawn centred at a fixed size.
class MaterialIconView final : public QWidget
{
    Q_OBJECT

public:
    MaterialIconView(std::string_view ligature, int size, QColor color, bool outlined = false,
                     QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // Another icon, in any of the three styles.
    void setIcon(std::string_view ligature, MaterialIconStyle style);
    std::string_view ligature() const { return m_ligature; }
    MaterialIconStyle style() const { return m_style; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string_view m_ligature;
    int m_size;
    QColor m_color;
    MaterialIconStyle m_style;
};

// Draws the icon with that ligature in the filled or outlined font.
void paintNamedIcon(QPainter &painter, const QRectF &box, std::string_view ligature, const QColor &color,
                    bool outlined = false);

} // namespace bruneld

#include <QIcon>

namespace bruneld {

// A button icon drawn from the icon font.
QIcon namedIcon(std::string_view ligature, const QColor &color, int size = 18, bool outlined = false);

} // namespace bruneld
