/*
 * Puts the real home screen in a window while its settings file sits in a temporary folder, its
 * credentials in memory, and its file dialogs and links go to recorders. A test prepares the host
 * state, calls openScreen, then drives the tabs and reads the approval card. The helpers work on
 * window and screen, which are null until openScreen has run. The approval helpers search the open
 * cards again on each call, so they follow a card that closes or is replaced. Delays pass when the
 * test advances the timers, as armApproval does.
 */
#pragma once

// The host home screen over the scripted host state, on the fixture's manual clock, with
// recording file dialogs and URL opener.

#include "app/app_theme.h"
#include "features/host/presentation/host_home_screen.h"
#include "features/host/presentation/window/host_tab_bar.h"
#include "features/host/presentation/window/modal_card.h"
#include "state/app_state_scope.h"
#include "state/host_state_fixture.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"

#include "features/host/presentation/host_window_doubles.h"
#include "features/host/presentation/open_cards.h"
#include "support/home_tabs.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace bruneld::test {

class HostScreenTest : public HostStateTest
{
protected:
    HostScreenTest()
        : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
        scope.setHost(host.get());
        scope.setTimers(timers);
    }

    // The screen in a window of that size, shown.
    HostHomeScreen &openScreen(QSize size = {1100, 820})
    {
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the screen as its Qt parent, so this plain pointer is valid only as long
        // as the window. A second openScreen call deletes the first screen along with its window.
        screen = new HostHomeScreen(scope, {.fileDialogs = &dialogs, .urls = &urls}, window.get());
        layout->addWidget(screen);
        window->resize(size);
        window->show();
        // Animations start once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settleEvents();
        return *screen;
    }

    ModalCard *approvalCard() const
    {
        for (ModalCard *card : openCards(window.get()))
            if (card->objectName() == QStringLiteral("approvalDialog"))
                return card;
        return nullptr;
    }
    int approvalCardCount() const
    {
        int count = 0;
        for (ModalCard *card : openCards(window.get()))
            count += card->objectName() == QStringLiteral("approvalDialog");
        return count;
    }
    QPushButton *approvalButton(const char *name) const
    {
        ModalCard *card = approvalCard();
        return card ? card->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    // Empty when no approval card is open, when the card lacks the label, and when the label
    // itself is empty.
    QString approvalName() const
    {
        ModalCard *card = approvalCard();
        auto *label = card ? card->findChild<QLabel *>(QStringLiteral("approvalDeviceName")) : nullptr;
        return label ? label->text() : QString();
    }
    // "approvalDeviceId", "approvalDeviceAddress", "approvalDeviceCheck", "approvalNotes".
    QLabel *approvalLabel(const char *name) const
    {
        ModalCard *card = approvalCard();
        return card ? card->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    }
    // The card's buttons have waited their second and take a click.
    void armApproval()
    {
        timers.advance(ApprovalTracker::disarmTime);
        settleEvents();
    }

    void clickTab(int index) { openHostTab(screen, index); }

    // The order of these members matters: settings takes its path from the folder in the
    // constructor, and the window, declared after scope, dialogs and urls, is destroyed before
    // them, so the screen does not outlive what it was given.
    QTemporaryDir settingsFolder;
    UiSettingsState settings;
    AppStateScope scope;
    RecordingFileDialogs dialogs;
    RecordingUrlOpener urls;
    std::unique_ptr<QWidget> window;
    HostHomeScreen *screen = nullptr;
};

} // namespace bruneld::test
