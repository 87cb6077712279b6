/*
 * Shows the action catalogue as headings and cards under a search box and a row of category chips.
 * setProfiles builds the entries; rebuild filters them by query and category and brings the
 * widgets into line. Typing, a chip tap and a changed language seen by setProfiles all end in that
 * same rebuild. Headings are kept by category id and cards by cardKey, so a card that stays listed
 * keeps its chosen variant. The constructor creates no chips, headings or cards; those come with
 * the first rebuild.
 */
#include "features/host/presentation/action_editor/library/action_library.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/line_editor.h"
#include "features/host/presentation/action_editor/library/action_variant_chip.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/view_models/action_library_filter.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <set>

namespace bruneld {

namespace {

// Height of the whole widget, not of the header: at 159 px the search and chips are hidden, at 160
// they show.
constexpr int kHeaderMinimumHeight = 160;

// Identifies a card across rebuilds. Category and title together must be unique, since two entries
// with the same key would share one card.
std::string cardKey(const ActionLibraryEntry &entry)
{
    return entry.category + "-" + entry.title;
}

} // namespace

ActionLibrary::ActionLibrary(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_category(allActionCategories)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("libraryHeader"));
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    auto *searchRow = new QFrame(m_header);
    searchRow->setProperty("outlined", true);
    searchRow->setObjectName(QStringLiteral("librarySearchRow"));
    searchRow->setStyleSheet(
        QStringLiteral("#librarySearchRow { background: white; border: 1px solid %1; border-radius: 14px; }")
            .arg(QColor::fromRgba(AppColors::hairline).name()));
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 2, 4, 2);
    searchLayout->setSpacing(6);
    searchLayout->addWidget(new MaterialIconView("search", 20, QColor::fromRgba(AppColors::muted), false, searchRow));
    m_search = new LineEditor(searchRow);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    searchLayout->addWidget(m_search, 1);
    m_clear = new QToolButton(searchRow);
    m_clear->setObjectName(QStringLiteral("librarySearchClear"));
    m_clear->setIcon(namedIcon("close", QColor::fromRgba(AppColors::muted), 18));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->hide();
    searchLayout->addWidget(m_clear);
    headerLayout->addWidget(searchRow);

    auto *chipScroll = new QScrollArea(m_header);
    chipScroll->setObjectName(QStringLiteral("libraryCategoryChips"));
    chipScroll->setFixedHeight(34);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // No bar in a 34-px row: the wheel scrolls it sideways instead.
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_chipStrip = new QWidget;
    auto *chipLayout = new QHBoxLayout(m_chipStrip);
    chipLayout->setContentsMargins(0, 2, 0, 2);
    chipLayout->setSpacing(8);
    // The trailing stretch keeps the chips to the left; rebuild relies on it being the last item.
    chipLayout->addStretch(1);
    chipScroll->setWidget(m_chipStrip);
    // eventFilter reads m_chipScroll for every event it gets, so the member must be set before the
    // viewport can receive one.
    chipScroll->viewport()->installEventFilter(this);
    m_chipScroll = chipScroll;
    headerLayout->addWidget(chipScroll);
    layout->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("libraryBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *bodyWidget = new QWidget;
    bodyWidget->setObjectName(QStringLiteral("libraryBodyContent"));
    // setWidget turns on background filling for the content widget, so both it and the scroll area
    // are made transparent. The id selectors keep the rule away from the cards inside.
    m_scroll->setStyleSheet(QStringLiteral("#libraryBody, #libraryBodyContent { background: transparent; }"));
    m_body = new QVBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 6, 0);
    m_body->setSpacing(8);
    m_scroll->setWidget(bodyWidget);
    layout->addWidget(m_scroll, 1);

    m_noMatch = new QLabel(this);
    m_noMatch->setObjectName(QStringLiteral("libraryNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    m_noMatch->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_noMatch->hide();
    // Has the same stretch as the scroll area above; rebuild shows one of the two at a time, so
    // the message takes over the cards' space.
    layout->addWidget(m_noMatch, 1);

    // Each change of text, typed or set by code, filters at once.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        rebuild();
    });
    // Clears only the field; its textChanged signal then empties m_query and rebuilds.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });
}

