// The editors under real X input (XTest on Xvfb with openbox): the wheel over value controls, presses
// inside the Profiles tab's side pane, and keys released in another order than pressed.

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"
#include "features/host/presentation/action_editor/inspector/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/inspector/inspector_multiline_field.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/mobile/presentation/settings/mobile_settings_tab.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "x_test_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Counts the events of one type the application delivers, to wait until real input has arrived.
class EventCount final : public QObject
{
public:
    explicit EventCount(QEvent::Type type) : m_type(type) { qApp->installEventFilter(this); }
    ~EventCount() override { qApp->removeEventFilter(this); }
    int seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Once per event, at the window that the X server delivered it to.
        if (event->type() == m_type && object->isWindowType())
            ++m_seen;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_seen = 0;
};

QPoint globalAt(const QWidget *widget, QPoint local)
{
    return widget->mapToGlobal(local);
}

QPoint globalCenter(const QWidget *widget)
{
    return globalAt(widget, widget->rect().center());
}

// Waits until the input has reached the program and the turns of the loop it queued have run.
bool arrived(const EventCount &count, int before)
{
    const bool ok = QTest::qWaitFor([&] { return count.seen() > before; }, 10000);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return ok;
}

class EditorInputTest : public ProfilesTabTest
{
protected:
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    void realClick(const QWidget *widget, std::optional<QPoint> local = std::nullopt)
    {
        EventCount releases(QEvent::MouseButtonRelease);
        const QPoint at = local ? globalAt(widget, *local) : globalCenter(widget);
        input.click(at.x(), at.y());
        ASSERT_TRUE(arrived(releases, 0)) << "the click never arrived";
    }
    void realWheel(const QWidget *widget, int notches)
    {
        EventCount wheels(QEvent::Wheel);
        const QPoint at = globalCenter(widget);
        // A step aside first: a move to where the pointer already is moves nothing.
        input.moveTo(at.x() - 2, at.y());
        input.moveTo(at.x(), at.y());
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->underMouse(); }, 10000)) << "the pointer is not over it";
        input.wheel(notches);
        ASSERT_TRUE(arrived(wheels, 0)) << "the wheel never arrived";
    }
    ProfilesTab &openRealTab()
    {
        openTab({1200, 760});
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *tab;
    }
    void selectByClick(int slot)
    {
        realClick(tile(slot));
        timers.advance(300ms);
        settle(20);
        ASSERT_EQ(tab->selectedSlot(), slot);
    }
    InspectorDropdownField *dropdown(const QString &label) const
    {
        for (auto *field : tab->inspector()->findChildren<InspectorDropdownField *>())
            if (field->label() == label && field->isVisible())
                return field;
        ADD_FAILURE() << "no dropdown " << label.toStdString();
        return nullptr;
    }

    testing::XTestInput input;
};

