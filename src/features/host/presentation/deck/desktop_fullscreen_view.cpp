/*
 * Shows the host's active profile as a full-window page of tiles, or a lone exit button when there
 * is none. Each refresh hands the profile and the wished page to the grid, whose view() then
 * decides which body is shown and what the page bar says. Chevrons, chips and swipes go through
 * setPageIndex, which stores the page and refreshes again. A tapped tile starts a detached
 * coroutine that reports back only while the deck still exists and is visible. Leaving only flips
 * a setting; the owning screen removes the widget.
 */
#include "features/host/presentation/deck/desktop_fullscreen_view.h"

#include "features/host/view_models/page_chip_window.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/view_models/slot_grid.h"
#include "shared/runtime/detached_task.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace bruneld {

namespace {

const QColor deckBackground(0x0D, 0x11, 0x17);
// Only the starting value: placeEscButton raises it once the Esc button's height is known.
constexpr int kDeckBottomMargin = 32;

// The button takes no keyboard focus, so a click leaves it with the view, which handles Escape.
// The 18 px radius is half of the 36 px side, which makes the hover fill a circle.
QPushButton *chevron(const char *ligature, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(22, 22));
    button->setIcon(namedIcon(ligature, Qt::white, 22));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 18px; }"
                                         "QPushButton:hover { background: rgba(255,255,255,20); }"
                                         "QPushButton:disabled { background: transparent; }"));
    return button;
}

// Both styles have a 1 px border and the same padding, so a chip keeps its size when its selection
// changes. The 14 px radius is half of the fixed 28 px chip height, which rounds the ends fully.
QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: #19A96B; border: 1px solid #19A96B; border-radius: "
                                     "14px; color: white; font-weight: 700; padding: 0 12px; }")
                    : QStringLiteral("QPushButton { background: #161A1D; border: 1px solid rgba(255,255,255,36); "
                                     "border-radius: 14px; color: white; font-weight: 700; padding: 0 12px; }");
}

// Runs on after the click has returned, so it owns what it needs later: the action and the profile
// id are copies, and the QPointer turns null if the deck is deleted meanwhile. The report is a
// plain function pointer, filled by a lambda without captures that executeAction makes, where the
// private reportRun is accessible.
QCoro::Task<void> runAndReport(QPointer<DesktopFullscreenView> deck, HostActionControl *host, ActionDefinition action,
                               std::string profileId,
                               void (*report)(DesktopFullscreenView &, const ActionDefinition &, const std::string &,
                                              const std::optional<std::string> &))
{
    std::string result;
    std::optional<std::string> failure;
    try {
        // A missing host takes the same path as a failed run, so the click still ends in a
        // message.
        if (!host)
            throw std::runtime_error("no host state");
        result = co_await host->executeActionById(action.id, profileId);
    } catch (const std::exception &error) {
        failure = error.what();
    } catch (...) {
        // Nobody awaits this task, so exceptions of other types have to end here as well.
        failure = "unknown error";
    }
    // A deck no longer shown reports nothing.
    if (deck && deck->isVisible())
        report(*deck, action, result, failure);
}

} // namespace