// Chips, headings and cards are plain pointers here; their Qt parents delete them.
ActionLibrary::~ActionLibrary() = default;

void ActionLibrary::setProfiles(const std::vector<Profile> &profiles)
{
    // Templates depend only on which profiles exist; a refresh with the same list keeps the cards.
    std::vector<std::pair<std::string, std::string>> key;
    key.reserve(profiles.size());
    for (const Profile &profile : profiles)
        key.emplace_back(profile.id, profile.name);
    // Nor does an unchanged language: the host refreshes every second while a timer runs, and
    // rebuilding every card each time costs the grid its frame.
    const AppLanguage language = m_scope.settings() ? m_scope.settings()->language() : AppLanguage::english;
    // The check for empty entries lets the first call through when it brings no profiles: the new
    // key and the initial one are then both empty, yet nothing has been built.
    if (key == m_profileKey && !m_entries.empty()) {
        if (language != m_builtLanguage)
            rebuild();
        return;
    }
    m_profileKey = std::move(key);
    m_entries = buildActionLibraryEntries(profiles);
    rebuild();
}

// Updates the cards that exist; rebuild gives the stored handler to those created later, so this
// may be called before or after setProfiles.
void ActionLibrary::setOnSelect(ActionLibraryCard::Select onSelect)
{
    m_onSelect = std::move(onSelect);
    for (auto &[key, card] : m_cards)
        card->setOnSelect(m_onSelect);
}

void ActionLibrary::setOnDragStart(ActionLibraryCard::DragStart onDragStart)
{
    m_onDragStart = std::move(onDragStart);
    for (auto &[key, card] : m_cards)
        card->setOnDragStart(m_onDragStart);
}

// Tapping the chip that is already selected does nothing; it does not switch back to all
// categories.
void ActionLibrary::setCategory(const std::string &id)
{
    if (id == m_category)
        return;
    m_category = id;
    rebuild();
}