TEST_F(EditorInputTest, TheWheelOverAnInspectorDropdownScrollsThePaneUntilTheDropdownIsPressed)
{
    ActionDefinition heavy = action("a", "Copy");
    heavy.hapticPattern = HapticPattern::heavy;
    useProfiles({profile("p1", 3, 5, {{0, heavy}}, 15)});
    openRealTab();
    selectByClick(0);
    ASSERT_EQ(tab->paneKey(), QStringLiteral("settings"));
    InspectorDropdownField *haptic = dropdown(QStringLiteral("Haptic Pattern"));
    ASSERT_NE(haptic, nullptr);
    QComboBox *combo = haptic->comboBox();
    auto *body = tab->inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"));
    ASSERT_NE(body, nullptr);
    QScrollBar *bar = body->verticalScrollBar();
    // In view with room to scroll on both sides.
    body->ensureWidgetVisible(combo, 0, body->viewport()->height() / 2 - combo->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > bar->minimum() && bar->value() < bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();

    const int before = bar->value();
    realWheel(combo, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > before; }, 5000)) << "the pane did not scroll";
    EXPECT_EQ(combo->currentText(), QStringLiteral("heavy"));
    EXPECT_EQ(stored("p1").actions[0].hapticPattern, HapticPattern::heavy);
    EXPECT_FALSE(combo->hasFocus()) << "the wheel gave it the focus";

    // Pressed (its list opens; Escape closes it), it has the focus and takes the wheel.
    body->ensureWidgetVisible(combo, 0, body->viewport()->height() / 2 - combo->height());
    realClick(combo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
    input.key("Escape", true);
    input.key("Escape", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible() && combo->hasFocus(); }, 5000));
    const int scrolled = bar->value();
    realWheel(combo, -1); // up: heavy is the last pattern
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("p1").actions[0].hapticPattern != HapticPattern::heavy; }, 5000))
        << "a focused dropdown takes the wheel";
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(EditorInputTest, PressesInsideTheSidePaneKeepTheSelectedSlot)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}}, 15)});
    openRealTab();
    selectByClick(0);
    ActionInspector *inspector = tab->inspector();
    const struct
    {
        const char *what;
        QWidget *widget;
        std::optional<QPoint> at;
    } presses[] = {
        {"caption", inspector->findChild<QLabel *>(QStringLiteral("inspectorHeaderCaption")), std::nullopt},
        {"summary note", inspector->findChild<QLabel *>(QStringLiteral("inspectorHeaderSummary")), std::nullopt},
        {"blank space of the body", inspector->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody")),
         QPoint(6, 6)},
    };
    for (const auto &press : presses) {
        ASSERT_NE(press.widget, nullptr) << press.what;
        realClick(press.widget, press.at);
        EXPECT_EQ(tab->selectedSlot(), 0) << press.what;
        EXPECT_EQ(tab->paneKey(), QStringLiteral("settings")) << press.what;
    }

    // An empty slot shows the library: searching it keeps the slot to place into.
    selectByClick(5);
    ASSERT_EQ(tab->paneKey(), QStringLiteral("inspect"));
    auto *search = tab->inspectPane()->findChild<QLineEdit *>(QStringLiteral("librarySearch"));
    ASSERT_NE(search, nullptr);
    realClick(search);
    realClick(search->parentWidget(), QPoint(3, 3)); // the search row's own margin
    EXPECT_EQ(tab->selectedSlot(), 5);

    // The profile bar is outside the row: a press there still clears the selection.
    realClick(tab->topBar(), QPoint(2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab->selectedSlot(); }, 5000));
}

// Another program holding the clipboard, which quits (and takes the text with it) when told.
class ClipboardOwner
{
public:
    explicit ClipboardOwner(const QString &text)
    {
        m_process.start(QStringLiteral(BRUNELD_CLIPBOARD_OWNER), {text});
        m_owned = m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000)
                  && m_process.readLine().trimmed() == "Owned";
    }
    ~ClipboardOwner() { quit(); }
    bool owned() const { return m_owned; }
    void quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

private:
    QProcess m_process;
    bool m_owned = false;
};

TEST_F(EditorInputTest, PastingIntoAMultiLineFieldFromAClipboardWhoseOwnerHasQuit)
{
    useProfiles({profile("p1", 3, 5, {{0, action("t", "Greeting", ActionKind::text, {{"text", "hi"}})}}, 15)});
    openRealTab();
    selectByClick(0);
    auto *field = tab->inspector()->findChild<InspectorMultilineField *>(QStringLiteral("payload_text"));
    ASSERT_NE(field, nullptr);
    tab->inspector()->body()->ensureWidgetVisible(field);
    settle(5);
    realClick(field->editor()->viewport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->editor()->hasFocus(); }, 5000));
    {
        ClipboardOwner owner(QStringLiteral("pasted words"));
        ASSERT_TRUE(owner.owned());
        owner.quit();
    }
    EventCount keys(QEvent::KeyRelease);
    input.key("Control_L", true);
    input.key("v", true);
    input.key("v", false);
    input.key("Control_L", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.seen() >= 2; }, 10000));
    settle(20);
    EXPECT_EQ(stored("p1").actions[0].payload.value("text", std::string()), "hi");
}

