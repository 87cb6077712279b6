/*
 * Shows profiles in a filtered popup list and reports the one chosen. setEntries has to come
 * before popUp, which takes the window's height from the number of rows and the first row's
 * height. Typing only hides rows; the list's current row is what choose emits, so applyFilter
 * moves it to the first match after each change.
 */
#include "features/host/presentation/profiles/profile_selector_popup.h"

#include "app/app_strings.h"
#include "app/line_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kWidth = 360;
constexpr int kMostRows = 14;

} // namespace

ProfileSelectorPopup::ProfileSelectorPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_filter(new LineEditor(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("profileSelectorPopup"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_filter->setObjectName(QStringLiteral("profileSelectorFilter"));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("profileSelectorList"));
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setIconSize(QSize(14, 14));
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &ProfileSelectorPopup::applyFilter);
    connect(m_filter, &QLineEdit::returnPressed, this, &ProfileSelectorPopup::choose);
    connect(m_list, &QListWidget::itemActivated, this, &ProfileSelectorPopup::choose);
    connect(m_list, &QListWidget::itemClicked, this, &ProfileSelectorPopup::choose);
    // The filter holds the focus while the popup is open, so the list's keys have to be caught
    // there.
    m_filter->installEventFilter(this);
}

void ProfileSelectorPopup::setEntries(const std::vector<Entry> &entries, const AppStrings &strings)
{
    m_filter->setPlaceholderText(
        strings.t(QStringLiteral("Filter profiles"), QStringLiteral("プロファイルを絞り込む")));
    m_filter->setAccessibleName(m_filter->placeholderText());
    m_list->setAccessibleName(strings.t(QStringLiteral("Select profile"), QStringLiteral("プロファイルを選択")));
    m_list->clear();
    for (const Entry &entry : entries) {
        auto *item = new QListWidgetItem(entry.icon, entry.name, m_list);
        // The id travels with the row because names need not be unique.
        item->setData(Qt::UserRole, QString::fromStdString(entry.id));
        item->setToolTip(entry.name);
    }
}

void ProfileSelectorPopup::popUp(const QRect &anchorGlobal)
{
    m_filter->clear();
    // Called by hand because clearing a filter that is already empty emits no textChanged, and the
    // new rows would be left with none current.
    applyFilter({});
    const QScreen *screen = QGuiApplication::screenAt(anchorGlobal.center());
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // An empty list gives -1 as its row hint; the floor of 20 keeps the sum below sensible.
    const int row = std::max(m_list->sizeHintForRow(0), 20);
    // 6 is the layout's spacing and 16 its two margins. With a filter 30 high and rows of 20, 5
    // entries want 156 and 40 entries stop at 14 rows, 336.
    const int wanted = m_filter->sizeHint().height() + 6 + 16 + row * std::clamp(m_list->count(), 1, kMostRows) + 4;
    const int below = room.bottom() - anchorGlobal.bottom();
    const int above = anchorGlobal.top() - room.top();
    // Under the selector if it fits there or has at least the room above. Wanting 336 with 200
    // below, it goes over when 500 are free above, but stays under, cut to 200, when only 150 are.
    const bool under = below >= std::min(wanted, above);
    const int height = std::min(wanted, std::max(under ? below : above, 120));
    const int width = std::min(kWidth, room.width());
    // The width never exceeds the screen's, which keeps the clamp's lower bound from passing its
    // upper one.
    const int x = std::clamp(anchorGlobal.left(), room.left(), room.right() - width + 1);
    const int y = under ? anchorGlobal.bottom() + 1 : anchorGlobal.top() - height;
    setGeometry(x, std::max(room.top(), y), width, std::min(height, room.height()));
    show();
    m_filter->setFocus(Qt::PopupFocusReason);
}

bool ProfileSelectorPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the filter move through the list, so typing and choosing stay on the keyboard.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            QApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ProfileSelectorPopup::applyFilter(const QString &text)
{
    const QString wanted = text.trimmed();
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    // With no match this clears the current row, so Return chooses nothing.
    m_list->setCurrentItem(first);
    if (first)
        m_list->scrollToItem(first);
}

void ProfileSelectorPopup::choose()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || item->isHidden())
        return;
    // Copied before the signal, as a slot may fill the list again and delete the item.
    const QString id = item->data(Qt::UserRole).toString();
    hide();
    Q_EMIT chosen(id);
}

} // namespace bruneld
