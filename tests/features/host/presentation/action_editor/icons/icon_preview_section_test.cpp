/*
 * Runs the icon preview section in a shown window, with a local HTTP server in place of the icon
 * site and a recorder in place of the file dialogs. The fixture acts as the owner: show() hands
 * the section an action and a callback, and the callback stores each change and calls show()
 * again, so the section displays its own latest result. Tests click through the media menu, the
 * tint switch or the search dialog and then read the stored changes. The constructor prepares the
 * settings and the site address, and open() has to come before any of the section's parts is used.
 */
#include "features/host/presentation/action_editor/icons/icon_preview_section.h"
#include "features/host/presentation/action_editor/icons/icon_search_result_cell_parts.h"

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/icons/icon_search_dialog.h"
#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"
#include "features/host/presentation/tiles/picture_cache.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/presentation/window/modal_card.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"

#include <gtest/gtest.h>

#include "features/host/presentation/action_editor/icons/icon_search_parts.h"
#include "features/host/presentation/host_window_doubles.h"
#include "features/host/presentation/open_cards.h"
#include "features/host/presentation/tile_fixtures.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class IconPreviewSectionTest : public ::testing::Test
{
protected:
    IconPreviewSectionTest()
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
        // Searches go to the local server, so a test decides the answer by route and can read the
        // requests that were sent.
        scope.setIconSite(IconSite::fromRoot(server.url(QStringLiteral("/"))));
    }

    // Builds a new window with the section inside it. The window owns the section, so a reference
    // from an earlier call is no longer valid.
    IconPreviewSection &open(ActionDefinition action)
    {
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        auto *layout = new QVBoxLayout(window.get());
        section = new IconPreviewSection(scope, dialogs, window.get());
        layout->addWidget(section);
        layout->addStretch(1);
        // The inputs are set before the window is first shown, so the section never appears
        // without an action.
        show(std::move(action));
        window->resize(640, 640);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *section;
    }
    // The owner: stores the change and shows it again.
    void show(ActionDefinition action)
    {
        shown = std::move(action);
        section->setInputs(shown, [this](ActionDefinition next) {
            // Copied before it is moved on: the list keeps each change while show() takes over the
            // value. This runs inside the section's own callback, so setInputs is entered again,
            // with a new callback, before the old one has returned.
            changes.push_back(next);
            show(std::move(next));
        });
    }

    // The section's parts by object name.
    template <typename T = QWidget>
    T *part(const char *name) const
    {
        // Searches the whole tree below the section, not just direct children. A missing part is
        // reported, but null is still returned, so the caller's next use of it would crash.
        T *found = section->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }
    QToolButton *libraryButton() const { return part<QToolButton>("iconLibraryButton"); }
    QToolButton *mediaSourceButton() const { return part<QToolButton>("mediaSourceButton"); }
    QWidget *previewSquare() const { return part("iconPreviewSquare"); }
    QCheckBox *tintSwitch() const { return part<QCheckBox>("imageTintSwitch"); }
    // The media source menu opened last; a closed one may linger until it is deleted.
    QMenu *mediaSourceMenu() const
    {
        const QList<QMenu *> menus = section->findChildren<QMenu *>(QStringLiteral("mediaSourceMenu"));
        return menus.isEmpty() ? nullptr : menus.last();
    }

    QMenu *openMenu()
    {
        QTest::mouseClick(mediaSourceButton(), Qt::LeftButton);
        QMenu *menu = mediaSourceMenu();
        EXPECT_NE(menu, nullptr);
        if (menu) {
            // The menu has to be on screen before entries can be clicked at their position.
            EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        }
        return menu;
    }
    static QStringList entryTexts(QMenu *menu)
    {
        QStringList texts;
        // A separator becomes "-", so a single list comparison covers the texts, their order and
        // the dividing line.
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    static void pick(QMenu *menu, const QString &text)
    {
        // Entries are found by their visible text, so the text has to match the current language.
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                // Stops at once, because the click may have closed the menu and changed the
                // section.
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    IconSearchDialog *dialog() const
    {
        // Null when no open card holds a search dialog. Tests poll this to see the dialog close.
        for (ModalCard *card : openCards(window.get()))
            if (auto *found = qobject_cast<IconSearchDialog *>(card->content()))
                return found;
        return nullptr;
    }

    // The order matters: the settings need the folder and the scope needs the settings.
    // Destruction runs backwards, so the window and its section go before the dialogs, the server
    // and the scope they work with.
    QTemporaryDir folder;
    UiSettingsState settings;
    AppStateScope scope;
    LocalHttpServer server;
    RecordingFileDialogs dialogs;
    std::unique_ptr<QWidget> window;
    // Owned by the window and null until open().
    IconPreviewSection *section = nullptr;
    ActionDefinition shown;
    // Each change the section has reported, oldest first. Calls of show() made by a test are not
    // recorded.
    std::vector<ActionDefinition> changes;
};

// The payload is left empty, so a change that writes the tint mode can be compared with a payload
// of just that entry.
ActionDefinition withMedia(std::optional<std::string> image, std::optional<std::string> rive)
{
    return ActionDefinition{.id = "a1",
                            .label = "Pad",
                            .iconCodePoint = 0xe30f,
                            .accentValue = 0xFFD75A44,
                            .imagePath = std::move(image),
                            .rivePath = std::move(rive)};
}

TEST_F(IconPreviewSectionTest, FilePicksSetOnePathAndClearTheOther)
{
    const struct
    {
        const char *entry;
        QStringList filters;
        bool givesRive;
    } rows[] = {
        // One filter, so the dialog lists every kind of picture from the start.
        {"Image File", {"Image File (*.png *.jpg *.jpeg *.webp *.bmp *.ico *.svg)"}, false},
        {"GIF Animation", {"*.gif"}, false},
        {"Rive Animation (.riv)", {"*.riv"}, true},
    };
    open(withMedia("/old.png", "/old.riv"));
    for (const auto &row : rows) {
        // Both paths are set again for each row, since the row before has cleared one of them.
        show(withMedia("/old.png", "/old.riv"));
        changes.clear();
        pick(openMenu(), QString::fromLatin1(row.entry));
        // One request in every row: an answered one is off the list, so leftovers do not add up.
        ASSERT_EQ(dialogs.requests.size(), 1u) << row.entry;
        EXPECT_EQ(dialogs.requests.front().kind, QStringLiteral("open"));
        EXPECT_EQ(dialogs.requests.front().filters, row.filters) << row.entry;
        dialogs.answer(std::nullopt); // dismissed: nothing changes
        EXPECT_TRUE(changes.empty()) << row.entry;
        pick(openMenu(), QString::fromLatin1(row.entry));
        // The picked name has no extension, so the menu entry alone decides which path is set.
        dialogs.answer(QStringLiteral("/picked/file"));
        ASSERT_EQ(changes.size(), 1u) << row.entry;
        const ActionDefinition &changed = changes.front();
        EXPECT_EQ(changed.imagePath, row.givesRive ? std::nullopt : std::optional<std::string>("/picked/file"));
        EXPECT_EQ(changed.rivePath, row.givesRive ? std::optional<std::string>("/picked/file") : std::nullopt);
        EXPECT_EQ(changed.label, "Pad");
    }
}

TEST_F(IconPreviewSectionTest, RemoveOnlyWithMediaAndClearsBoth)
{
    // A blank Rive path is no media, so the menu has neither the separator nor Remove.
    open(withMedia(std::nullopt, " "));
    QMenu *menu = openMenu();
    EXPECT_EQ(entryTexts(menu), (QStringList{"Image File", "GIF Animation", "Rive Animation (.riv)"}));
    menu->close();
    show(withMedia(std::nullopt, "/a.riv"));
    // A right click on the preview opens the same menu.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(10, 10), previewSquare()->mapToGlobal(QPoint(10, 10)));
    // The event is sent directly because a simulated right click would not bring up a context menu
    // event by itself.
    QApplication::sendEvent(previewSquare(), &context);
    menu = mediaSourceMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entryTexts(menu), (QStringList{"Image File", "GIF Animation", "Rive Animation (.riv)", "-", "Remove"}));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    pick(menu, QStringLiteral("Remove"));
    // Both paths are cleared in one change, so the owner never sees a state with only one of them
    // gone.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].imagePath, std::nullopt);
    EXPECT_EQ(changes[0].rivePath, std::nullopt);
    // Remove acts at once, without a file dialog.
    EXPECT_TRUE(dialogs.requests.empty());

    // The section already exists when the language changes, so its tooltips and the next menu have
    // to follow without a new window.
    settings.setLanguage(AppLanguage::japanese);
    show(withMedia("/a.png", std::nullopt));
    menu = openMenu();
    EXPECT_EQ(entryTexts(menu),
              (QStringList{"画像ファイル", "GIF アニメーション", "Rive アニメーション (.riv)", "-", "削除"}));
    EXPECT_EQ(mediaSourceButton()->toolTip(), QStringLiteral("メディアソース"));
    EXPECT_EQ(libraryButton()->toolTip(), QStringLiteral("アイコンライブラリ"));
}

