// Pictures of the action inspector and the icon search for review, in both languages, under
// build/screenshots/; each is checked for what it must show, never pixel by pixel.

#include "app/app_fonts.h"
#include "features/host/presentation/action_editor/icons/icon_preview_section.h"
#include "features/host/presentation/action_editor/icons/icon_search_dialog.h"
#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"
#include "features/host/presentation/action_editor/icons/icon_search_result_cell_parts.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/modal_card.h"
#include "test_paths.h"

#include "features/host/presentation/action_editor/icons/icon_search_parts.h"
#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "features/host/presentation/action_editor/key_capture/key_dialog_parts.h"
#include "features/host/presentation/open_cards.h"
#include "features/host/presentation/tile_fixtures.h"
#include "support/glyph_check.h"
#include "support/language_param.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Simple one-colour shapes standing in for icons.
QByteArray iconPicture(int shape)
{
    // The picture starts transparent, so only the black shape on it is opaque. The icon search
    // test passes 0 to 5, and shape % 3 then gives each of the three shapes twice: 0 and 3 the
    // ellipse, 1 and 4 the rounded box, 2 and 5 the triangle.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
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
    // Painting ends before the encoding, so no painter is still active on the image when pngBytes
    // reads it.
    painter.end();
    return pngBytes(image);
}

// Runs each TEST_P below once per language. GetParam() decides the language of the settings, the
// texts expected and the suffix of the picture files.
class InspectorScreenshots : public InspectorTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Fonts and language are in place before a test body calls open(), so the first layout of the
    // window already uses both.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
    }

    // Creates the directory on demand, which does no harm when it is there already. The suffix
    // keeps the two runs from overwriting each other's pictures: "inspector" becomes
    // inspector-en.png or inspector-ja.png. A directory that could not be made shows up as a
    // failed save in the caller.
    QString path(const QString &name) const
    {
        const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + name
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("-ja.png") : QStringLiteral("-en.png"));
    }
    bool japanese() const { return GetParam() == AppLanguage::japanese; }

    // Lives as long as the fixture, so it can still answer while the search dialog loads its page
    // and pictures.
    LocalHttpServer server;
};

TEST_P(InspectorScreenshots, EditViewPlaceholderAndIconSearch)
{
    ActionDefinition action = sampleAction("a1", japanese() ? "コピー" : "Copy");
    action.accentValue = 0xFF7A5AF8;
    action.onLongPressActionId = "paste-all";
    open(sampleProfile({action}), 0, {460, 1900});
    QCoreApplication::processEvents(); // the layout passes of the shown window
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("inspector"))));
    expectBodyFits();
    auto *title = find<QLabel>(QStringLiteral("inspectorHeaderTitle"));
    EXPECT_EQ(title->text(), japanese() ? QStringLiteral("コピー") : QStringLiteral("Copy"));
    EXPECT_TRUE(title->isVisible());
    // Comparing the text alone would pass even if the font had no Japanese characters and drew
    // substitute boxes, so the glyphs are checked as well.
    if (japanese()) {
        expectRealGlyphs(*title);
        expectRealGlyphs(*find<QLabel>(QStringLiteral("inspectorHeaderSummary")));
    }

    // The profile was opened with one action at index 0, so index 3 has no action behind it and
    // the refresh brings up the placeholder. Index 0 is selected again before the icon button is
    // needed.
    selected = 3;
    refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("inspector-placeholder"))));
    EXPECT_TRUE(showsPlaceholder());

    // The search dialog with results, over a window the size of the host's.
    const char *titles[] = {"Game controller", "Joystick", "Keyboard", "Retro pad", "Mouse", "Arcade stick"};
    // Runs parallel to the English titles: the loop takes entry n of one list or the other, so
    // both need the six entries in the same order.
    const char *titlesJa[] = {"ゲームコントローラー", "ジョイスティック", "キーボード",
                              "レトロパッド",         "マウス",           "アーケードスティック"};
    QByteArray page = "<ul>";
    for (int n = 0; n < 6; ++n) {
        // The number ties the link, the picture and its route together. For n = 2 the entry links
        // to /archives/2, shows /i/2.png and carries the title "Keyboard" in its alt text.
        const QByteArray id = QByteArray::number(n);
        page += "<li><a href='/archives/" + id + "'><img src='/i/" + id + ".png' alt='"
                + (japanese() ? titlesJa[n] : titles[n]) + "'></a></li>";
        server.route("/i/" + id + ".png", {.body = iconPicture(n), .contentType = "image/png"});
    }
    server.route("/", {.body = page + "</ul>"});
    // Points the icon search at the local server, so the results are the six entries above and no
    // outside site is needed. This has to happen before the click that opens the dialog.
    scope.setIconSite(IconSite::fromRoot(server.url(QStringLiteral("/"))));
    selected = 0;
    refresh();
    window->resize(760, 760);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("iconLibraryButton")), Qt::LeftButton);
    IconSearchDialog *search = nullptr;
    // Other cards may be open too. The cast gives null for any other content, and the first search
    // dialog found is kept.
    for (ModalCard *card : openCards(window.get()))
        search = search ? search : qobject_cast<IconSearchDialog *>(card->content());
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The count comes first because the loop below would also pass over an empty list.
            // Cells can exist before their pictures have loaded, so each one must be ready too, or
            // the saved picture could show blanks.
            if (iconSearchCellsOf(search).size() != 6)
                return false;
            for (IconSearchResultCell *cell : iconSearchCellsOf(search))
                if (!IconSearchResultCellParts::pictureReady(*cell))
                    return false;
            return true;
        },
        5000));
    QCoreApplication::processEvents(); // the cells' layout with their pictures
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("icon-search"))));
    auto *dialogTitle = search->findChild<QLabel *>(QStringLiteral("iconSearchTitle"));
    EXPECT_EQ(dialogTitle->text(),
              japanese() ? QStringLiteral("ICOOON MONO を検索") : QStringLiteral("Search ICOOON MONO"));
    if (japanese()) {
        expectRealGlyphs(*dialogTitle);
        expectRealGlyphs(*search->findChild<QLabel *>(QStringLiteral("iconSearchNote")));
    }
}