DesktopFullscreenView::DesktopFullscreenView(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("desktopFullscreenView"));
    setFocusPolicy(Qt::StrongFocus);
    // It fills itself: a tile's repaint stops here instead of drawing the window beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Holds the two bodies, of which one is shown at a time. The Esc button stays out of it and is
    // placed by hand.
    m_pages = new QStackedLayout(this);

    // Without an active profile: a way out and nothing else.
    m_noProfile = new QWidget(this);
    auto *empty = new QVBoxLayout(m_noProfile);
    empty->addStretch(1);
    auto *gridIcon = new MaterialIconView("grid_view", 48, withAlpha(Qt::white, 0.30), false, m_noProfile);
    empty->addWidget(gridIcon, 0, Qt::AlignHCenter);
    empty->addSpacing(12);
    m_noProfileText = new QLabel(m_noProfile);
    m_noProfileText->setObjectName(QStringLiteral("noActiveProfile"));
    m_noProfileText->setFont(pixelFont(16, QFont::Normal));
    m_noProfileText->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153);"));
    empty->addWidget(m_noProfileText, 0, Qt::AlignHCenter);
    empty->addSpacing(20);
    m_exitFullscreen = new QPushButton(m_noProfile);
    m_exitFullscreen->setObjectName(QStringLiteral("exitFullscreen"));
    m_exitFullscreen->setIcon(namedIcon("fullscreen_exit", Qt::white));
    m_exitFullscreen->setStyleSheet(QStringLiteral(
        "QPushButton { background: #00A7A0; color: white; border: none; border-radius: 18px; padding: 9px 20px; "
        "font-weight: 600; }"));
    empty->addWidget(m_exitFullscreen, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_pages->addWidget(m_noProfile);
    connect(m_exitFullscreen, &QPushButton::clicked, this, [this] { leave(); });

    // The deck.
    m_deck = new QWidget(this);
    auto *column = new QVBoxLayout(m_deck);
    column->setContentsMargins(32, 24, 32, kDeckBottomMargin);
    column->setSpacing(0);
    m_name = new QLabel(m_deck);
    m_name->setObjectName(QStringLiteral("fullscreenProfileName"));
    m_name->setFont(pixelFont(18, QFont::Bold));
    m_name->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_name);
    column->addSpacing(16);
    // view() reads from the grid, so the grid has to exist before the first refresh.
    m_grid = new DesktopFullscreenGrid(scope, m_deck);
    m_grid->setObjectName(QStringLiteral("fullscreenGrid"));
    m_grid->setOnTap([this](const ActionDefinition &action) { executeAction(action); });
    // The swipe starts from the page on screen, not from m_pageIndex, which is only the page asked
    // for.
    m_grid->setOnSwipe(
        [this](double velocity) { setPageIndex(deckPageAfterSwipe(view().shownPage, view().pageCount, velocity)); });
    column->addWidget(m_grid, 1);
    m_pageBar = new QWidget(m_deck);
    m_pageBar->setObjectName(QStringLiteral("fullscreenPageBar"));
    auto *bar = new QHBoxLayout(m_pageBar);
    bar->setContentsMargins(0, 16, 0, 0);
    bar->setSpacing(8);
    bar->addStretch(1);
    m_previous = chevron("chevron_left", QStringLiteral("fullscreenPreviousPage"), m_pageBar);
    bar->addWidget(m_previous);
    m_chipRow = new QWidget(m_pageBar);
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    bar->addWidget(m_chipRow);
    m_next = chevron("chevron_right", QStringLiteral("fullscreenNextPage"), m_pageBar);
    bar->addWidget(m_next);
    bar->addStretch(1);
    column->addWidget(m_pageBar);
    connect(m_previous, &QPushButton::clicked, this, [this] { setPageIndex(view().shownPage - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setPageIndex(view().shownPage + 1); });
    m_pages->addWidget(m_deck);

    // Over everything, bottom right.
    m_esc = new QPushButton(this);
    m_esc->setObjectName(QStringLiteral("fullscreenExitEsc"));
    m_esc->setFocusPolicy(Qt::NoFocus);
    m_esc->setIcon(namedIcon("fullscreen_exit", Qt::white, 20));
    m_esc->setIconSize(QSize(20, 20));
    m_esc->setFont(pixelFont(12, QFont::DemiBold));
    m_esc->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,153); color: white; border: 1px solid "
                                        "rgba(255,255,255,46); border-radius: 16px; padding: 7px 14px; }"));
    connect(m_esc, &QPushButton::clicked, this, [this] { leave(); });

    connect(&scope, &AppStateScope::refresh, this, &DesktopFullscreenView::refresh);
    // A timer tick reaches only the tiles; the page bar, the texts and the Esc button do not
    // depend on it.
    connect(&scope, &AppStateScope::timerRefresh, this, [this] {
        if (view().hasProfile)
            m_grid->refreshTimers();
    });
    // Comes last because it writes into both bodies, the page bar and the Esc button.
    refresh();
}

