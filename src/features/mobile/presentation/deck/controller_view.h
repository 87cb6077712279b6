#pragma once

// The Controller tab: derives the deck's grid, spacing and cell shape from the room it has and
// the layout settings, and lays the full-screen toggle over the deck.

#include "app/cached_painting.h"
#include "features/mobile/presentation/deck/controller_tab.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace bruneld {

class ControllerDeck;

class FullscreenToggleButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 40;
    explicit FullscreenToggleButton(QWidget *parent = nullptr);
    void setFullscreen(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_fullscreen = false;
    CachedPainting<std::pair<bool, bool>> m_picture; // full screen, pressed
};

class ControllerView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int margin = 8;

    ControllerView(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr std::chrono::milliseconds unsentToastDuration{1500};

    void refresh();
    void refreshNotice(const QRect &deckRect);

    AppStateScope &m_scope;
    ControllerTabHooks m_hooks;
    ControllerDeck *m_deck = nullptr;
    FullscreenToggleButton *m_fullscreen = nullptr;
    QWidget *m_offlineStrip = nullptr;
    QLabel *m_offlineText = nullptr;
    QPushButton *m_reconnect = nullptr;
    QWidget *m_pairHint = nullptr;
    QLabel *m_pairHintText = nullptr;
    QPushButton *m_openPairTab = nullptr;
    std::int64_t m_toldUnsent = 0;
};

} // namespace bruneld
