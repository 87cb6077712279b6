#pragma once

// The full-window deck in place of the tabs while "desktop_fullscreen" is on: the host's active
// profile (never the Profiles tab's selection) page by page as large tiles, a click running the
// action on this machine. The page chosen here lives as long as the deck is shown. Without an
// active profile only a way out is offered.

#include "domain/action_definition.h"
#include "features/host/view_models/desktop_deck_view_model.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace bruneld {

class AppStateScope;
class DesktopFullscreenGrid;

class DesktopFullscreenView final : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopFullscreenView(AppStateScope &scope, QWidget *parent = nullptr);
    ~DesktopFullscreenView() override;

    void refresh();
    void refreshTexts();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct DesktopFullscreenViewParts;

    const DesktopDeckView &view() const;
    // Runs the action of the active profile and reports it in a message bar; an empty one does
    // nothing.
    void executeAction(const ActionDefinition &action);

    int pageIndex() const { return m_pageIndex; }

    void setPageIndex(int index);
    void syncPageBar();
    void placeEscButton();
    void leave();
    void reportRun(const ActionDefinition &action, const std::string &result,
                   const std::optional<std::string> &failure);

    AppStateScope &m_scope;
    int m_pageIndex = 0;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_noProfile = nullptr;
    QLabel *m_noProfileText = nullptr;
    QPushButton *m_exitFullscreen = nullptr;
    QWidget *m_deck = nullptr;
    QLabel *m_name = nullptr;
    DesktopFullscreenGrid *m_grid = nullptr;
    QWidget *m_pageBar = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QList<QPushButton *> m_chips; // the chips of m_firstChipPage on
    int m_firstChipPage = 0;
    QWidget *m_chipRow = nullptr;
    QPushButton *m_esc = nullptr;
};

} // namespace bruneld