// Safe to repeat with unchanged input: it reuses what is there and sets each text again, which is
// also how a language change reaches the widgets.
void ActionLibrary::rebuild()
{
    m_builtLanguage = m_scope.settings() ? m_scope.settings()->language() : AppLanguage::english;
    const AppStrings strings = AppStrings::of(m_scope);
    // Refers to entries by index into m_entries, so the result is used only here and worked out
    // anew each time.
    const ActionLibraryFilter filter = filterActionLibrary(m_entries, strings, m_query, m_category);

    m_search->setPlaceholderText(strings.t(QStringLiteral("Search actions"), QStringLiteral("アクションを検索")));
    m_clear->setToolTip(strings.t(QStringLiteral("Clear Search"), QStringLiteral("検索をクリア")));
    m_clear->setAccessibleName(m_clear->toolTip());
    // A query of spaces alone does not show the clear button.
    m_clear->setVisible(!m_query.trimmed().isEmpty());
    m_noMatch->setText(strings.t(QStringLiteral("No actions matched your search."),
                                 QStringLiteral("検索条件に一致するアクションがありません。")));

    // Category chips: the set never changes with the filter, only their texts and highlight.
    auto *chipLayout = static_cast<QHBoxLayout *>(m_chipStrip->layout());
    // Chips are made again only when their number changes. A tap on a chip leads back here through
    // setCategory, and the unchanged number keeps that chip alive while its handler runs.
    if (m_chips.size() != filter.chips.size()) {
        for (auto &[id, chip] : m_chips)
            delete chip;
        m_chips.clear();
        for (const std::string &id : filter.chips) {
            auto *chip = new ActionVariantChip({}, QColor::fromRgba(AppColors::primary), m_scope.timers(), m_chipStrip);
            chip->setObjectName(QStringLiteral("library-category-") + QString::fromStdString(id));
            chip->setOnTap([this, id] { setCategory(id); });
            // Inserts before the stretch: with the stretch alone count() is 1 and the first chip
            // goes to 0, the next to 1, which keeps the filter's order.
            chipLayout->insertWidget(chipLayout->count() - 1, chip);
            m_chips.emplace_back(id, chip);
        }
    }
    for (auto &[id, chip] : m_chips) {
        chip->setLabel(id == allActionCategories ? strings.t(QStringLiteral("All"), QStringLiteral("すべて"))
                                                 : actionTemplateCategoryLabel(strings, id));
        chip->setSelected(id == m_category);
    }

    // Body: take everything out, then put the listed widgets back in order.
    while (QLayoutItem *item = m_body->takeAt(0))
        delete item;
    std::set<std::string> listedCards;
    std::set<std::string> listedHeadings;
    QWidget *bodyWidget = m_scroll->widget();
    for (const ActionLibraryFilter::Category &category : filter.shown) {
        // The map yields null for a category seen for the first time, and the reference stores the
        // new widget straight into it.
        QWidget *&heading = m_headings[category.id];
        if (!heading) {
            heading = new QWidget(bodyWidget);
            auto *headingLayout = new QVBoxLayout(heading);
            headingLayout->setContentsMargins(2, 0, 0, 0);
            headingLayout->setSpacing(2);
            auto *title = new QLabel(heading);
            title->setObjectName(QStringLiteral("libraryCategoryTitle"));
            title->setFont(AppTheme::font(TextStyle::titleMedium));
            auto *summary = new QLabel(heading);
            summary->setObjectName(QStringLiteral("libraryCategorySummary"));
            summary->setFont(AppTheme::font(TextStyle::bodyMedium));
            summary->setWordWrap(true);
            headingLayout->addWidget(title);
            headingLayout->addWidget(summary);
        }
        heading->findChild<QLabel *>(QStringLiteral("libraryCategoryTitle"))
            ->setText(actionTemplateCategoryLabel(strings, category.id));
        heading->findChild<QLabel *>(QStringLiteral("libraryCategorySummary"))
            ->setText(actionTemplateCategorySummary(strings, category.id));
        m_body->addWidget(heading);
        heading->show();
        listedHeadings.insert(category.id);
        for (std::size_t index : category.entries) {
            const ActionLibraryEntry &entry = m_entries[index];
            const std::string key = cardKey(entry);
            ActionLibraryCard *&card = m_cards[key];
            if (!card) {
                card = new ActionLibraryCard(m_scope, entry, bodyWidget);
                card->setOnSelect(m_onSelect);
                card->setOnDragStart(m_onDragStart);
            } else {
                // Hands over the entry even when the card exists, as the catalogue may have been
                // rebuilt for other profiles.
                card->setEntry(entry);
            }
            m_body->addWidget(card);
            card->show();
            listedCards.insert(key);
        }
        m_body->addSpacing(10);
    }
    m_body->addStretch(1);
    // A card that leaves the list starts afresh when it comes back.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listedCards.count(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_cards.erase(it);
    }
    // Headings hold no choice of the user, so they are hidden and used again instead of deleted.
    for (auto &[id, heading] : m_headings)
        if (!listedHeadings.count(id))
            heading->hide();

    const bool none = filter.shown.empty();
    m_scroll->setVisible(!none);
    m_noMatch->setVisible(none);
}

// Turns a vertical wheel into sideways scrolling, and prefers a real horizontal delta if there is
// one. One notch up is 120, so the bar moves 60 to the left; the scroll bar limits the value at
// both ends. Returning true keeps the event from scrolling anything else.
bool ActionLibrary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar *bar = m_chipScroll->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Hiding the header leaves m_query and m_category as they are.
void ActionLibrary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Too short for the search and chips: the cards keep following the filter.
    m_header->setVisible(event->size().height() >= kHeaderMinimumHeight);
}

} // namespace bruneld
