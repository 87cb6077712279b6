#pragma once

// The Controller tab on a real phone session: the seed host (recording automation) and a phone
// over loopback WebRTC, the tab in an offscreen window, recorded haptics and message bars, and
// pointer helpers whose explicit delays drive the event time stamps.

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/controller_view.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/mobile/mobile_road_fixture.h"
#include "state/settings/ui_settings_state.h"

#include "support/recording_haptics.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace bruneld::test {

struct RecordedToast
{
    std::string text;
    int width = 0;
    std::chrono::milliseconds duration{0};
};

inline ActionDefinition deckAction(std::string id, std::string label, ActionKind kind = ActionKind::keystroke,
                                   Json payload = Json::object())
{
    ActionDefinition action;
    action.id = std::move(id);
    action.label = std::move(label);
    action.kind = kind;
    action.iconCodePoint = 0xe2cb;
    action.payload = std::move(payload);
    return action;
}

// A keystroke whose hotkey names it, so the automation shows which action ran.
inline ActionDefinition keyAction(std::string id, std::string hotkey)
{
    return deckAction(std::move(id), "Key " + hotkey, ActionKind::keystroke, Json{{"value", hotkey}});
}

// A control surface that takes its own drags, as the wheel, stick and trackpad tiles will.
class TestControlSurfaceTile final : public DeckTileView
{
public:
    explicit TestControlSurfaceTile(QWidget *parent) : DeckTileView(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }
    void setPreview(const ActionButtonPreview &preview) override
    {
        setAccessibleName(QString::fromStdString(preview.label));
    }
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++moves;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate
            || event->type() == QEvent::TouchEnd) {
            event->accept();
            return true;
        }
        return DeckTileView::event(event);
    }
};

class DeckTest : public MobileRoadTest
{
protected:
    DeckTest()
        : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), folders.credentials)
        , scope(&settings)
    {
        runTask(settings.init());
        keepScrapingLocal();
        services.haptics = &haptics;
        scope.setPhoneServices(services);
        scope.setTimers(phoneTimers);
        scope.setMobile(phone.get());
    }

    ~DeckTest() override
    {
        window.reset();
        scope.setMobile<MobileState>(nullptr);
    }

    // The seed's scraping tiles fetch on the phone once shown (a swipe may land on their
    // profile): they ask a closed port of this machine, never the web site they name.
    void keepScrapingLocal()
    {
        for (Profile profile : host->profiles()) {
            bool changed = false;
            for (ActionDefinition &action : profile.actions)
                if (action.kind == ActionKind::scraping) {
                    action.payload["url"] = "http://127.0.0.1:9/";
                    changed = true;
                }
            if (changed)
                runTask(host->updateProfile(profile));
        }
    }

    // The host's first profile (the one the phone starts on) gets these actions and grid.
    void useDeck(std::vector<ActionDefinition> actions, int rows = 3, int columns = 5)
    {
        Profile profile = host->profiles().front();
        profile.actions = std::move(actions);
        profile.gridRows = rows;
        profile.gridColumns = columns;
        runTask(host->updateProfile(profile));
    }

    void connectAndShow(QSize size = {390, 844})
    {
        pairAndSync(*phone);
        showDeck(size);
    }

    void showDeck(QSize size)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        view = new ControllerView(scope,
                                  {.showToast =
                                       [this](const QString &text, int width, std::chrono::milliseconds duration) {
                                           toasts.push_back({text.toStdString(), width, duration});
                                       }},
                                  window.get());
        view->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        settle();
    }

    // Queued refreshes and data-channel messages get through.
    void settle() { roundTrip(); }
    // A profile switch travels to the host, which saves it and then answers with a profile sync
    // for the phone: that answer lands before the next switch.
    void settleSwitch()
    {
        roundTrip();
        runTask(host->persistState());
        roundTrip();
    }

    ControllerDeck &deck() const
    {
        return *view->findChild<ControllerDeck *>(QStringLiteral("mobile-controller-deck"));
    }
    ActionCard *card(const std::string &id) const
    {
        return qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck(), id));
    }
    const Profile &activeProfile() const { return *phone->activeProfile(); }

    void advanceDoubleTap()
    {
        phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1));
    }

    static void tap(QWidget *widget, QPoint at = {})
    {
        const QPoint point = at.isNull() ? widget->rect().center() : at;
        QTest::mousePress(widget, Qt::LeftButton, {}, point, 5);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, point, 40);
    }

    // From `from` by `by` in `steps` moves of `stepMs` each, released where it ends.
    static void drag(QWidget *widget, QPoint from, QPoint by, int steps, int stepMs)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from, 5);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(widget, from + by * i / steps, stepMs);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, from + by, 1);
    }

    // Host side: which actions ran, by their labels, in order.
    std::vector<std::string> executedLabels() const
    {
        std::vector<std::string> labels;
        const std::string marker = "Executing action: ";
        for (const std::string &line : log.lines()) {
            const std::size_t at = line.find(marker);
            if (at != std::string::npos)
                labels.push_back(line.substr(at + marker.size(), line.rfind(" (") - at - marker.size()));
        }
        return labels;
    }

    // The host's keystrokes so far, as "sendKeystroke(f1)".
    std::vector<std::string> keystrokes() const
    {
        std::vector<std::string> sent;
        for (const std::string &line : automation.lines())
            if (line.starts_with("sendKeystroke("))
                sent.push_back(line);
        return sent;
    }
    std::vector<std::string> keystrokesAfterSettling()
    {
        roundTrip();
        return keystrokes();
    }

    // Lets the messages in flight reach the host, then reads what it ran.
    std::vector<std::string> executedAfterSettling()
    {
        roundTrip();
        return executedLabels();
    }

    QTemporaryDir settingsFolder;
    UiSettingsState settings;
    AppStateScope scope;
    RecordingHaptics haptics;
    PhoneServices services;
    std::vector<RecordedToast> toasts;
    std::unique_ptr<QWidget> window;
    ControllerView *view = nullptr;
};

} // namespace bruneld::test
