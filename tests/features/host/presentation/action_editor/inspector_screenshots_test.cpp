// Pictures of the action inspector and the icon search for review, in both languages, under
// build/screenshots/; each is checked for what it must show, never pixel by pixel.

#include "app/app_fonts.h"
#include "features/host/presentation/action_editor/action_inspector_header.h"
#include "features/host/presentation/action_editor/icon_preview_section.h"
#include "features/host/presentation/action_editor/icon_search_dialog.h"
#include "features/host/presentation/action_editor/icon_search_result_cell.h"
#include "features/host/presentation/modal_card.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "features/host/presentation/tile_fixtures.h"
#include "support/glyph_check.h"
#include "support/language_param.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Simple one-colour shapes standing in for icons.
QByteArray iconPicture(int shape)
{
    // The 64 by 64 canvas is cleared to transparent first, because a new QImage holds undefined
    // pixels and the shape has to stand out against an empty background.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // The remainder keeps each number in range and repeats the shapes after three: 0 and 3 give
    // the circle, 1 and 4 the bar, 2 and 5 the triangle.
    switch (shape % 3) {
    case 0:
        painter.drawEllipse(QRectF(8, 8, 48, 48));
        break;
    case 1:
        painter.drawRoundedRect(QRectF(8, 16, 48, 32), 12, 12);
        break;
    default: {
        QPainterPath path;
        path.moveTo(32, 6);
        path.lineTo(58, 56);
        path.lineTo(6, 56);
        path.closeSubpath();
        painter.drawPath(path);
    }
    }
    // Painting ends before the image is encoded, so no painter is still active on it when its
    // pixels are read.
    painter.end();
    return pngBytes(image);
}

// InspectorTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class InspectorScreenshots : public InspectorTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Runs after the fixture's constructor has initialised the settings and before the test opens
    // the window, so the inspector is built with the fonts loaded and the language set.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
    }

    QString path(const QString &name) const
    {
        const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        // Saving an image does not create missing folders, so the folder is made first; mkpath
        // also succeeds when it already exists. The language suffix below keeps the two runs from
        // overwriting each other's pictures.
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + name
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("-ja.png") : QStringLiteral("-en.png"));
    }
    bool japanese() const { return GetParam() == AppLanguage::japanese; }

    // Serves the icon site of the search, so the results do not depend on the network.
    LocalHttpServer server;
};

TEST_P(InspectorScreenshots, EditViewPlaceholderAndIconSearch)
{
    ActionDefinition action = sampleAction("a1", japanese() ? "コピー" : "Copy");
    action.accentValue = 0xFF7A5AF8;
    action.onLongPressActionId = "paste-all";
    // The grab holds only what fits in the window, so the height is well above the default 900 to
    // get more of the scrolled body into the picture.
    open(sampleProfile({action}), 0, {460, 1900});
    QTest::qWait(250); // the accent ring's animation
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("inspector"))));
    auto *title = find<QLabel>(QStringLiteral("inspectorHeaderTitle"));
    EXPECT_EQ(title->text(), japanese() ? QStringLiteral("コピー") : QStringLiteral("Copy"));
    EXPECT_TRUE(title->isVisible());
    // Comparing text passes even when the font has no glyphs for it, so the Japanese run also
    // checks what is drawn.
    if (japanese()) {
        expectRealGlyphs(*title);
        expectRealGlyphs(*find<QLabel>(QStringLiteral("inspectorHeaderSummary")));
    }

    // The profile has one action, at slot 0, so slot 3 has nothing to edit and the placeholder
    // appears. stored() must not be called while this selection stands, since it indexes the
    // actions without a check.
    selected = 3;
    refresh();
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("inspector-placeholder"))));
    EXPECT_TRUE(inspector->showsPlaceholder());

    // The search dialog with results, over a window the size of the host's.
    const char *titles[] = {"Game controller", "Joystick", "Keyboard", "Retro pad", "Mouse", "Arcade stick"};
    const char *titlesJa[] = {"ゲームコントローラー", "ジョイスティック", "キーボード",
                              "レトロパッド",         "マウス",           "アーケードスティック"};
    QByteArray page = "<ul>";
    for (int n = 0; n < 6; ++n) {
        // For n = 0 in English this gives a link to /archives/0 around the image /i/0.png with the
        // alt text "Game controller". Each picture gets its own route beside its entry, so the
        // page names no image the server lacks.
        const QByteArray id = QByteArray::number(n);
        page += "<li><a href='/archives/" + id + "'><img src='/i/" + id + ".png' alt='"
                + (japanese() ? titlesJa[n] : titles[n]) + "'></a></li>";
        server.route("/i/" + id + ".png", {.body = iconPicture(n), .contentType = "image/png"});
    }
    server.route("/", {.body = page + "</ul>"});
    scope.setIconSite(IconSite::fromRoot(server.url(QStringLiteral("/"))));
    // Goes back to the filled slot, since the placeholder stood in place of the fields and the
    // search is opened from the icon preview.
    selected = 0;
    refresh();
    window->resize(760, 760);
    // Set before the search opens, and shorter than the 5000 ms wait below, so the search's own
    // limit runs out before the test gives up.
    inspector->setIconSearchLimits({.timeLimit = 3s});
    inspector->iconPreview()->openIconSearch();
    IconSearchDialog *search = nullptr;
    // Keeps the first open card whose content is an icon search; the cast gives null for other
    // content, and the assertion after the loop stops the test if none was found.
    for (ModalCard *card : ModalCard::openCards(window.get()))
        search = search ? search : qobject_cast<IconSearchDialog *>(card->content());
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The count is checked first because the loop below would pass at once on an empty
            // list. Cells can exist before their pictures have loaded, so both conditions are
            // needed for a complete screenshot.
            if (search->cells().size() != 6)
                return false;
            for (QWidget *cell : search->cells())
                if (!static_cast<IconSearchResultCell *>(cell)->pictureReady())
                    return false;
            return true;
        },
        5000));
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("icon-search"))));
    auto *dialogTitle = search->findChild<QLabel *>(QStringLiteral("iconSearchTitle"));
    EXPECT_EQ(dialogTitle->text(),
              japanese() ? QStringLiteral("ICOOON MONO を検索") : QStringLiteral("Search ICOOON MONO"));
    if (japanese()) {
        expectRealGlyphs(*dialogTitle);
        expectRealGlyphs(*search->findChild<QLabel *>(QStringLiteral("iconSearchNote")));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, InspectorScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