TEST_F(IconPreviewSectionTest, TintSwitchWritesTheModeAndIsShownOnlyWithAnImage)
{
    open(withMedia(std::nullopt, std::nullopt));
    EXPECT_FALSE(tintSwitch()->isVisible());
    // A picture from another host is not tinted until the switch is turned on.
    show(withMedia("https://pictures.example/pad.png", std::nullopt));
    // This pointer is used through both clicks below, so the section has to keep the same switch
    // when it is shown again after a change.
    QCheckBox *tint = tintSwitch();
    EXPECT_TRUE(tint->isVisible());
    EXPECT_EQ(tint->text(), QStringLiteral("Tint image with accent"));
    EXPECT_FALSE(tint->isChecked());
    const QPoint box(6, tint->height() / 2); // the indicator
    // The click reports a change, the owner shows it again, and only then is the check mark read.
    // It has to agree with the stored mode.
    QTest::mouseClick(tint, Qt::LeftButton, {}, box);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].payload, (Json{{"imageTintMode", "accent"}}));
    EXPECT_TRUE(tint->isChecked());
    QTest::mouseClick(tint, Qt::LeftButton, {}, box);
    ASSERT_EQ(changes.size(), 2u);
    // Off is written as a mode of its own, not by removing the entry.
    EXPECT_EQ(changes[1].payload, (Json{{"imageTintMode", "original"}}));
    EXPECT_EQ(changes[1].imagePath, std::optional<std::string>("https://pictures.example/pad.png"));
}

