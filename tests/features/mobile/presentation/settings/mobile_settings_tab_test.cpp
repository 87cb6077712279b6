// The phone's Settings tab on the home screen, against the real host on 127.0.0.1 with a
// temporary receive folder: profiles, the app settings, the market-data fields, the paired host,
// the connection rows, uploads with their messages, and the notices of secrets kept for the run.

#include "app/line_editor.h"
#include "features/mobile/presentation/deck/profile_switch.h"
#include "features/mobile/presentation/settings/mobile_settings_tab.h"
#include "features/mobile/presentation/settings/profile_settings_card.h"
#include "features/mobile/presentation/settings/settings_controls.h"
#include "features/mobile/presentation/settings/settings_slider_tile.h"
#include "features/mobile/presentation/settings/settings_slider_tile_parts.h"
#include "features/mobile/presentation/settings/settings_text_field.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "features/mobile/presentation/widgets/phone_message_bar_look.h"

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "support/build_speed.h"
#include "support/event_loop_watch.h"
#include "support/home_tabs.h"
#include "support/named_child.h"
#include "support/recording_media_picker.h"
#include "support/recording_url_opener.h"
#include "support/scripted_clipboard.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Every message bar the window shows, in order, with its error flag.
class MessageLog final : public QObject
{
public:
    // Text and flag are copied when the bar appears, so an entry stays readable after the bar
    // itself has timed out and gone.
    struct Entry
    {
        QString text;
        bool error;
    };

    // Qt sends ChildPolished to the parent of the new child, so the filter sits on the window and
    // sees bars that are its direct children. Entries are not cleared here: after a reopened
    // screen the log goes on from where it was.
    void watch(QWidget *window) { window->installEventFilter(this); }
    std::vector<Entry> entries;

    // A copy of the texts in the order shown. Comparing it whole with an expected list also proves
    // that nothing else was said, which has() cannot do.
    std::vector<QString> texts() const
    {
        std::vector<QString> all;
        for (const Entry &entry : entries)
            all.push_back(entry.text);
        return all;
    }
    bool has(const QString &text) const
    {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry &entry) { return entry.text == text; });
    }
    // For messages whose end varies, such as a percentage or a failure's reason. An expected count
    // of 1 catches a missing message as well as a repeated one.
    int countStartingWith(const QString &start) const
    {
        return int(std::count_if(entries.begin(), entries.end(),
                                 [&](const Entry &entry) { return entry.text.startsWith(start); }));
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A bar is polished as it is first shown, after its text is set.
        if (event->type() == QEvent::ChildPolished)
            if (auto *bar = qobject_cast<PhoneMessageBar *>(static_cast<QChildEvent *>(event)->child()))
                entries.push_back({bar->text(), showsAsError(bar)});
        // False passes the event on, so watching does not change how the window treats its
        // children.
        return false;
    }
};

// A settings row's texts.
QLabel *rowTitleOf(const SettingsRow *row)
{
    // Looking at direct children only keeps a label of the same name deeper inside the row from
    // being taken for the row's own.
    return row->findChild<QLabel *>(QStringLiteral("title"), Qt::FindDirectChildrenOnly);
}
QLabel *rowSubtitleOf(const SettingsRow *row)
{
    return row->findChild<QLabel *>(QStringLiteral("subtitle"), Qt::FindDirectChildrenOnly);
}

// A text field's line, named after the field.
QLineEdit *fieldEditOf(const SettingsTextField *field)
{
    // The lookup depends on the line being named after the field plus "-edit", for example
    // "settingsMarketEndpoint-edit". The result is null when no such line exists.
    return field->findChild<QLineEdit *>(field->objectName() + QStringLiteral("-edit"));
}

// The profiles card as a user reads it: its header, its toggle and the profiles' rows listed.
struct ProfileCardOnScreen
{
    // Not owned. The methods search the card anew at each call, so the struct stays usable while
    // the list makes and drops rows, but not once the tab holding the card is destroyed.
    ProfileSettingsCard *widget = nullptr;

