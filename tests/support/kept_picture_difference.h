#pragma once

#include "app/kept_picture_effect.h"
#include "support/image_difference.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace bruneld::test {

// How far what a shown window holds (its backing store) lies from the window drawn afresh with
// those kept pictures off, every child under them painting itself. Drawing afresh makes the
// pictures again afterwards.
inline int differenceFromDrawnAfresh(QWidget &window, const std::vector<KeptPictureEffect *> &pictures)
{
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    for (KeptPictureEffect *picture : pictures)
        picture->setEnabled(false);
    const QImage fresh = window.grab().toImage().convertToFormat(shown.format());
    for (KeptPictureEffect *picture : pictures)
        picture->setEnabled(true);
    return largestDifference(shown, fresh);
}

inline int differenceFromDrawnAfresh(QWidget &window, std::initializer_list<KeptPictureEffect *> pictures)
{
    return differenceFromDrawnAfresh(window, std::vector<KeptPictureEffect *>(pictures));
}

namespace kept_picture_detail {

class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget &widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintCount() override { m_widget.removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget &m_widget;
};

} // namespace kept_picture_detail

// Repaints `widget` and waits for its paint: the events queued before it have been handled by
// then, and the window's backing store holds that moment.
inline bool repaintNow(QWidget &widget)
{
    kept_picture_detail::PaintCount paints(widget);
    widget.update();
    return QTest::qWaitFor([&] { return paints.count > 0; }, 5000);
}

// Repaints `behind` (what lies under the kept pictures) a frame at a time until a frame passes
// in which no picture is made again (`made` counts them) and `busy` is false: by then what a
// change asked for, its relayouts included, is on the screen. False when that never comes.
inline bool paintUntilPicturesRest(
    QWidget &behind, const std::function<int()> &made, const std::function<bool()> &busy = [] { return false; })
{
    for (int frame = 0; frame < 50; ++frame) {
        const int before = made();
        if (!repaintNow(behind))
            return false;
        if (made() == before && !busy())
            return true;
    }
    return false;
}

} // namespace bruneld::test
