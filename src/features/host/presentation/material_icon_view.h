#pragma once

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
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string_view m_ligature;
    int m_size;
    QColor m_color;
    bool m_outlined;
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