    QPushButton *toggleButton() const
    {
        return widget->findChild<QPushButton *>(QStringLiteral("settingsProfileToggle"));
    }
    SettingsRow *headerRow() const { return widget->findChild<SettingsRow *>(QStringLiteral("settingsProfileHeader")); }
    // The rows made for the list; a row taken away hides at once and goes later.
    std::vector<SettingsRow *> madeRows() const
    {
        // isVisibleTo asks whether a row would show if the card did, so rows count even while the
        // tab itself is hidden. Rows already hidden and waiting for deletion drop out, which makes
        // the count right straight after a collapse.
        std::vector<SettingsRow *> rows;
        for (SettingsRow *row :
             widget->findChildren<SettingsRow *>(QRegularExpression(QStringLiteral("^settingsProfileRow-"))))
            if (row->isVisibleTo(widget))
                rows.push_back(row);
        return rows;
    }
    std::size_t madeRowCount() const { return madeRows().size(); }
    // The row of that profile while made, else null.
    SettingsRow *row(const std::string &profileId) const
    {
        // Searches madeRows() instead of the card's children, so a row that is hidden but not yet
        // deleted is not handed out.
        const QString name = QStringLiteral("settingsProfileRow-") + QString::fromStdString(profileId);
        for (SettingsRow *made : madeRows())
            if (made->objectName() == name)
                return made;
        return nullptr;
    }
};
ProfileCardOnScreen profileCardOf(MobileSettingsTab *tab)
{
    // The function returns a value, so it can't use ASSERT_NE. With no card the test is marked
    // failed but goes on with a null widget.
    auto *card = tab->findChild<ProfileSettingsCard *>(QStringLiteral("settingsProfileCard"));
    EXPECT_NE(card, nullptr) << "no profiles card";
    return {card};
}

class MobileSettingsTabTest : public PhoneScreenTest
{
protected:
    // Members are constructed before this body runs, so the folder exists and the pointers are
    // valid. The services are set here because the screen is opened later, in openSettings().
    MobileSettingsTabTest()
    {
        host->setMediaReceiveDirectoryPath(received.path().toStdString());
        services.mediaPicker = &picker;
        services.clipboard = &clipboard;
        services.urls = &urls;
    }

    // The log is attached after openScreen(), once there is a window to watch, and before the tab
    // opens, so that a message shown on opening would be recorded too.
    MobileSettingsTab &openSettings()
    {
        openScreen();
        messages.watch(window.get());
        openPhoneTab(screen, kSettingsTab);
        settle();
        auto *tab = find<MobileSettingsTab>("mobileSettingsTab");
        EXPECT_NE(tab, nullptr);
        return *tab;
    }
    // A new screen over the same state: what the stored values look like to a fresh tab.
    MobileSettingsTab &reopenSettings()
    {
        // The old window goes first and settle() lets its pending work run before a new one is
        // built. Pointers to widgets found earlier dangle after this and must be looked up again.
        window.reset();
        settle();
        return openSettings();
    }

    // Pairing takes the screen to the controller tab, so Settings is opened again afterwards.
    // Widgets of the tab found before this call stay valid, as the window is the same.
    void connectPhone()
    {
        pairAndSync(*phone);
        settle();
        openPhoneTab(screen, kSettingsTab);
        settle();
    }