// The Behavior section of each kind whose form is built from the payload tables, with a
// payload that opens its conditional rows: build/screenshots/inspector/<kind>.png.
class KindScreenshots : public InspectorTest
{
protected:
    // Sets no language, and the captions in the table below are English, so the test counts on the
    // fixture's settings being English by default.
    void SetUp() override { loadAppFonts(); }
};

TEST_F(KindScreenshots, BehaviorSectionPerKind)
{
    const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/inspector");
    ASSERT_TRUE(QDir().mkpath(shots));
    // Where a kind has conditional rows, the payload is chosen to open them: scraping shows "Item
    // Selector (optional)" in the "cards" mode but not in its default "text" mode. "Target
    // Profile" is the caption of the dropdown; a form given no profiles has a text field "Target
    // Profile ID" instead.
    const struct
    {
        ActionKind kind;
        Json payload;
        const char *caption; // a caption or note the section must show
    } rows[] = {
        {ActionKind::keystroke,
         {{"value", "ctrl+shift+p"}, {"sequence", "up,up,down,down,left,right,b,a,comma"}},
         "Key Combination"},
        {ActionKind::shell, {{"command", "notify-send hello"}}, "Shell Command"},
        {ActionKind::appLaunch, {{"path", "C:\\Program Files\\Editor\\editor.exe"}}, "Executable Path"},
        {ActionKind::toggle, {{"isOn", true}}, "Initial State"},
        {ActionKind::volume, {{"value", "down"}, {"repeat", 3}}, "Repeat Count"},
        {ActionKind::volumeKnob, Json::object(), "Step Count Per Turn"},
        {ActionKind::lcdTicker, {{"source", "market"}}, "Ticker Symbols (comma separated)"},
        {ActionKind::timer, {{"duration", 90}, {"label", "Tea"}}, "Duration (Seconds)"},
        {ActionKind::periodic, Json::object(), "Interval (Minutes)"},
        {ActionKind::webAccess, Json::object(), "URL"},
        {ActionKind::scraping, {{"displayMode", "cards"}, {"url", "https://example.com/"}}, "Item Selector (optional)"},
        {ActionKind::profileSwitch, {{"value", "p1"}}, "Target Profile"},
        {ActionKind::taskSwitch, Json::object(),
         "Cycles to the next desktop application. On Windows this sends Alt+Tab."},
        {ActionKind::sensorAction, Json::object(), "Sensor Value"},
        {ActionKind::handSignAction, Json::object(), "Hand Sign Value"},
        {ActionKind::system, {{"operation", "openPath"}, {"path", "/home/u/Documents"}}, "Path"},
        {ActionKind::text, {{"text", "Thanks,\nA."}}, "Text To Type"},
        {ActionKind::media, Json::object(), "Media Action"},
        {ActionKind::audio, {{"mode", "soundboard"}}, "Audio File Path"},
        {ActionKind::mouse, {{"operation", "scrollDown"}, {"amount", 3}}, "Scroll Amount"},
        {ActionKind::hotkeySwitch, {{"onKeys", "ctrl+m"}, {"offKeys", "ctrl+shift+m"}}, "Hotkey When OFF"},
        {ActionKind::folder, Json::object(), "Target Folder Profile"},
        {ActionKind::previousPage, Json::object(), "Moves to the previous profile page on the controller."},
        {ActionKind::nextPage, Json::object(), "Moves to the next profile page on the controller."},
        {ActionKind::pageJump, Json::object(), "Target Page Profile"},
        {ActionKind::pageIndicator, {{"format", "long"}}, "Indicator Style"},
    };
    for (const auto &row : rows) {
        // The kind's name serves three times: as the tile's label, in the failure messages and as
        // the name of the picture file, so it must differ between rows.
        const std::string kind(name(row.kind));
        ActionDefinition action = sampleAction("a1", kind);
        action = action.copyWith({.kind = row.kind, .payload = row.payload});
        open(sampleProfile({action, sampleAction("a2", "Paste")}), 0, {460, 1400});
        QCoreApplication::processEvents();
        // Looked up again for each row, because open() has just set up the inspector for another
        // action and a pointer from the row before may no longer be valid.
        auto *behavior = find<QWidget>(QStringLiteral("inspectorBehavior"));
        ASSERT_NE(behavior, nullptr) << kind;
        // The whole text must match and the label must be visible; a conditional row that exists
        // but stays hidden does not count.
        bool shown = false;
        for (const QLabel *label : behavior->findChildren<QLabel *>())
            shown = shown || (label->isVisible() && label->text() == QString::fromUtf8(row.caption));
        EXPECT_TRUE(shown) << kind << ": " << row.caption;
        const QImage image = behavior->grab().toImage();
        // A section that collapsed to a line or two would still save without error, so a minimum
        // height is required.
        EXPECT_GT(image.height(), 100) << kind;
        EXPECT_TRUE(image.save(shots + QLatin1Char('/') + QString::fromStdString(kind) + QStringLiteral(".png")))
            << kind;
    }
}