// The key capture dialog on its own window, typed into with the real keyboard.
class KeyCaptureInputTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    KeyCaptureDialog &open()
    {
        dialog = std::make_unique<KeyCaptureDialog>(AppStrings(AppLanguage::english), QString());
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->captureArea()->hasFocus(); }, 10000));
        return *dialog;
    }
    QString shown() const { return dialog->capturedLabel()->text().remove(QChar(0x200B)); }
    // Presses or releases a key and waits until the dialog has it.
    void key(const std::string &keysym, bool down)
    {
        EventCount keys(down ? QEvent::KeyPress : QEvent::KeyRelease);
        input.key(keysym, down);
        ASSERT_TRUE(arrived(keys, 0)) << keysym;
    }

    testing::XTestInput input;
    std::unique_ptr<KeyCaptureDialog> dialog;
};

TEST_F(KeyCaptureInputTest, AShiftedKeyReleasedAfterShiftLeavesNothingHeld)
{
    // shift+1 is "!" and shift+= is "plus"; with shift let go first, the key comes up unshifted.
    for (const auto &[keysym, shifted] :
         std::vector<std::pair<std::string, QString>>{{"1", QStringLiteral("!")}, {"equal", QStringLiteral("plus")}}) {
        open();
        key("Shift_L", true);
        key(keysym, true);
        EXPECT_EQ(shown(), QStringLiteral("shift+") + shifted);
        key("Shift_L", false);
        key(keysym, false);
        key("q", true);
        key("q", false);
        EXPECT_EQ(shown(), QStringLiteral("q")) << "a key stayed held after " << keysym;
        dialog->clearButton()->click();
        key("q", true);
        key("q", false);
        EXPECT_EQ(shown(), QStringLiteral("q")) << "after Clear, " << keysym;
        dialog.reset();
    }
}

// The phone's Settings list: the wheel scrolls it over a slider until the slider is pressed, and
// the value it stores is the step it shows.
TEST(PhoneSettingsWheelTest, TheWheelScrollsTheListOverASliderUntilItIsPressed)
{
    testing::XTestInput input;
    ASSERT_TRUE(input.ok());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("phone.ini"));
    UiSettingsState settings(file);
    runTask(settings.init());
    AppStateScope scope(&settings);
    QWidget window;
    AppTheme::apply(window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new MobileSettingsTab(scope, {}, &window);
    layout->addWidget(tab);
    window.resize(390, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    auto *scroll = tab->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    auto *slider = tab->findChild<QSlider *>(QStringLiteral("settingsIconSpacing-slider"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(slider, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    scroll->ensureWidgetVisible(slider, 0, scroll->viewport()->height() / 2 - slider->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > bar->minimum() && bar->value() < bar->maximum(); }));
    const double start = settings.mobileControllerIconSpacingScale();
    const int position = slider->value();

    const auto wheelOver = [&](int notches) {
        EventCount wheels(QEvent::Wheel);
        input.moveTo(globalCenter(slider).x() - 2, globalCenter(slider).y());
        input.moveTo(globalCenter(slider).x(), globalCenter(slider).y());
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->underMouse(); }, 10000));
        input.wheel(notches);
        ASSERT_TRUE(arrived(wheels, 0));
    };
    const int before = bar->value();
    wheelOver(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > before; }, 5000)) << "the list did not scroll";
    EXPECT_EQ(slider->value(), position);
    EXPECT_EQ(settings.mobileControllerIconSpacingScale(), start);

    // Pressed on its handle, it takes the wheel; the file keeps the step as shown.
    scroll->ensureWidgetVisible(slider, 0, scroll->viewport()->height() / 2 - slider->height());
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    {
        EventCount releases(QEvent::MouseButtonRelease);
        input.click(globalAt(slider, handle.center()).x(), globalAt(slider, handle.center()).y());
        ASSERT_TRUE(arrived(releases, 0));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->hasFocus(); }, 5000));
    wheelOver(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.mobileControllerIconSpacingScale() != start; }, 5000));
    const double stored = settings.mobileControllerIconSpacingScale();
    EXPECT_EQ(QString::number(stored, 'g', 15).toDouble(), stored) << stored;
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("mobile_controller_icon_spacing_scale=" + QByteArray::number(stored)))
        << text.toStdString();
    EXPECT_FALSE(text.contains("99999")) << text.toStdString();
}

} // namespace
} // namespace bruneld::test

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