    // The bytes run 0, 7, 14 and so on, wrapping at 256, so the content is not uniform. The file
    // closes as the function returns, so its bytes are written out before the caller passes the
    // path on.
    QString writeFile(const QString &name, qsizetype size)
    {
        const QString path = source.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        file.write(bytes);
        return path;
    }
    // A file that is missing or can't be opened reads as empty. That lets a wait poll for the
    // expected size before the host has created the file, but an empty file can't be told from a
    // missing one.
    QByteArray receivedFile(const QString &name) const
    {
        QFile file(QDir(received.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static Profile profile(const char *id, const char *name) { return Profile{.id = id, .name = name}; }

    // Counts whole log lines since the start of the test. The count never restarts, so a later
    // step has to compare it with the number taken before its click.
    int resyncLines() const
    {
        return int(std::count(log.lines().begin(), log.lines().end(), "[Mobile] Requested profile re-sync from host"));
    }

    QString headerSubtitle() const
    {
        return rowSubtitleOf(profileCardOf(find<MobileSettingsTab>("mobileSettingsTab")).headerRow())->text();
    }

    QTemporaryDir received;
    QTemporaryDir source;
    RecordingMediaPicker picker;
    ScriptedClipboard clipboard;
    RecordingUrlOpener urls;
    MessageLog messages;
};

// Profiles are put straight into the phone state, without a host. The test goes from no profiles
// to one and then three, and switches from the unfolded list.
TEST_F(MobileSettingsTabTest, ProfilesSectionCountsExpandsAndSwitchesWithItsToast)
{
    openSettings();
    EXPECT_FALSE(shown("settingsProfilesHeading"));
    EXPECT_FALSE(shown("settingsProfileCard"));

    // One profile is enough for the section to appear. The subtitle puts the number before fixed
    // words, hence "1 profiles".
    phone->restoreProfiles({profile("p1", "Edit")}, "p1");
    settle();
    EXPECT_TRUE(shown("settingsProfilesHeading"));
    EXPECT_EQ(find<QLabel>("settingsProfilesHeading")->text(), "PROFILES");
    EXPECT_EQ(headerSubtitle(), "1 profiles synced");

    phone->restoreProfiles({profile("p1", "Edit"), profile("p2", "Stream"), profile("p3", "Music")}, "p1");
    settle();
    const ProfileCardOnScreen card = profileCardOf(find<MobileSettingsTab>("mobileSettingsTab"));
    EXPECT_EQ(rowTitleOf(card.headerRow())->text(), "Edit");
    EXPECT_EQ(card.toggleButton()->text(), "Expand");
    // A folded list has no visible row at all, not even that of the active profile's neighbours.
    EXPECT_EQ(card.row("p2"), nullptr);

    click("settingsProfileToggle");
    EXPECT_EQ(card.toggleButton()->text(), "Collapse");
    ASSERT_NE(card.row("p2"), nullptr);
    EXPECT_TRUE(card.row("p2")->isVisible());
    EXPECT_EQ(card.row("p1")->findChild<QLabel *>("active")->text(), "Active");

    // The active row does not react.
    card.row("p1")->click();
    settle();
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(phone->activeProfile()->id, "p1");

    card.row("p3")->click();
    settle();
    EXPECT_EQ(phone->activeProfile()->id, "p3");
    // Comparing the whole list shows that the switch gave exactly one message and that the earlier
    // click on the active row gave none.
    ASSERT_EQ(messages.texts(), std::vector<QString>{"Music"});
    EXPECT_EQ(PhoneMessageBar::current(screen)->width(), profileToastWidth);
    EXPECT_EQ(rowTitleOf(card.headerRow())->text(), "Music");
    EXPECT_EQ(card.row("p3")->findChild<QLabel *>("active")->text(), "Active");
    // The toast goes after 1,200 ms.
    phoneTimers.advance(1200ms);
    settle();
    EXPECT_EQ(PhoneMessageBar::current(screen), nullptr);

    click("settingsProfileToggle");
    EXPECT_EQ(card.row("p2"), nullptr);
    // Leaving the tab folds the list again.
    click("settingsProfileToggle");
    // The same card is used before and after the tab change, so the folding checked below comes
    // from leaving the tab and not from a new card.
    openPhoneTab(screen, kControllerTab);
    openPhoneTab(screen, kSettingsTab);
    settle();
    EXPECT_EQ(card.toggleButton()->text(), "Expand") << "folded";
    EXPECT_EQ(card.row("p2"), nullptr);
}

// A thousand profiles (the most a sync carries): the list makes the rows near the view, more as
// it scrolls, and a short list whole.
TEST_F(MobileSettingsTabTest, AListOfManyProfilesMakesItsRowsAsTheyScrollIn)
{
    MobileSettingsTab *tab = &openSettings();
    const ProfileCardOnScreen card = profileCardOf(tab);
    // Ids run from p0 to p(count - 1): a list of 1000 ends with p999, whose row is the last to be
    // made.
    const auto profiles = [](std::size_t count) {
        std::vector<Profile> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(Profile{.id = "p" + std::to_string(i), .name = "Profile " + std::to_string(i)});
        return list;
    };

    // Exactly one batch is the largest list that is sure to be made whole at once. Its last row
    // must be there without scrolling.
    phone->restoreProfiles(profiles(ProfileSettingsCard::rowBatch), "p0");
    settle();
    click("settingsProfileToggle");
    settle();
    EXPECT_EQ(card.madeRowCount(), ProfileSettingsCard::rowBatch);
    EXPECT_NE(card.row("p" + std::to_string(ProfileSettingsCard::rowBatch - 1)), nullptr);
    // Folded again, so that the next click on the toggle unfolds the long list and is the step
    // being timed.
    click("settingsProfileToggle");

    phone->restoreProfiles(profiles(1000), "p0");
    settle();
    // Expanding and collapsing once took some 40 s each; the scrolling below is the test's own
    // flood of scroll requests and is bounded by the rows it makes, not by the clock.
    const EventLoopWatch expanding;
    // The watch is created right before the click, so the longest gap it reports belongs to
    // unfolding and not to restoring a thousand profiles.
    click("settingsProfileToggle");
    settle();
    EXPECT_TRUE(expanding.stayedResponsive()) << expanding.longestGap().count() << " ms";
    // The view shows about a dozen rows; a few batches at most are made.
    EXPECT_GE(card.madeRowCount(), ProfileSettingsCard::rowBatch);
    EXPECT_LE(card.madeRowCount(), 4 * ProfileSettingsCard::rowBatch);
    EXPECT_EQ(card.row("p999"), nullptr);

    // Scrolling to the end again and again reaches the last one; what must not happen is a stall,
    // a long while without one new row.
    QScrollBar *bar = tab->findChild<QScrollArea *>(QStringLiteral("settingsScroll"))->verticalScrollBar();
    // Each pass notes the number of rows and waits for at least one more. The time limit therefore
    // applies to a single step of progress, and a slow build may take as long as it needs overall.
    while (card.row("p999") == nullptr) {
        const std::size_t made = card.madeRowCount();
        ASSERT_TRUE(waitUntil(
            [&] {
                // New rows make the content longer and move the end down, so the maximum is read
                // again at each try. Keeping the first maximum would stop the scrolling short of
                // the last row.
                bar->setValue(bar->maximum());
                return card.madeRowCount() > made;
            },
            forThisBuild(30000)))
            << made << " rows made";
    }
    EXPECT_EQ(card.madeRowCount(), 1000u);
    // The row made last must work like the first ones: a click switches to its own profile.
    card.row("p999")->click();
    settle();
    EXPECT_EQ(phone->activeProfile()->id, "p999");

    const EventLoopWatch collapsing;
    click("settingsProfileToggle");
    // Checked without settle(): rows hide at once on folding and madeRows() skips hidden ones,
    // even if their deletion is still to come.
    EXPECT_EQ(card.madeRowCount(), 0u);
    EXPECT_TRUE(collapsing.stayedResponsive()) << collapsing.longestGap().count() << " ms";
}

// Each control is worked on screen and the stored setting read back. Then the screen is rebuilt
// from those settings, which shows that the controls read what they wrote.
TEST_F(MobileSettingsTabTest, EveryAppControlChangesItsSettingAndShowsTheStoredValueAfterARebuild)
{
    MobileSettingsTab *tab = &openSettings();
    // The number at the end of a segment's name tells the choice: 1 is Japanese and 0 English
    // here, while for keep-alive it is the minutes, as in 15.
    click("settingsLanguage-1");
    EXPECT_EQ(settings.language(), AppLanguage::japanese);
    settle();
    EXPECT_EQ(find<QLabel>("settingsAppHeading")->text(), "アプリ");
    click("settingsLanguage-0");
    EXPECT_EQ(settings.language(), AppLanguage::english);

    click("settingsFullscreen");
    EXPECT_TRUE(settings.mobileControllerFullscreen());
    // Both swipe settings start on, so one click turns them off. Fullscreen above and fill below
    // start off and go the other way.
    click("settingsPageSwipe");
    EXPECT_FALSE(settings.mobileSwipePageSwitchEnabled());
    click("settingsProfileSwipe");
    EXPECT_FALSE(settings.mobileSwipeProfileSwitchEnabled());
    click("settingsIconShape-1");
    EXPECT_EQ(settings.mobileControllerIconShape(), MobileControllerIconShape::square);
    click("settingsAlignment-2");
    EXPECT_EQ(settings.mobileControllerGridAlignment(), MobileControllerGridAlignment::bottom);
    // The slider counts steps, not the scale itself: step 7 is stored as 1.4 and shown as 140%,
    // and step 2 of the height slider as 0.9, shown as 90%.
    find<QSlider>("settingsIconSpacing-slider")->setValue(7);
    EXPECT_DOUBLE_EQ(settings.mobileControllerIconSpacingScale(), 1.4);
    find<QSlider>("settingsIconHeight-slider")->setValue(2);
    EXPECT_NEAR(settings.mobileControllerIconHeightScale(), 0.9, 1e-9);
    click("settingsKeepAlive-15");
    EXPECT_EQ(settings.backgroundKeepAliveMinutes(), 15);
    settle();
    EXPECT_EQ(namedChild<QLabel>(find<SettingsSliderTile>("settingsIconHeight"), QStringLiteral("value"))->text(),
              "90%");

    // Fill on: the height slider stops and says why instead of its value.
    click("settingsFill");
    EXPECT_TRUE(settings.mobileControllerFillAvailableSpace());
    settle();
    auto *height = find<SettingsSliderTile>("settingsIconHeight");
    EXPECT_FALSE(SettingsSliderTileParts::slider(*height)->isEnabled());
    EXPECT_EQ(namedChild<QLabel>(height, QStringLiteral("subtitle"))->text(), "Automatic while fill is enabled");
    EXPECT_EQ(namedChild<QLabel>(height, QStringLiteral("value"))->text(), "");
    // Disabling a slider stops the user but not setValue(), so this still moves it. The stored
    // height must stay at 0.9 regardless, and the rebuilt tab below shows step 2 again, not 9.
    SettingsSliderTileParts::slider(*height)->setValue(9);
    EXPECT_NEAR(settings.mobileControllerIconHeightScale(), 0.9, 1e-9);

    // From here on each control is found anew, because the widgets used above went with the old
    // window.
    tab = &reopenSettings();
    (void)tab;
    EXPECT_FALSE(find<QPushButton>("settingsLanguage-1")->isChecked());
    EXPECT_TRUE(find<QPushButton>("settingsLanguage-0")->isChecked());
    EXPECT_TRUE(find<ToggleSwitch>("settingsFullscreen")->isChecked());
    EXPECT_FALSE(find<ToggleSwitch>("settingsPageSwipe")->isChecked());
    EXPECT_FALSE(find<ToggleSwitch>("settingsProfileSwipe")->isChecked());
    EXPECT_TRUE(find<QPushButton>("settingsIconShape-1")->isChecked());
    EXPECT_FALSE(find<QPushButton>("settingsIconShape-0")->isChecked());
    EXPECT_TRUE(find<QPushButton>("settingsAlignment-2")->isChecked());
    EXPECT_TRUE(find<ToggleSwitch>("settingsFill")->isChecked());
    EXPECT_EQ(find<QSlider>("settingsIconSpacing-slider")->value(), 7);
    EXPECT_EQ(namedChild<QLabel>(find<SettingsSliderTile>("settingsIconSpacing"), QStringLiteral("value"))->text(),
              "140%");
    EXPECT_EQ(find<QSlider>("settingsIconHeight-slider")->value(), 2);
    EXPECT_FALSE(find<QSlider>("settingsIconHeight-slider")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("settingsKeepAlive-15")->isChecked());

    // A stored value without a segment marks none.
    settings.setBackgroundKeepAliveMinutes(7);
    settle();
    for (int minutes : {0, 1, 5, 15, 30})
        EXPECT_FALSE(find<QPushButton>(("settingsKeepAlive-" + std::to_string(minutes)).c_str())->isChecked())
            << minutes;
    click("settingsKeepAlive-30");
    EXPECT_EQ(settings.backgroundKeepAliveMinutes(), 30);
    EXPECT_TRUE(find<QPushButton>("settingsKeepAlive-30")->isChecked());
}

// The field is built once and the language changes while it stands, so the words must be chosen
// when the paste is cut and not when the field is made.
TEST_F(MobileSettingsTabTest, AMarketFieldSaysAPasteWasCutInTheLanguageShown)
{
    openSettings();
    // fieldEditOf() gives a plain QLineEdit, but the pasteCut signal belongs to LineEditor, so the
    // spy needs the cast to succeed.
    auto *edit = qobject_cast<LineEditor *>(fieldEditOf(find<SettingsTextField>("settingsMarketEndpoint")));
    ASSERT_NE(edit, nullptr);
    QSignalSpy cuts(edit, &LineEditor::pasteCut);
    // More than a line edit holds.
    QGuiApplication::clipboard()->setText(QString(edit->maxLength() + 10, QLatin1Char('a')));
    const std::pair<AppLanguage, QString> rows[] = {
        {AppLanguage::japanese, QStringLiteral("文字までです")},
        {AppLanguage::english, QStringLiteral("this field holds at most")},
    };
    for (const auto &[language, words] : rows) {
        settings.setLanguage(language);
        settle();
        edit->setFocus();
        // The round before left the line full, so it is emptied to give both languages the same
        // paste. takeLast() below also removes the signal it reads, so the next round does not
        // read it again.
        edit->clear();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_FALSE(cuts.isEmpty());
        EXPECT_TRUE(cuts.takeLast().at(0).toString().contains(words)) << int(language);
        EXPECT_EQ(edit->text().size(), edit->maxLength());
    }
}

// A field holds its typed text back until it is submitted. The test follows one field through
// typing, an unrelated change, Return and a value set from outside, then takes another through its
// check mark.
TEST_F(MobileSettingsTabTest, MarketFieldsSubmitOnlyOnTheCheckMarkOrReturnAndKeepEditsAcrossRebuilds)
{
    openSettings();
    auto *endpoint = find<SettingsTextField>("settingsMarketEndpoint");
    EXPECT_EQ(fieldEditOf(endpoint)->placeholderText(), "https://query1.finance.yahoo.com/v7/finance/quote");
    auto *header = find<SettingsTextField>("settingsMarketKeyHeader");
    EXPECT_EQ(fieldEditOf(header)->text(), "X-API-KEY");

    fieldEditOf(endpoint)->setFocus();
    QTest::keyClicks(fieldEditOf(endpoint), "https://quotes.test/q");
    settle();
    // Typing and settling alone store nothing, so a half-typed address never becomes the endpoint
    // in use.
    EXPECT_EQ(settings.marketDataEndpoint(), "");
    // A rebuild from another change keeps the text being typed.
    click("settingsMarketAcknowledge");
    EXPECT_TRUE(settings.marketDataAcknowledged());
    settle();
    EXPECT_EQ(fieldEditOf(endpoint)->text(), "https://quotes.test/q");
    // Return also ends the edit. That is why the value set from outside further down may replace
    // the text, while the unrelated change above could not.
    QTest::keyClick(fieldEditOf(endpoint), Qt::Key_Return);
    EXPECT_EQ(settings.marketDataEndpoint(), "https://quotes.test/q");

    fieldEditOf(header)->setFocus();
    fieldEditOf(header)->setText("X-Key");
    EXPECT_EQ(settings.marketDataApiKeyHeader(), "X-API-KEY");
    // The check mark is an action named after the field plus "-submit". Triggering it stores the
    // text and also takes the focus away from the line.
    header->findChild<QAction *>(QStringLiteral("settingsMarketKeyHeader-submit"))->trigger();
    EXPECT_EQ(settings.marketDataApiKeyHeader(), "X-Key");
    EXPECT_FALSE(fieldEditOf(header)->hasFocus());

    // A new value from outside replaces an untouched field.
    settings.setMarketDataEndpoint("https://other.test/q");
    settle();
    EXPECT_EQ(fieldEditOf(endpoint)->text(), "https://other.test/q");

    // The key is hidden; a store that does not answer keeps it for this run only, and says so.
    auto *key = find<SettingsTextField>("settingsMarketApiKey");
    EXPECT_EQ(fieldEditOf(key)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(key->findChild<QLabel *>(QStringLiteral("settingsMarketApiKey-note"))->isVisible());
    // Set before the submit, so that the save itself meets a store that does not answer.
    folders.credentials->unavailable = true;
    fieldEditOf(key)->setText("secret-123");
    key->findChild<QAction *>(QStringLiteral("settingsMarketApiKey-submit"))->trigger();
    // The outcome of saving arrives later, so it is waited for. The key stays readable from the
    // settings either way, and only the stored flag tells that it will not last.
    ASSERT_TRUE(waitUntil([&] { return !settings.isMarketDataApiKeyStored(); }));
    settle();
    EXPECT_EQ(settings.marketDataApiKey(), "secret-123");
    EXPECT_TRUE(key->findChild<QLabel *>(QStringLiteral("settingsMarketApiKey-note"))->isVisible());
    EXPECT_EQ(key->findChild<QLabel *>(QStringLiteral("settingsMarketApiKey-note"))->text(), "Kept for this run only");

    reopenSettings();
    EXPECT_EQ(fieldEditOf(find<SettingsTextField>("settingsMarketEndpoint"))->text(), "https://other.test/q");
    EXPECT_TRUE(find<ToggleSwitch>("settingsMarketAcknowledge")->isChecked());

    // This build names no author address: the row is left out, and the ABOUT section with it.
    EXPECT_FALSE(find<SettingsRow>("settingsAuthorRow")->isVisible());
    EXPECT_FALSE(find<QLabel>("settingsAboutHeading")->isVisible());
    // Nothing has been opened up to here, so the two addresses below come from the two clicks, in
    // that order.
    EXPECT_TRUE(urls.opened.empty());
    click("settingsMarketDocs");
    click("settingsMarketTerms");
    ASSERT_EQ(urls.opened.size(), 2u);
    EXPECT_TRUE(urls.opened[0].isValid());
    EXPECT_NE(urls.opened[0], urls.opened[1]);
}

// The row must keep the reason for the refusal rather than a finished sentence, since the language
// changes afterwards without a new attempt to connect.
TEST_F(MobileSettingsTabTest, TheHostRowTellsACodeOutOfDateInTheLanguageShown)
{
    openSettings();
    // A code the host showed before it was restarted: its expiry is still ahead.
    PairingPayload old = payload();
    old.token = "9b2f4c1e-0d7a-4e55-8a31-6c0b5e2d7f10";
    runTask(phone->connectToHost(old));
    // The end of the connect task is not taken as the answer: the status is waited for, as the
    // host's refusal may come after it.
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    settle();
    auto *hostRow = find<SettingsRow>("settingsHostRow");
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(), "This code is out of date. Scan the code the host shows now.");
    settings.setLanguage(AppLanguage::japanese);
    settle();
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(),
              "このコードは古くなっています。ホストに今表示されているコードを読み取ってください。");
}

// The host row is looked up once and read through connecting, two language changes and
// disconnecting, so it has to be updated in place.
TEST_F(MobileSettingsTabTest, PairedHostConnectionRowsAndTheRunOnlyPairingNotice)
{
    openSettings();
    auto *hostRow = find<SettingsRow>("settingsHostRow");
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(), "Disconnected");
    EXPECT_FALSE(shown("settingsPairingRunOnly"));

    // Not connected: the request still goes out (and is logged), the message says it cannot arrive.
    click("settingsResyncRow");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(resyncLines(), 1);
    EXPECT_EQ(messages.entries[0].text, "Host is not connected");
    EXPECT_TRUE(messages.entries[0].error);

    connectPhone();
    EXPECT_EQ(rowTitleOf(hostRow)->text(), QString::fromStdString(host->hostIdentity().name));
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(), "Connected");
    settings.setLanguage(AppLanguage::japanese);
    settle();
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(), "接続済み");
    settings.setLanguage(AppLanguage::english);
    settle();

    // The click made while disconnected has already been logged, so the count is taken again here
    // and only the difference is checked.
    const int before = resyncLines();
    click("settingsResyncRow");
    EXPECT_EQ(messages.entries.back().text, "Profile re-sync requested");
    EXPECT_FALSE(messages.entries.back().error);
    EXPECT_EQ(resyncLines() - before, 1);
    // Gone after its 2 s.
    phoneTimers.advance(2s);
    settle();
    EXPECT_EQ(PhoneMessageBar::current(screen), nullptr);

    click("settingsDisconnectRow");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    settle();
    EXPECT_EQ(rowSubtitleOf(hostRow)->text(), "Disconnected");
    // The host Reconnect is offered for, not "No host".
    EXPECT_EQ(rowTitleOf(hostRow)->text(), QString::fromStdString(host->hostIdentity().name));
    ASSERT_TRUE(phone->recentHost());
    EXPECT_EQ(phone->recentHost()->name, host->hostIdentity().name);

    // A pairing the secure store did not take is said to last for this run only.
    folders.credentials->unavailable = true;
    runTask(storage->saveDeviceToken("tok-run-only"));
    // The token goes straight into the storage, past the phone state. Restoring an empty profile
    // list gives the tab a change to redraw for, and the notice appears with it.
    phone->restoreProfiles({}, std::nullopt);
    settle();
    EXPECT_TRUE(shown("settingsPairingRunOnly"));
    EXPECT_EQ(find<QLabel>("settingsPairingRunOnly")->text(),
              "Pairing is kept for this run only: no secure store answered.");
}

