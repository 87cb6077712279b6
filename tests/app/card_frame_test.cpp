#include "app/app_theme.h"
#include "app/card_frame.h"
#include "features/host/presentation/window/host_tab_bar.h"
#include "support/image_difference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>

namespace bruneld {
namespace {

// The widget over nothing, its own pixels only.
QImage drawn(QWidget &widget, const QRegion &region = {})
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), region, QWidget::DrawChildren);
    return image;
}

// A card made at that size and drawn once: nothing kept from another size.
QImage freshCard(QSize size)
{
    CardFrame card;
    card.resize(size);
    return drawn(card);
}

// The kept background follows the card's size, there and back, and a repaint of a few corners
// copies the same pixels as the whole.
TEST(CardFrameTest, ItsKeptBackgroundFollowsItsSize)
{
    CardFrame card;
    card.resize(300, 200);
    drawn(card);
    card.resize(420, 160);
    const QImage whole = drawn(card);
    EXPECT_EQ(test::largestDifference(whole, freshCard(QSize(420, 160))), 0);
    card.resize(300, 200);
    EXPECT_EQ(test::largestDifference(drawn(card), freshCard(QSize(300, 200))), 0);
    card.resize(420, 160);
    const QRegion region = QRegion(0, 0, 30, 30) + QRegion(390, 130, 30, 30);
    const QImage corners = drawn(card, region);
    for (const QRect &rect : region)
        EXPECT_EQ(corners.copy(rect), whole.copy(rect));
}

// The bar and its buttons keep their pictures: after changes of tab and labels they show what
// a bar made with those values shows.
TEST(CardFrameTest, TheTabBarsKeptPicturesFollowTabAndLabels)
{
    const auto shown = [](HostTabBar &bar) {
        bar.resize(900, HostTabBar::barHeight);
        AppTheme::apply(bar);
        return drawn(bar);
    };
    const std::array<QString, HostTabBar::tabCount> english{QStringLiteral("Pairing"), QStringLiteral("Profiles"),
                                                            QStringLiteral("Settings")};
    const std::array<QString, HostTabBar::tabCount> japanese{QStringLiteral("ペアリング"),
                                                             QStringLiteral("プロファイル"), QStringLiteral("設定")};
    const auto made = [&](int current, const std::array<QString, HostTabBar::tabCount> &labels) {
        HostTabBar fresh;
        fresh.setCurrent(current);
        fresh.setLabels(labels);
        return shown(fresh);
    };
    HostTabBar bar;
    bar.setLabels(english);
    const QImage first = shown(bar);
    bar.setCurrent(2);
    const QImage moved = shown(bar);
    EXPECT_NE(first, moved);
    EXPECT_EQ(test::largestDifference(moved, made(2, english)), 0);
    bar.setLabels(japanese);
    EXPECT_EQ(test::largestDifference(shown(bar), made(2, japanese)), 0);
}

} // namespace
} // namespace bruneld
