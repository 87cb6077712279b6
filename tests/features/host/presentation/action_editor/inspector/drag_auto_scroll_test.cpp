// A reference chip carried through the inspector: near the body's top or bottom edge the body
// scrolls on by itself, so a step's selector out of view can be reached.

#include "features/host/presentation/action_editor/inspector/drag_auto_scroll.h"

#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace bruneld::test {
namespace {

class DragAutoScrollTest : public InspectorTest
{
protected:
    // Enters the body's viewport at `at` and moves there, as the drag would.
    bool dragTo(QPoint at, const QMimeData &data)
    {
        QWidget *viewport = body()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    }
    QScrollBar &bar() const { return *body()->verticalScrollBar(); }
};

TEST_F(DragAutoScrollTest, AReferenceDragNearAnEdgeScrollsTheBodyUntilItLeaves)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0, {460, 520});
    ASSERT_GT(bar().maximum(), 100) << "the body must be taller than its view";
    std::unique_ptr<QMimeData> reference(actionReferenceMimeData(sampleAction("b1", "Paste")));
    QMimeData text;
    text.setText(QStringLiteral("not a chip"));
    QWidget *viewport = body()->viewport();
    const QPoint middle = viewport->rect().center();
    const QPoint nearBottom(middle.x(), viewport->height() - 6);
    const QPoint nearTop(middle.x(), 4);

    // In the middle nothing moves, and the body itself takes no drop.
    EXPECT_FALSE(dragTo(middle, *reference)) << "nothing to drop on the body";
    EXPECT_FALSE(dragScroll()->isScrolling());

    // Resting near the bottom: it scrolls with no further moves, down to the end.
    dragTo(nearBottom, *reference);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar().value() == bar().maximum(); }, 10000)) << bar().value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dragScroll()->isScrolling(); }, 10000)) << "stops at the end";

    // Near the top it goes back up; back in the middle it stops.
    dragTo(nearTop, *reference);
    const int from = bar().value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar().value() < from; }, 10000));
    dragTo(middle, *reference);
    EXPECT_FALSE(dragScroll()->isScrolling());

    // Another kind of drag does not scroll it.
    dragTo(nearTop, text);
    EXPECT_FALSE(dragScroll()->isScrolling());
}

} // namespace
} // namespace bruneld::test