TEST_P(InspectorScreenshots, KeyCaptureDialogs)
{
    const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/inspector");
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString suffix = japanese() ? QStringLiteral("-ja.png") : QStringLiteral("-en.png");
    // The dialogs are built here directly and not through the inspector, so the test hands them
    // the strings and applies the theme itself.
    const AppStrings strings(GetParam());

    KeyCaptureDialog combination(strings, QStringLiteral("ctrl+shift+p"));
    AppTheme::apply(combination);
    combination.resize(440, combination.sizeHint().height());
    combination.show();
    // A widget gets the keyboard focus only in an active window, so the window is activated first
    // and the capture area's focus is awaited after that.
    QApplication::setActiveWindow(&combination);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&combination));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(combination)->hasFocus(); }, 2000));
    // The shown text can hold zero-width spaces, which let a line break without a visible gap.
    // text() returns a copy, so removing them for the comparison leaves the label as it is.
    EXPECT_EQ(capturedTextOf(combination)->text().remove(QChar(0x200B)), QStringLiteral("ctrl+shift+p"));
    EXPECT_TRUE(combination.grab().toImage().save(shots + QStringLiteral("/key-capture") + suffix));
    combination.close();

    // A long combination wraps inside the dialog; OK and Cancel stay in it.
    QStringList names{QStringLiteral("ctrl"), QStringLiteral("shift"), QStringLiteral("alt"), QStringLiteral("win")};
    // Four modifiers, twelve function keys and the sixteen keys that follow make 32, which is the
    // full count the "32/32" counter expects. Adding or dropping a name here breaks that check.
    for (int f = 1; f <= 12; ++f)
        names << QStringLiteral("f%1").arg(f);
    names << QStringLiteral("pageup") << QStringLiteral("pagedown") << QStringLiteral("backspace")
          << QStringLiteral("insert") << QStringLiteral("delete") << QStringLiteral("escape") << QStringLiteral("home")
          << QStringLiteral("end") << QStringLiteral("up") << QStringLiteral("down") << QStringLiteral("left")
          << QStringLiteral("right") << QStringLiteral("space") << QStringLiteral("enter") << QStringLiteral("tab")
          << QStringLiteral("a");
    KeyCaptureDialog longCombination(strings, names.join(QLatin1Char('+')));
    AppTheme::apply(longCombination);
    longCombination.show();
    QApplication::setActiveWindow(&longCombination);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&longCombination));
    EXPECT_EQ(counterOf(longCombination)->text(), QStringLiteral("32/32"));
    // This dialog is shown without a resize, so its width is its own choice; 32 names on one line
    // could push it past the screen.
    EXPECT_LE(longCombination.width(), longCombination.screen()->availableGeometry().width());
    // A button's position is relative to its parent, so it is mapped into the dialog's coordinates
    // before the two rectangles are compared.
    EXPECT_TRUE(longCombination.rect().contains(QRect(
        okButtonOf(longCombination)->mapTo(&longCombination, QPoint(0, 0)), okButtonOf(longCombination)->size())));
    EXPECT_TRUE(longCombination.grab().toImage().save(shots + QStringLiteral("/key-capture-long") + suffix));
    longCombination.close();

    SequentialKeyCaptureDialog sequence(strings, QStringLiteral("up,up,down,down,left,right,left,right,b,a"));
    AppTheme::apply(sequence);
    sequence.resize(440, sequence.sizeHint().height());
    sequence.show();
    QApplication::setActiveWindow(&sequence);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sequence));
    // Recording must be on before the key is sent. Return then joins the sequence as a key and
    // does not confirm the dialog: ten keys were given, so eleven chips follow.
    QTest::mouseClick(recordButtonOf(sequence), Qt::LeftButton);
    QTest::keyClick(captureAreaOf(sequence), Qt::Key_Return);
    QCoreApplication::processEvents(); // the chips' new line laid out
    ASSERT_EQ(chipsOf(sequence).size(), 11);
    // A new line of chips makes room for itself.
    EXPECT_TRUE(captureAreaOf(sequence)->rect().contains(
        chipsOf(sequence).last()->geometry().translated(chipsOf(sequence).last()->parentWidget()->pos())));
    // The label still offers to stop, so Return was recorded without ending the recording.
    EXPECT_EQ(recordButtonOf(sequence)->text(), japanese() ? QStringLiteral("停止") : QStringLiteral("Stop"));
    if (japanese())
        expectRealGlyphs(recordButtonOf(sequence)->text(), recordButtonOf(sequence)->font());
    EXPECT_TRUE(sequence.grab().toImage().save(shots + QStringLiteral("/key-sequence") + suffix));
}