TEST_F(MobileSettingsTabTest, NotConnectedShowsTheErrorAndPicksNothing)
{
    openSettings();
    // Text is put in so that the clipboard row could not be stopped by an empty clipboard. The
    // message must come from the missing connection.
    clipboard.content = "hello";
    for (const char *row :
         {"settingsSendImageRow", "settingsSendVideoRow", "settingsSendFilesRow", "settingsSendClipboardRow"})
        click(row);
    // The connection is checked before anything else happens: no picker opens and the clipboard is
    // not even read, so a user does not choose a file that can't be sent.
    EXPECT_TRUE(picker.requests.empty());
    EXPECT_EQ(clipboard.reads, 0);
    ASSERT_EQ(messages.entries.size(), 4u);
    for (const MessageLog::Entry &entry : messages.entries) {
        EXPECT_EQ(entry.text, "Host is not connected. Reconnect before sending.");
        EXPECT_TRUE(entry.error);
    }
}

// The second of three picks has a name but no path. It must be reported and passed over without
// ending the batch or changing the numbers of the others.
TEST_F(MobileSettingsTabTest, ABatchGoesOnPastAFileWithoutAPath)
{
    openSettings();
    connectPhone();
    // 1536 bytes are one and a half times 1024, shown as "1.5 KB". The 100 bytes of the third file
    // stay below 1024 and are shown as "100 B".
    const QString first = writeFile(QStringLiteral("a.png"), 1536);
    const QString third = writeFile(QStringLiteral("c.mov"), 100);
    click("settingsSendFilesRow");
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests.front().kind, RecordingMediaPicker::Kind::mediaFiles);
    picker.answerMany({{.name = "a.png", .path = first}, {.name = "b.heic"}, {.name = "c.mov", .path = third}});
    ASSERT_TRUE(waitUntil([&] { return messages.has("3/3 Sent c.mov"); }));

    EXPECT_TRUE(messages.has("1/3 Preparing a.png (1.5 KB)"));
    EXPECT_TRUE(messages.has("1/3 Sent a.png"));
    EXPECT_TRUE(messages.has("3/3 Preparing c.mov (100 B)"));
    const auto texts = messages.texts();
    // The iterators point into a copy of the texts with the same order as the entries, so an
    // offset found here also finds the entry, as the error check below does.
    const auto firstSent = std::find(texts.begin(), texts.end(), QStringLiteral("1/3 Sent a.png"));
    const auto readError = std::find(texts.begin(), texts.end(), QStringLiteral("Could not read b.heic"));
    const auto thirdStart = std::find(texts.begin(), texts.end(), QStringLiteral("3/3 Preparing c.mov (100 B)"));
    ASSERT_NE(readError, texts.end());
    EXPECT_LT(firstSent, readError);
    EXPECT_LT(readError, thirdStart);
    EXPECT_TRUE(messages.entries[std::size_t(readError - texts.begin())].error);
    // The file without a path still takes up a place, as c.mov is 3/3 and not 2/2, but its own
    // message carries no number.
    EXPECT_EQ(messages.countStartingWith("2/3"), 0);

    ASSERT_TRUE(waitUntil([&] { return receivedFile(QStringLiteral("c.mov")).size() == 100; }));
    EXPECT_EQ(receivedFile(QStringLiteral("a.png")).size(), 1536);
    // Sent with the media type their names give.
    std::vector<std::string> types;
    // Sorted because the test does not rely on the order in which transfers are listed. Two
    // results for three picks also show that no transfer was started for b.heic.
    for (const auto &[id, progress] : transfers(*phone))
        types.push_back(progress.fileName + ":" + progress.mediaType);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"a.png:image", "c.mov:video"}));
}

