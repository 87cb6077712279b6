#pragma once

// A widget and its children kept as one picture, drawn by a blit over what lies behind them.
// Set on a group of widgets that lies straight on the moving backdrop: the backdrop takes a
// widget with an effect for see-through and repaints behind the whole group, and each of its
// frames then costs the group a blit instead of a repaint of every child.
//
// When the picture is made again: Qt drops its cached picture of an effect's source whenever
// the widget or any widget under it asks for a repaint (update() and repaint(): a text, a hover,
// a focus, a blinking text cursor, a scrolled list; a move, a resize, a show or hide), and not
// when only a widget behind it repaints. It tells the effect nothing of this (sourceChanged()
// hears only of attaching and detaching), but the kept picture shares its pixels with that
// cache entry: once the entry is gone the picture is the only holder left, and the next draw
// makes it again. A new pixel ratio, or a painter that scales or turns, makes it again too.
// This rests on how QGraphicsEffectSource caches, checked on Qt 6.4.2 and not promised by Qt:
// KeptPictureEffectTest.AChangeInsideTheGroupShowsAtOnce fails on a Qt that caches otherwise.
//
// The children are drawn onto a transparent picture, so text is antialiased in grey levels, as
// on any picture with transparency. A fade inside the group draws into the picture as on the
// window, but an opacity effect at full opacity draws nothing there: it paints its widget
// straight onto the painter it is given, which Qt cannot do while that painter holds a picture.
// Turn such an effect off while it has nothing to fade. GUI thread only.

#include <QGraphicsEffect>
#include <QPixmap>
#include <QTransform>

class QWidget;

namespace bruneld {

class KeptPictureEffect final : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit KeptPictureEffect(QObject *parent = nullptr);
    ~KeptPictureEffect() override;

    // Sets one on the widget, which owns it.
    static KeptPictureEffect *keep(QWidget &widget);

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeptPictureEffectParts;

    // How often the picture was made, for tests.
    int renders() const { return m_renders; }

    void dropPicture();

    QPixmap m_picture;
    QPoint m_offset; // where the picture goes under m_transform, in the device's logical pixels
    QTransform m_transform;
    int m_renders = 0;
};

} // namespace bruneld
