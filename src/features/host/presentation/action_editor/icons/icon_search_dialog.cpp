/*
 * Shows the icon search as a modal card: a field, two buttons, a message line, a busy bar and a
 * grid of results. The widgets hold no search logic. Input goes to IconSearchDialogState, whose
 * changed signal makes render() redraw from the state, and whose chosen signal closes the card
 * with the picture's address. open() is the way in: it builds the dialog, puts it in a card, wires
 * up the closing and only then starts the first search.
 */
#include "features/host/presentation/action_editor/icons/icon_search_dialog.h"

#include "app/app_theme.h"
#include "app/line_editor.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"
#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/modal_card.h"
#include "state/app_state_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr int columns = 3;
constexpr int gridGap = 12;
// Used for the card's margins and in its maximum width; the two must agree for the fixed-size
// content to fit.
constexpr int cardPadding = 24;

} // namespace

// Members are initialised in the order of their declaration, and the initialiser of m_gridLayout
// reads m_grid, so m_grid must be declared first. The constructor wires the widgets to the state
// only; closing the card is left to open().
IconSearchDialog::IconSearchDialog(AppStateScope &scope, HttpFetchLimits limits)
    : m_strings(AppStrings::of(scope))
    , m_state(std::make_unique<IconSearchDialogState>(scope.iconSite(), limits))
    , m_field(new LineEditor(this))
    , m_search(new QPushButton(this))
    , m_useUrl(new QPushButton(this))
    , m_message(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_scroll(new QScrollArea(this))
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
{
    const AppStrings &s = m_strings;
    setObjectName(QStringLiteral("iconSearchDialog"));
    setFixedSize(contentSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *title = new QLabel(s.t(QStringLiteral("Search ICOOON MONO"), QStringLiteral("ICOOON MONO を検索")), this);
    title->setObjectName(QStringLiteral("iconSearchTitle"));
    title->setFont(AppTheme::font(TextStyle::titleLarge));
    layout->addWidget(title);

    m_field->setObjectName(QStringLiteral("iconSearchField"));
    const QString hint = s.t(QStringLiteral("Search keyword or paste an icon page URL"),
                             QStringLiteral("検索キーワードまたはアイコンページ URL を入力"));
    m_field->setFont(AppTheme::font(TextStyle::bodyLarge));
    m_field->setPlaceholderText(hint);
    m_field->setAccessibleName(hint);
    // Set before textChanged is connected below, so filling in the starting text is not reported
    // back to the state as an edit.
    m_field->setText(m_state->searchText());
    m_field->addAction(namedIcon("search", QColor::fromRgba(AppColors::muted)), QLineEdit::LeadingPosition);
    applyInspectorInputDecoration(m_field, QMargins(12, 10, 12, 10));
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_search->setObjectName(QStringLiteral("iconSearchButton"));
    m_search->setText(s.t(QStringLiteral("Search"), QStringLiteral("検索")));
    m_search->setAccessibleName(m_search->text());
    m_useUrl->setObjectName(QStringLiteral("iconSearchUseUrl"));
    m_useUrl->setText(s.t(QStringLiteral("Use URL"), QStringLiteral("URL を使う")));
    m_useUrl->setAccessibleName(m_useUrl->text());
    m_useUrl->setProperty("outlined", true);
    buttons->addWidget(m_search);
    buttons->addWidget(m_useUrl);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *note =
        new QLabel(s.t(QStringLiteral("Selected ICOOON MONO icons will inherit the action accent color."),
                       QStringLiteral("選択した ICOOON MONO アイコンはアクションのアクセントカラーになじみます。")),
                   this);
    note->setObjectName(QStringLiteral("iconSearchNote"));
    note->setFont(AppTheme::font(TextStyle::bodyMedium));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #5C6773;"));
    layout->addWidget(note);

    m_message->setObjectName(QStringLiteral("iconSearchMessage"));
    m_message->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #D75A44;"));
    layout->addWidget(m_message);

    m_progress->setObjectName(QStringLiteral("iconSearchProgress"));
    // An empty range makes the bar a busy indicator, as the length of a search is not known.
    // render() decides when it shows.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    layout->addWidget(m_progress);

    m_scroll->setObjectName(QStringLiteral("iconSearchResults"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(gridGap);
    // The scroll area takes ownership of m_grid, which was created without a parent.
    m_scroll->setWidget(m_grid);
    // Must come after setWidget, which turns on the grid's background fill; set earlier, the grid
    // would still cover the card's own background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(s.t(QStringLiteral("Cancel"), QStringLiteral("キャンセル")), this);
    cancel->setObjectName(QStringLiteral("iconSearchCancel"));
    cancel->setAccessibleName(cancel->text());
    cancel->setProperty("outlined", true);
    actions->addWidget(cancel);
    layout->addLayout(actions);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setSearchText(text); });
    // Enter searches even while a search runs; only the newest one shows.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_state->search(); });
    connect(m_search, &QPushButton::clicked, this, [this] { m_state->search(); });
    connect(m_useUrl, &QPushButton::clicked, this, [this] { m_state->submitCurrentInput(); });
    // Tells only the state. The same button gets a second connection in open(), and that one
    // closes the card.
    connect(cancel, &QPushButton::clicked, this, [this] { m_state->cancel(); });
    connect(m_state.get(), &IconSearchDialogState::changed, this, [this] { render(); });
    render();
}

ModalCard *IconSearchDialog::open(QWidget *anchor, AppStateScope &scope, HttpFetchLimits limits,
                                  std::function<void(const QString &imageUrl)> chosen)
{
    auto *dialog = new IconSearchDialog(scope, limits);
    ModalCard *card = ModalCard::open(anchor, dialog,
                                      {.dismissable = true,
                                       .maxWidth = contentSize.width() + 2 * cardPadding,
                                       .objectName = QStringLiteral("iconSearchCard")});
    // The padding sits in the card's layout, outside the dialog, which has a fixed size and no
    // margins of its own.
    if (QLayout *inCard = card->card()->layout())
        inCard->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    // Found by the object name given in the constructor. If the two names differ, the connection
    // fails and the button no longer closes the card.
    QObject::connect(dialog->findChild<QPushButton *>(QStringLiteral("iconSearchCancel")), &QPushButton::clicked, card,
                     [card] { card->finish(); });
    // The address travels as the card's result, so a choice ends in the finished handler below
    // just like the other ways of closing.
    QObject::connect(dialog->m_state.get(), &IconSearchDialogState::chosen, card,
                     [card](const QString &imageUrl) { card->finish(imageUrl); });
    // A press outside or Escape: the state drops whatever is still running.
    QObject::connect(card, &ModalCard::finished, dialog, [dialog] { dialog->m_state->cancel(); });
    // Runs chosen only for a valid result, so closing without a picture changes nothing. With
    // anchor as the context, Qt drops the connection if that widget is destroyed while the card is
    // open.
    QObject::connect(card, &ModalCard::finished, anchor, [chosen = std::move(chosen)](const QVariant &result) {
        if (result.isValid() && chosen)
            chosen(result.toString());
    });
    dialog->m_field->setFocus();
    // Comes last, after the connections are made, so that no signal of the first search is missed.
    dialog->m_state->search();
    return card;
}

// Redraws everything from the state and may run at any time. The cheap parts are set on each call,
// while the cells are rebuilt only when the results differ.
void IconSearchDialog::render()
{
    const bool loading = m_state->isLoading();
    m_search->setEnabled(m_state->buttonsEnabled());
    m_useUrl->setEnabled(m_state->buttonsEnabled());
    const QString message = iconSearchMessageText(m_strings, m_state->message());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_progress->setVisible(loading);
    m_scroll->setVisible(!loading);
    // A change of message or loading state alone ends here, which keeps the present cells instead
    // of building them again.
    if (m_state->results() == m_shown)
        return;
    m_shown = m_state->results();
    // A cell may be the one whose click got us here: let it return first.
    for (QWidget *cell : m_cells) {
        // deleteLater waits for the event loop, so without hiding them the old cells would stay
        // visible along with the new ones.
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    // Shares out what is left after the two gaps and a further 16 pixels. A content width of 600,
    // for example, would give (600 - 24 - 16) / 3 = 186; the division drops any remainder.
    const int cellWidth = (contentSize.width() - (columns - 1) * gridGap - 16) / columns;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        // A copy for the click handler to keep. A reference into m_shown would dangle once a later
        // render() replaces the list, while the old cell may still be finishing its click.
        const IconSearchResult result = m_shown[i];
        auto *cell = new IconSearchResultCell(
            result, [this, result] { m_state->choose(result); }, m_grid);
        cell->setFixedSize(cellWidth, int(cellWidth / IconSearchResultCell::aspect));
        // Fills row by row: result 7, counted from 0, lands in row 2, column 1.
        m_gridLayout->addWidget(cell, int(i) / columns, int(i) % columns);
        m_cells.push_back(cell);
    }
    m_gridLayout->setRowStretch(int((m_shown.size() + columns - 1) / columns), 1);
}

} // namespace bruneld