DesktopFullscreenView::~DesktopFullscreenView() = default;

const DesktopDeckView &DesktopFullscreenView::view() const
{
    return m_grid->view();
}

// The grid gets the profile first, since everything below reads the view it makes of it. Without a
// host the profile is none, which leads to the exit body. The Esc button is placed last: its size
// follows its text, and the stacked layout raises the body it switches to.
void DesktopFullscreenView::refresh()
{
    const HostReading *host = m_scope.hostReading();
    m_grid->setProfile(host ? host->activeProfile() : std::nullopt, m_pageIndex);
    const DesktopDeckView &shown = view();
    m_pages->setCurrentWidget(shown.hasProfile ? m_deck : m_noProfile);
    m_esc->setVisible(shown.hasProfile);
    if (shown.hasProfile) {
        const QString name = QString::fromStdString(shown.name);
        if (m_name->text() != name)
            m_name->setText(name);
        syncPageBar();
    }
    refreshTexts();
    placeEscButton();
}

// Texts are compared before they are set, so a refresh in an unchanged language causes no new
// layout or repaint. The accessible names change along with the button texts.
void DesktopFullscreenView::refreshTexts()
{
    const auto setText = [](QAbstractButton *button, const QString &text) {
        if (button->text() != text) {
            button->setText(text);
            button->setAccessibleName(text);
        }
    };
    setText(m_exitFullscreen,
            pickText(m_scope, QStringLiteral("Exit Fullscreen"), QStringLiteral("フルスクリーン解除")));
    setText(m_esc, pickText(m_scope, QStringLiteral("Exit (Esc)"), QStringLiteral("解除 (Esc)")));
    const QString none =
        pickText(m_scope, QStringLiteral("No active profile"), QStringLiteral("アクティブなプロファイルがありません"));
    if (m_noProfileText->text() != none)
        m_noProfileText->setText(none);
    m_esc->adjustSize();
}

void DesktopFullscreenView::setPageIndex(int index)
{
    if (!view().hasProfile)
        return;
    // Callers may pass a page just outside the range: with 3 pages, 3 becomes 2 and -1 becomes 0.
    const int page = std::clamp(index, 0, view().pageCount - 1);
    // Both are compared because the wished page and the shown one can differ. Choosing the page
    // already on screen then still has to be stored, or a later refresh would ask for the old wish
    // again.
    if (page == m_pageIndex && page == view().shownPage)
        return;
    m_pageIndex = page;
    refresh();
}

