/*
 * Shows a header row and a list that grows as it is scrolled: m_wanted holds the full list, m_rows
 * the rows made so far, which are its first entries. setView() stores a new list, drops the rows
 * if the ids differ, refreshes stale ones and makes the first batch; after that the scroll bar's
 * signals call makeRowsInView(), which adds more near the end. That growth needs an enclosing
 * QScrollArea, looked up again when the card is moved or shown. Taps leave through two callbacks,
 * and the card changes neither the expanded state nor the active row itself.
 */
#include "features/mobile/presentation/settings/profile_settings_card.h"

#include "app/app_theme.h"
#include "features/mobile/presentation/settings/settings_controls.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

ProfileSettingsCard::ProfileSettingsCard(QWidget *parent)
    : QWidget(parent)
    , m_card(new SettingsCard(this))
    , m_header(new SettingsRow("account_tree"))
{
    setObjectName(QStringLiteral("settingsProfileCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    m_header->setObjectName(QStringLiteral("settingsProfileHeader"));
    m_toggle = new QPushButton;
    m_toggle->setObjectName(QStringLiteral("settingsProfileToggle"));
    m_toggle->setFont(AppTheme::font(TextStyle::labelLarge));
    m_toggle->setLayoutDirection(Qt::RightToLeft); // the chevron after the word
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 6px 4px; font-weight: 700; }")
                                .arg(QColor::fromRgba(AppColors::primary).name()));
    // The callback is read at the click, so it may be set or replaced after construction; while
    // none is set a click does nothing.
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_onToggle)
            m_onToggle();
    });
    m_header->setTrailing(m_toggle);
    m_card->addRow(m_header);
}

void ProfileSettingsCard::setView(const ProfileCardView &view, const QString &activeWord)
{
    m_header->setTexts(view.title, view.subtitle);
    // The chevron is swapped only together with the word, so the expanded and folded states need
    // different words.
    if (m_toggle->text() != view.toggle) {
        m_toggle->setText(view.toggle);
        m_toggle->setAccessibleName(view.toggle);
        m_toggle->setIcon(
            glyphIcon(view.expanded ? "expand_less" : "expand_more", QColor::fromRgba(AppColors::primary), 18));
    }

    // Rows are remade only when the list itself changes; texts update in place.
    bool sameIds = m_wanted.size() == view.rows.size();
    // Ids are compared by position, so a new order counts as a change too. The size test comes
    // first and keeps i within both lists.
    for (std::size_t i = 0; sameIds && i < view.rows.size(); ++i)
        sameIds = m_wanted[i].id == view.rows[i].id;
    m_wanted = view.rows;
    // Compared before the old word is overwritten: a change of language makes every made row stale
    // even when its profile is the same.
    const bool sameWord = m_activeWord == activeWord;
    m_activeWord = activeWord;
    if (!sameIds) {
        // The header is in the card but not in m_rows, so an empty list leaves just the header.
        std::vector<QWidget *> gone;
        gone.reserve(m_rows.size());
        for (auto &[row, widget] : m_rows)
            gone.push_back(widget);
        m_card->removeRows(gone);
        m_rows.clear();
    }
    // Only the rows whose texts changed: a new active profile touches two of a thousand.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!sameWord || m_rows[i].first != m_wanted[i])
            updateRow(i);
    // Has to come before makeRowsInView(), which does nothing without a scroll area.
    watchScrollArea();
    // Keeps at least the rows already made. Of 1000 profiles with none made this gives 24, with 72
    // made it stays at 72, and a list of 10 gives 10.
    makeRows(std::min(m_wanted.size(), std::max(m_rows.size(), rowBatch)));
    makeRowsInView();
}

// ParentChange reaches only the widget that was itself moved. If an ancestor is put into a scroll
// area later, it is the Show event that finds it.
bool ProfileSettingsCard::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchScrollArea();
    return handled;
}

void ProfileSettingsCard::watchScrollArea()
{
    QScrollArea *found = nullptr;
    for (QWidget *above = parentWidget(); above && !found; above = above->parentWidget())
        found = qobject_cast<QScrollArea *>(above);
    if (found == m_scrollArea)
        return;
    // Otherwise a card moved to another scroll area would still be driven by the old one's bar.
    if (m_scrollArea)
        QObject::disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
    m_scrollArea = found;
    if (!found)
        return;
    // Queued: the rows made from here change the scroll range that called.
    connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProfileSettingsCard::makeRowsInView,
            Qt::QueuedConnection);
    connect(found->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProfileSettingsCard::makeRowsInView,
            Qt::QueuedConnection);
}