TEST_F(IconPreviewSectionTest, PreviewDrawsThePictureInTheHarmonisedAccentAndNamesTheMedia)
{
    // Transparent apart from a black square from 8 to 32 in each direction, so the centre pixel
    // lies well inside the part that takes the tint.
    QImage glyph(40, 40, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is encoded.
    QPainter(&glyph).fillRect(QRect(8, 8, 24, 24), Qt::black);
    server.route("/i/pad.png", {.body = pngBytes(glyph), .contentType = "image/png"});
    const std::string url = server.url(QStringLiteral("/i/pad.png")).toStdString();
    ActionDefinition tinted = withMedia(url, std::nullopt).copyWith({.payload = Json{{"imageTintMode", "accent"}}});
    open(tinted);
    // The plain accent is not what is drawn: it is first harmonised with the tile surface, and the
    // test works out the same colour.
    const QColor expected = harmonizeAccent(accentColor(tinted.accentValue), QColor::fromRgba(editorTileSurface));
    QWidget *square = previewSquare();
    const auto centre = [square] {
        // The centre is taken from the grabbed image's own size, which may be larger than the
        // widget's on a scaled screen.
        const QImage picture = square->grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // The picture comes over HTTP, so the colour is polled for up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre() == expected; }, 5000)) << centre().name().toStdString();
    EXPECT_EQ(square->accessibleDescription(), QStringLiteral("IMG"));
    show(tinted.copyWith({.payload = Json{{"imageTintMode", "original"}}}));
    // No waiting this time: the picture is already loaded, and only the way it is drawn changes.
    EXPECT_EQ(centre(), QColor(Qt::black));

    const struct
    {
        std::optional<std::string> image;
        std::optional<std::string> rive;
        const char *badge;
    } rows[] = {
        {"/x/PAD.GIF", std::nullopt, "GIF"},
        {"/x/pad.png", "/x/a.riv", "Rive"},
        {std::nullopt, "/x/a.riv", "Rive"},
        {std::nullopt, std::nullopt, ""},
    };
    // The badge follows from the paths alone; the test creates none of these files. With no media
    // the description is empty.
    for (const auto &row : rows) {
        show(withMedia(row.image, row.rive));
        EXPECT_EQ(square->accessibleDescription(), QString::fromLatin1(row.badge));
    }
}

TEST(IconPictureFormats, SvgAndWebpFilesDecode)
{
    // Icon sites and icon files come as svg and webp too; both need their image plugins.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
                           "<rect x='4' y='4' width='16' height='16' fill='black'/></svg>";
    EXPECT_FALSE(decodePicture(svg, 512).image.isNull());
    QImage square(8, 8, QImage::Format_ARGB32);
    square.fill(Qt::black);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    // If the image could not be written as WebP there would be nothing to decode, so the test
    // stops here instead of blaming the decoder.
    ASSERT_TRUE(square.save(&buffer, "WEBP"));
    EXPECT_FALSE(decodePicture(webp, 512).image.isNull());
}

// Builds a result page in the form the search reads: each entry is a link to its archive page
// around an image, numbered from 1. The alt text "Icon 1" becomes the title of the first result.
QByteArray searchPage(int count)
{
    QByteArray page = "<ul>";
    for (int n = 1; n <= count; ++n) {
        const QByteArray id = QByteArray::number(n);
        page += "<li><a href='/archives/" + id + "'><img src='/i/" + id + ".png' alt='Icon " + id + "'></a></li>";
    }
    return page + "</ul>";
}

TEST_F(IconPreviewSectionTest, SearchOpensWithControllerAndAChosenIconKeepsTheRivePath)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::black);
    // Also answers searches: the request for "/?s=controller&lang=en" has no route of its own and
    // falls back to "/". The broken search below has one, with its query, and that one is used
    // first.
    server.route("/", {.body = searchPage(4)});
    server.route("/i/1.png", {.body = pngBytes(glyph), .contentType = "image/png"});
    // The second icon fails on purpose, to show that its cell gets the broken mark while the first
    // still loads.
    server.route("/i/2.png", {.status = 404});
    server.route("/?s=broken&lang=en", {.status = 500});
    open(withMedia(std::nullopt, "/keep.riv"));
    QTest::mouseClick(libraryButton(), Qt::LeftButton);
    IconSearchDialog *search = dialog();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(iconSearchFieldOf(search)->text(), QStringLiteral("controller"));
    // Opening the dialog starts a search straight away. Until the answer is handled the progress
    // bar shows, and the search button is disabled.
    EXPECT_TRUE(search->findChild<QProgressBar *>(QStringLiteral("iconSearchProgress"))->isVisible());
    EXPECT_FALSE(search->findChild<QPushButton *>(QStringLiteral("iconSearchButton"))->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconSearchCellsOf(search).size() == 4; }, 5000));
    EXPECT_FALSE(search->findChild<QProgressBar *>(QStringLiteral("iconSearchProgress"))->isVisible());
    ASSERT_FALSE(server.requests().isEmpty());
    // The term and the language are in the query, and the next check fixes how the browser-like
    // User-Agent header begins.
    EXPECT_TRUE(server.requests().first().startsWith("GET /?s=controller&lang=en HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests().first().contains("\r\nUser-Agent: Mozilla/5.0"));

    auto *first = iconSearchCellsOf(search)[0];
    auto *second = iconSearchCellsOf(search)[1];
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Pictures load after the cells appear, each on its own, so both outcomes are awaited
            // together.
            return IconSearchResultCellParts::pictureReady(*first)
                   && IconSearchResultCellParts::showsBrokenMark(*second);
        },
        5000));
    EXPECT_EQ(first->result().title, QStringLiteral("Icon 1"));

    // A failed search keeps the icons and says so in red.
    iconSearchFieldOf(search)->setText(QStringLiteral("broken"));
    QTest::keyClick(iconSearchFieldOf(search), Qt::Key_Return);
    auto *message = search->findChild<QLabel *>(QStringLiteral("iconSearchMessage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->isVisible(); }, 5000));
    EXPECT_EQ(message->text(), QStringLiteral("Could not reach ICOOON MONO right now."));
    EXPECT_EQ(iconSearchCellsOf(search).size(), 4u);
    // Searching alone, whether it succeeds or fails, does not touch the action.
    EXPECT_TRUE(changes.empty());

    // Index 2 is the third icon, "/i/3.png". No route is set for its picture, so an icon can be
    // chosen without one, and cells from the earlier search still work after the failed one.
    QTest::mouseClick(iconSearchCellsOf(search)[2], Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].imagePath, server.url(QStringLiteral("/i/3.png")).toStdString());
    EXPECT_EQ(changes[0].rivePath, std::optional<std::string>("/keep.riv"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
    // The action now has both paths, and the Rive file still names the media.
    EXPECT_EQ(previewSquare()->accessibleDescription(), QStringLiteral("Rive"));
}

TEST_F(IconPreviewSectionTest, UseUrlAndCancel)
{
    server.route("/", {.body = searchPage(1)});
    open(withMedia(std::nullopt, std::nullopt));
    // Set before the dialog is opened, so its texts are Japanese from the start.
    settings.setLanguage(AppLanguage::japanese);
    QTest::mouseClick(libraryButton(), Qt::LeftButton);
    IconSearchDialog *search = dialog();
    ASSERT_NE(search, nullptr);
    // The first search is left to finish, so the message checked below can only come from the
    // typed address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconSearchCellsOf(search).size() == 1; }, 5000));
    auto *useUrl = search->findChild<QPushButton *>(QStringLiteral("iconSearchUseUrl"));
    EXPECT_EQ(useUrl->text(), QStringLiteral("URL を使う"));
    // Text without a scheme is no address: the dialog stays open and explains what it expects.
    iconSearchFieldOf(search)->setText(QStringLiteral("no scheme.png"));
    QTest::mouseClick(useUrl, Qt::LeftButton);
    auto *message = search->findChild<QLabel *>(QStringLiteral("iconSearchMessage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->isVisible(); }, 5000));
    EXPECT_EQ(message->text(), QStringLiteral("画像 URL または ICOOON MONO のページ URL を入力してください。"));

    // Outer spaces are dropped, while the capital extension and the query are kept as typed.
    iconSearchFieldOf(search)->setText(QStringLiteral(" https://pictures.example/pad.PNG?x=1 "));
    QTest::mouseClick(useUrl, Qt::LeftButton);
    // Names under .example are reserved and lead to no host, so the address is taken over without
    // the picture having been loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty(); }, 5000));
    EXPECT_EQ(changes[0].imagePath, std::optional<std::string>("https://pictures.example/pad.PNG?x=1"));

    // Cancel closes without a change.
    QTest::mouseClick(libraryButton(), Qt::LeftButton);
    search = dialog();
    ASSERT_NE(search, nullptr);
    // Becomes null when the dialog object is destroyed, which dialog() cannot show: that only says
    // no open card holds one.
    const QPointer<IconSearchDialog> closing(search);
    QTest::mouseClick(search->findChild<QPushButton *>(QStringLiteral("iconSearchCancel")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
    // Gone with its card, and with it everything that could still hand a change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
    // Still the single change made by the address.
    EXPECT_EQ(changes.size(), 1u);
}

} // namespace
} // namespace bruneld::test
