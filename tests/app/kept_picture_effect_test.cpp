#include "app/kept_picture_effect.h"
#include "app/kept_picture_effect_parts.h"

#include "support/kept_picture_difference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace bruneld {
namespace {

// Stands for the moving backdrop: every repaint shows another moment, stripes that move.
class MovingStripes final : public QWidget
{
public:
    using QWidget::QWidget;
    int moment = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.fillRect(rect(), QColor(0xE8, 0xF2, 0xF6));
        painter.setPen(QPen(QColor(0x60, 0x90, 0xA8, 90), 3));
        for (int x = -height() + moment % 24; x < width(); x += 24)
            painter.drawLine(x, 0, x + height(), height());
    }
};

// Counts the paints of every widget under a root.
class ChildPaints final : public QObject
{
public:
    explicit ChildPaints(QWidget &root)
    {
        for (QWidget *child : root.findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    int total() const
    {
        int sum = 0;
        for (const auto &[widget, count] : counts)
            sum += count;
        return sum;
    }
    std::map<QObject *, int> counts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
};

class KeptPictureEffectTest : public ::testing::Test
{
protected:
    KeptPictureEffectTest()
    {
        // A focused field's blinking cursor makes the picture again on its own clock; only the
        // test of the blink has it.
        QApplication::setCursorFlashTime(0);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        behind = new MovingStripes;
        layout->addWidget(behind);
        group = new QWidget(behind);
        group->setGeometry(20, 16, 320, 228);
        effect = KeptPictureEffect::keep(*group);
        label = new QLabel(QStringLiteral("Antialiased text over the stripes"), group);
        label->setGeometry(8, 6, 300, 24);
        field = new QLineEdit(QStringLiteral("a field"), group);
        field->setGeometry(8, 36, 200, 28);
        faded = new QLabel(QStringLiteral("Faded inside the group"), group);
        faded->setGeometry(8, 70, 300, 24);
        fade = new QGraphicsOpacityEffect(faded);
        fade->setOpacity(0.6);
        faded->setGraphicsEffect(fade);
        extra = new QLabel(QStringLiteral("Shown now and then"), group);
        extra->setGeometry(180, 100, 130, 24);
        extra->hide();
        scroll = new QScrollArea(group);
        scroll->setGeometry(8, 100, 160, 120);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        auto *list = new QWidget;
        list->setAutoFillBackground(false);
        auto *rows = new QVBoxLayout(list);
        for (int i = 0; i < 12; ++i)
            rows->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
        scroll->setWidget(list);
        window.resize(360, 260);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return KeptPictureEffectParts::renders(*effect) > 0; }, 5000))
            << "no first picture";
    }

    int differenceFromFresh() { return test::differenceFromDrawnAfresh(window, {effect}); }
    // Paints the window until a frame passes without the picture being made again: by then
    // what a change asked for (a resize's relayout included) has been painted.
    void settle()
    {
        ASSERT_TRUE(test::paintUntilPicturesRest(*behind, [this] { return KeptPictureEffectParts::renders(*effect); }))
            << "the group keeps making its picture again";
    }
    // Another moment behind the whole group, and no change in it.
    void moveBehind()
    {
        ++behind->moment;
        repaint(*behind);
    }
    // An update and the paint it brings, which starts at what lies behind the group.
    void repaint(QWidget &what)
    {
        const int paints = behind->paints;
        what.update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return behind->paints > paints; }, 5000));
    }

    ~KeptPictureEffectTest() override { QApplication::setCursorFlashTime(flashTime); }

    const int flashTime = QApplication::cursorFlashTime();
    QWidget window;
    MovingStripes *behind = nullptr;
    QWidget *group = nullptr;
    KeptPictureEffect *effect = nullptr;
    QLabel *label = nullptr;
    QLineEdit *field = nullptr;
    QLabel *faded = nullptr;
    QGraphicsOpacityEffect *fade = nullptr;
    QLabel *extra = nullptr;
    QScrollArea *scroll = nullptr;
};