// Adds at most one batch per call. The new rows lengthen the scroll range, whose signal calls this
// again, until enough rows lie below the view or the list ends.
void ProfileSettingsCard::makeRowsInView()
{
    if (m_rows.size() >= m_wanted.size() || !m_scrollArea || !m_scrollArea->widget() || m_rows.empty())
        return;
    // The last made row's place, once laid out; until then the view has nothing more to show.
    QWidget *last = m_rows.back().second;
    if (last->geometry().isEmpty())
        return;
    // Mapped to the content widget, so that it counts from the top of the content just as the
    // scroll bar's value does.
    const int lastBottom = last->mapTo(m_scrollArea->widget(), QPoint(0, last->height())).y();
    const int viewBottom = m_scrollArea->verticalScrollBar()->value() + m_scrollArea->viewport()->height();
    const int rowHeight = std::max(1, last->height());
    // With rows 50 high, the last ending at 1300 and the view at 600, the gap of 700 is under 24 *
    // 50 = 1200 and a batch is made. The cast keeps the comparison signed: a view beyond the last
    // row gives a negative gap, which must count as near.
    if (lastBottom - viewBottom < int(rowBatch) * rowHeight)
        makeRows(std::min(m_wanted.size(), m_rows.size() + rowBatch));
}

// The count is the total wanted, not the number to add, and must not exceed m_wanted.size(); both
// callers cap it.
void ProfileSettingsCard::makeRows(std::size_t count)
{
    // Qt lays out a shown widget's parent before showing it: each new row and divider shown into
    // a card that a new row has just changed would lay out every row made before it. The batch
    // is shown with the card's layout held and laid out once.
    QLayout *cardLayout = m_card->layout();
    const bool batch = m_rows.size() < count;
    if (batch)
        cardLayout->setEnabled(false);
    const std::size_t first = m_rows.size();
    while (m_rows.size() < count) {
        const ProfileCardRow &row = m_wanted[m_rows.size()];
        auto *widget = new SettingsRow("radio_button_unchecked");
        widget->setSingleLine();
        widget->setObjectName(QStringLiteral("settingsProfileRow-") + QString::fromStdString(row.id));
        auto *active = new QLabel;
        active->setObjectName(QStringLiteral("active"));
        QFont bold = AppTheme::font(TextStyle::labelLarge);
        bold.setWeight(QFont::Bold);
        active->setFont(bold);
        QPalette palette = active->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::primary));
        active->setPalette(palette);
        widget->setTrailing(active);
        // Copied, because the row refers into m_wanted, which the next setView() replaces. The
        // click then looks the id up in m_rows and so passes on the profile's current data.
        const std::string id = row.id;
        connect(widget, &SettingsRow::clicked, this, [this, id] {
            for (const auto &[current, rowWidget] : m_rows)
                // The active profile's row does not react.
                if (current.id == id && !current.active && m_onSelect)
                    m_onSelect(current);
        });
        m_card->addRow(widget);
        // Appended before updateRow(), which finds the widget by its index in m_rows.
        m_rows.emplace_back(row, widget);
        updateRow(m_rows.size() - 1);
    }
    for (std::size_t i = first; i < m_rows.size(); ++i)
        m_rows[i].second->show();
    // A new widget counts as hidden until it is shown, so the dividers addRow() worked out are out
    // of date by now.
    m_card->updateDividers();
    if (batch) {
        cardLayout->setEnabled(true);
        cardLayout->invalidate();
    }
}

// Copies the wanted entry into m_rows, so that the next setView() compares against what is on
// screen. The index must be valid in both lists.
void ProfileSettingsCard::updateRow(std::size_t index)
{
    const ProfileCardRow &row = m_wanted[index];
    SettingsRow *widget = m_rows[index].second;
    m_rows[index].first = row;
    widget->setTexts(row.name, row.updated);
    widget->setIcon(row.active ? "radio_button_checked" : "radio_button_unchecked");
    widget->setInteractive(!row.active);
    // Found by the object name given in makeRows(); the two must stay the same.
    auto *active = widget->findChild<QLabel *>(QStringLiteral("active"));
    active->setText(row.active ? m_activeWord : QString());
    active->setVisible(row.active);
}

} // namespace bruneld