// Shows a sliding window of page chips and reuses the buttons. Chips are added and removed at the
// end, so a chip's place in m_chips stays the index its click handler captured.
void DesktopFullscreenView::syncPageBar()
{
    const int count = view().pageCount;
    m_pageBar->setVisible(count >= 2);
    if (count < 2)
        return;
    // The cast relies on the constructor giving the chip row a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_chipRow->layout());
    const PageChipWindow window = pageChipWindow(view().shownPage, count);
    while (m_chips.size() > window.count)
        delete m_chips.takeLast();
    while (m_chips.size() < window.count) {
        const int index = int(m_chips.size());
        auto *chip = new QPushButton(m_chipRow);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setFixedHeight(28);
        chip->setMinimumWidth(36);
        // An invalid value equals neither true nor false, so the loop below styles a new chip on
        // its first pass.
        chip->setProperty("selected", QVariant());
        // The page is worked out at the click, not when the chip is made: with the window starting
        // at page 3, the chip at index 2 opens page 5, labelled "6".
        connect(chip, &QPushButton::clicked, this, [this, index] { setPageIndex(m_firstChipPage + index); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    // Has to be read before m_firstChipPage is overwritten.
    const bool moved = window.first != m_firstChipPage;
    m_firstChipPage = window.first;
    for (int index = 0; index < window.count; ++index) {
        QPushButton *chip = m_chips[index];
        const int page = window.first + index;
        const QString number = QString::number(page + 1);
        if (chip->text() != number) {
            chip->setText(number);
            chip->setObjectName(QStringLiteral("fullscreenPageChip%1").arg(page + 1));
        }
        const bool selected = page == view().shownPage;
        // After a move the chip stands for another page, so its accessible name is rebuilt even if
        // its selection stayed the same.
        if (moved || chip->property("selected") != QVariant(selected)) {
            chip->setProperty("selected", selected);
            chip->setStyleSheet(chipStyle(selected));
            chip->setAccessibleName(number + (selected ? QStringLiteral(" (selected)") : QString()));
        }
    }
    m_previous->setEnabled(view().shownPage > 0);
    m_next->setEnabled(view().shownPage < count - 1);
}

// Keeps the button 24 px off the right and bottom edges: at 1000 x 700 a button of 120 x 32 goes
// to (856, 644). Needed after each change of text, size or shown body.
void DesktopFullscreenView::placeEscButton()
{
    m_esc->adjustSize();
    m_esc->move(width() - 24 - m_esc->width(), height() - 24 - m_esc->height());
    m_esc->raise();
    // The deck ends above the button, so that it covers no tile and no page chip.
    QMargins margins = m_deck->layout()->contentsMargins();
    // The button's 24 px offset, its height and a 12 px gap: a height of 32 gives 68.
    const int bottom = std::max(kDeckBottomMargin, 24 + m_esc->height() + 12);
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        m_deck->layout()->setContentsMargins(margins);
    }
}

// This is a toggle, so a second call before the deck is gone would turn fullscreen on again.
// Without settings nothing happens.
void DesktopFullscreenView::leave()
{
    if (UiSettingsState *settings = m_scope.settings())
        settings->toggleDesktopFullscreen();
}

void DesktopFullscreenView::executeAction(const ActionDefinition &action)
{
    if (isEmptyActionSlot(action) || !view().hasProfile)
        return;
    // The profile id is taken at the click, so a profile change during the run does not redirect
    // the action.
    startDetached(runAndReport(this, m_scope.hostActions(), action, view().profileId,
                               [](DesktopFullscreenView &deck, const ActionDefinition &ran, const std::string &result,
                                  const std::optional<std::string> &failure) { deck.reportRun(ran, result, failure); }),
                  "Host");
}

// Failures are shown for every kind of action, with its label: Could not run "Mail": no host
// state. Of the successful runs only scraping shows its result; the others end silently.
void DesktopFullscreenView::reportRun(const ActionDefinition &action, const std::string &result,
                                      const std::optional<std::string> &failure)
{
    if (failure) {
        const QString label = QString::fromStdString(action.label);
        const QString error = QString::fromStdString(*failure);
        const QString text =
            pickText(m_scope, QStringLiteral("Could not run \"") + label + QStringLiteral("\": ") + error,
                     QStringLiteral("「") + label + QStringLiteral("」を実行できませんでした: ") + error);
        MessageBar::show(this, text, MessageBar::Kind::failure, m_scope.timers());
        return;
    }
    if (action.kind == ActionKind::scraping)
        MessageBar::show(this, QString::fromStdString(result), MessageBar::Kind::info, m_scope.timers());
}

void DesktopFullscreenView::paintEvent(QPaintEvent *)
{
    // Has to cover the whole rectangle: with WA_OpaquePaintEvent Qt does not clear the background
    // first.
    QPainter(this).fillRect(rect(), deckBackground);
}

// Without a profile Escape is ignored here too and passes on to the parent.
void DesktopFullscreenView::keyPressEvent(QKeyEvent *event)
{
    // Key-down only: a held Escape leaves once, its repeats pass on like every other key.
    if (view().hasProfile && event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        leave();
        return;
    }
    event->ignore();
}

void DesktopFullscreenView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Gives the view the keyboard at once, so Escape works before the first click.
    setFocus(Qt::OtherFocusReason);
    placeEscButton();
}

void DesktopFullscreenView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEscButton();
}

} // namespace bruneld
