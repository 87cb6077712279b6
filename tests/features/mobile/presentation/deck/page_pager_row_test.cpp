// The pager row under the phone's deck, over the light backdrop the home screen paints.

#include "app/app_theme.h"
#include "features/mobile/presentation/deck/page_pager_row.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <algorithm>

namespace bruneld::test {
namespace {

// Lays the pager row over a light widget, grabs what was really painted, and cuts out the page
// label's rectangle. The spread between its darkest and lightest grey has to pass 150, so text of
// nearly the backdrop's shade fails.
TEST(PagePagerRowTest, ThePageLabelStandsOutFromTheLightBackdrop)
{
    QWidget backdrop;
    AppTheme::apply(backdrop);
    // The rule names one object, so only the backdrop turns light and the row keeps the theme's
    // own colours.
    backdrop.setStyleSheet(backdrop.styleSheet() + QStringLiteral("\nQWidget#lightBackdrop { background: #EAF7F8; }"));
    backdrop.setObjectName(QStringLiteral("lightBackdrop"));
    backdrop.setAttribute(Qt::WA_StyledBackground);
    backdrop.resize(390, 80);
    auto *row = new PagePagerRow([] {}, [] {}, &backdrop);
    row->setPage(QStringLiteral("Page 1 / 3"), false, true);
    row->setGeometry(0, 10, 390, 56);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    auto *label = row->findChild<QLabel *>(QStringLiteral("mobile-deck-page-label"));
    ASSERT_NE(label, nullptr);
    const QImage picture = backdrop.grab().toImage();
    const QImage area = picture.copy(QRect(label->mapTo(&backdrop, QPoint(0, 0)), label->size()));
    // Each extreme starts at the opposite end, so the first pixel sets both. With #EAF7F8 (grey
    // 242) as lightest, some pixel must be 91 or darker.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            darkest = std::min(darkest, qGray(area.pixel(x, y)));
            lightest = std::max(lightest, qGray(area.pixel(x, y)));
        }
    EXPECT_GT(lightest - darkest, 150) << "the label's text is lost in the backdrop";
}

} // namespace
} // namespace bruneld::test