TEST_F(MobileSettingsTabTest, OneUploadAnnouncesEachTenthOnceAndItsQueuedAndSavingSteps)
{
    openSettings();
    connectPhone();
    // 21 chunks: every tenth of the progress is reached by some chunk.
    const QString path = writeFile(QStringLiteral("clip.mp4"), 21 * 49'152 - 1000);
    click("settingsSendVideoRow");
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests.front().kind, RecordingMediaPicker::Kind::video);
    picker.answer(PickedMedia{.name = "clip.mp4", .path = path});
    ASSERT_TRUE(waitUntil([&] { return messages.has("Sent clip.mp4"); }));

    EXPECT_EQ(messages.countStartingWith("Preparing clip.mp4 (1007 KB)"), 1);
    EXPECT_EQ(messages.countStartingWith("Queued: "), 1);
    // From 0% to 100% in steps of ten makes eleven messages. With 21 chunks there are more
    // progress steps than that, so a message per chunk would fail this count.
    EXPECT_EQ(messages.countStartingWith("Sending "), 11);
    EXPECT_TRUE(messages.has("Sending 100%: clip.mp4"));
    EXPECT_EQ(messages.countStartingWith("Saving on host: "), 1);
    EXPECT_EQ(messages.entries.back().text, "Sent clip.mp4");
    EXPECT_EQ(receivedFile(QStringLiteral("clip.mp4")).size(), 21 * 49'152 - 1000);

    // A cancelled pick says nothing.
    const std::size_t shownBefore = messages.entries.size();
    click("settingsSendImageRow");
    picker.answer(std::nullopt);
    settle();
    EXPECT_EQ(messages.entries.size(), shownBefore);
}

TEST_F(MobileSettingsTabTest, ClipboardTextAndItsEmptyCase)
{
    openSettings();
    connectPhone();
    click("settingsSendClipboardRow");
    EXPECT_EQ(messages.entries.back().text, "Clipboard is empty");
    // An empty clipboard is told as a plain notice, unlike a failed send, which is marked as an
    // error.
    EXPECT_FALSE(messages.entries.back().error);

    clipboard.content = QStringLiteral("Grüße");
    click("settingsSendClipboardRow");
    ASSERT_TRUE(waitUntil([&] { return messages.has("Sent clipboard text"); }));
    // The size counts UTF-8 bytes and not characters: the five letters take 7 bytes, since ü and ß
    // need two each.
    EXPECT_TRUE(messages.has("Preparing clipboard text (7 B)"));
    EXPECT_EQ(automation.clipboardText().text, std::optional<std::string>("Grüße"));
}

TEST_F(MobileSettingsTabTest, AFailedUploadAndAnUploadThatOutlivesTheTab)
{
    openSettings();
    connectPhone();
    // The host cannot store anything: a file where its receive folder should be.
    const QString blocked = source.filePath(QStringLiteral("not-a-folder"));
    {
        // The inner block closes the file, leaving an empty one on disk before the host is given
        // its path as a folder.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    host->setMediaReceiveDirectoryPath(blocked.toStdString());
    click("settingsSendImageRow");
    picker.answer(PickedMedia{.name = "shot.png", .path = writeFile(QStringLiteral("shot.png"), 2000)});
    ASSERT_TRUE(waitUntil([&] { return messages.countStartingWith("Send failed: ") == 1; }));
    EXPECT_TRUE(messages.entries.back().error);

    // Left mid-way: the upload goes on in the phone state, the tab says nothing more.
    host->setMediaReceiveDirectoryPath(received.path().toStdString());
    click("settingsSendImageRow");
    picker.answer(PickedMedia{.name = "late.png", .path = writeFile(QStringLiteral("late.png"), 600'000)});
    // Waiting for this message, 600,000 / 1024 rounded to 586 KB, makes sure the upload has begun
    // before the tab is left.
    ASSERT_TRUE(waitUntil([&] { return messages.has("Preparing late.png (586 KB)"); }));
    openPhoneTab(screen, kControllerTab);
    ASSERT_TRUE(waitUntil([&] { return receivedFile(QStringLiteral("late.png")).size() == 600'000; }));
    settle();
    // The log watches the whole window, so a message shown over the controller tab would have been
    // recorded too. Its absence means that none was shown.
    EXPECT_FALSE(messages.has("Sent late.png"));
}

} // namespace
} // namespace bruneld::test