TEST_P(InspectorScreenshots, ImageFileDialogListsEveryKindOfPictureAtOnce)
{
    QTemporaryDir pictures;
    // The files stay empty because the dialog filters by name. Four have picture endings, and
    // notes.txt is the one that must not be listed.
    for (const char *name : {"a.png", "b.jpg", "c.svg", "d.webp", "notes.txt"}) {
        QFile file(pictures.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    auto *section = find<IconPreviewSection>(QStringLiteral("iconPreviewSection"));
    if (!section)
        section = inspector->findChild<IconPreviewSection *>();
    ASSERT_NE(section, nullptr);
    QTest::mouseClick(section->findChild<QToolButton *>(QStringLiteral("mediaSourceButton")), Qt::LeftButton);
    QMenu *menu = section->findChild<QMenu *>(QStringLiteral("mediaSourceMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    const QString entry = japanese() ? QStringLiteral("画像ファイル") : QStringLiteral("Image File");
    // The entry is found by its translated text. If none matches, nothing is triggered and the
    // request count below fails.
    for (QAction *action : menu->actions())
        if (action->text() == entry)
            action->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const auto request = dialogs.requests.front();
    // One filter has to cover all the picture types; with several, the user would have to switch
    // between them to see every file.
    ASSERT_EQ(request.filters.size(), 1);

    // The same request on the real dialog.
    HostFileDialogs::system().openFile(window.get(), request.title, request.filters, [](std::optional<QString>) {});
    QFileDialog *dialog = window->findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(pictures.path());
    EXPECT_EQ(dialog->selectedNameFilter(), request.filters.front());
    // This is the object name of the list inside Qt's own file dialog, so the lookup also requires
    // the widget dialog and not the platform's native one.
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // The dialog reads the directory in the background, so the count is awaited. Five files less
    // the text file leave four rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 4; }, 10000))
        << "every picture, no text file: " << list->model()->rowCount(list->rootIndex());
    dialog->resize(760, 480);
    EXPECT_TRUE(dialog->grab().toImage().save(path(QStringLiteral("image-file-dialog"))));
    dialog->reject();
}

// Values added here run through every TEST_P of this fixture. KindScreenshots is a plain TEST_F
// fixture and runs once.
INSTANTIATE_TEST_SUITE_P(Languages, InspectorScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