// What lies behind the group repaints on its own while the group's picture stays: no child
// paints and the picture is not made again, and the window looks as if the children had painted.
TEST_F(KeptPictureEffectTest, WhatLiesBehindRepaintsWithoutTheChildren)
{
    ASSERT_EQ(KeptPictureEffectParts::renders(*effect), 1);
    ChildPaints paints(*group);
    for (int i = 0; i < 6; ++i)
        moveBehind();
    EXPECT_EQ(paints.total(), 0);
    EXPECT_EQ(KeptPictureEffectParts::renders(*effect), 1);
    EXPECT_LE(differenceFromFresh(), 1);
}

// Every kind of change inside the group makes the picture again at once, and the window shows
// the change; the frames behind it after a change cost nothing again.
TEST_F(KeptPictureEffectTest, AChangeInsideTheGroupShowsAtOnce)
{
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"a text", [&] { label->setText(QStringLiteral("Another text, longer than before")); }},
        {"typing into a field", [&] { QTest::keyClicks(field, QStringLiteral(" typed")); }},
        {"a child shown", [&] { extra->show(); }},
        {"a child hidden", [&] { extra->hide(); }},
        {"a child moved", [&] { label->move(24, 4); }},
        {"a fade inside changed", [&] { fade->setOpacity(0.25); }},
        {"a list scrolled", [&] { scroll->verticalScrollBar()->setValue(60); }},
        {"the group resized", [&] { group->resize(300, 220); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        settle(); // also the whole window at one moment, for the comparison
        const int before = KeptPictureEffectParts::renders(*effect);
        change();
        settle();
        EXPECT_GT(KeptPictureEffectParts::renders(*effect), before);
        EXPECT_LE(differenceFromFresh(), 1);
        settle(); // drawing afresh made the picture again
        const int afterward = KeptPictureEffectParts::renders(*effect);
        moveBehind();
        moveBehind();
        EXPECT_EQ(KeptPictureEffectParts::renders(*effect), afterward);
    }
}

// A focused field's cursor blinks by repaints of its own: each makes the picture again.
TEST_F(KeptPictureEffectTest, ABlinkingCursorKeepsShowing)
{
    QApplication::setCursorFlashTime(flashTime);
    field->clearFocus(); // focused again below, so its cursor starts blinking
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    const int before = KeptPictureEffectParts::renders(*effect);
    EXPECT_TRUE(QTest::qWaitFor([&] { return KeptPictureEffectParts::renders(*effect) >= before + 2; }, 5000));
}

// The picture lives in Qt's pixmap cache: one pushed out of it is made again, and one larger
// than the cache makes room for itself instead of being made on every frame.
TEST_F(KeptPictureEffectTest, APictureLeavingThePixmapCacheIsMadeAgainAndRoomIsMade)
{
    const int limit = QPixmapCache::cacheLimit();
    QPixmapCache::clear();
    moveBehind();
    EXPECT_EQ(KeptPictureEffectParts::renders(*effect), 2);
    EXPECT_LE(differenceFromFresh(), 1);

    QPixmapCache::setCacheLimit(64); // KiB: less than the group's picture
    repaint(*group);
    const int made = KeptPictureEffectParts::renders(*effect);
    for (int i = 0; i < 4; ++i)
        moveBehind();
    EXPECT_EQ(KeptPictureEffectParts::renders(*effect), made);
    EXPECT_GE(QPixmapCache::cacheLimit(), 320 * 228 * 4 / 1024);
    QPixmapCache::setCacheLimit(limit);
}

// Drawn on a device of another pixel ratio (a picture of the window at twice the pixels), the
// picture is made again at that ratio and looks like the children painting themselves there.
TEST_F(KeptPictureEffectTest, FollowsThePixelRatioOfWhatItDrawsOn)
{
    const auto atTwice = [&] {
        QImage image(window.size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        window.render(&image);
        return image;
    };
    const int before = KeptPictureEffectParts::renders(*effect);
    const QImage kept = atTwice();
    EXPECT_EQ(KeptPictureEffectParts::renders(*effect), before + 1);
    effect->setEnabled(false);
    const QImage direct = atTwice();
    effect->setEnabled(true);
    EXPECT_LE(test::largestDifference(kept, direct), 1);
}

} // namespace
} // namespace bruneld
