#pragma once

// A tile icon as a widget of its own, for the cards of the action editor.

#include "features/host/presentation/tiles/tile_icon.h"

#include <QWidget>

#include <memory>

namespace bruneld {

class TileIconView final : public QWidget
{
    Q_OBJECT

public:
    TileIconView(const ActionDefinition &action, const QColor &color, int size, QWidget *parent = nullptr,
                 std::shared_ptr<TileIcon> icon = nullptr);

    // A changed look makes a new icon; the same look keeps the running one (a playing Rive file).
    void setAction(const ActionDefinition &action);
    void setColor(const QColor &color);

    const TileIcon &icon() const { return *m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setIconSize(int size);

    void setIcon(std::shared_ptr<TileIcon> icon);

    std::shared_ptr<TileIcon> m_icon;
    QMetaObject::Connection m_repaint;
    QColor m_color;
};

} // namespace bruneld
