/*
 * Builds the profile bar, a wrapping row of badge, selector, two counts, a new-profile button and
 * a menu of further actions, and keeps it in step with its inputs. setInputs brings the data in:
 * it stores the profiles and callbacks, sets the texts, refits the selector and updates both
 * menus. User choices go out through callbacks looked up in m_inputs at the moment of the click,
 * so a menu entry kept from an earlier refresh still calls the current one. fitSelector sets the
 * selector's size for a given bar width and runs on refreshes, resizes and height requests.
 */
#include "features/host/presentation/profiles/profile_top_bar.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/elided_label.h"
#include "app/flow_layout.h"
#include "app/rich_backdrop.h"
#include "features/common/painters/rive_accent_badge.h"
#include "features/host/presentation/profiles/profile_selector_popup.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "state/app_state_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace bruneld {

namespace {

constexpr QRgb kStarOrange = 0xFFF39C12;
constexpr int kItemSpacing = 12;
constexpr int kSelectorMinimumWidth = 180;
constexpr int kSpareRoom = 64;
// Menu entries are cut to this width: a long name would make the menu as wide as the screen.
constexpr int kMenuEntryWidth = 420;
// More other profiles than this open the filtered list in place of the menu: a long menu turns
// into columns that run off the screen.
constexpr std::size_t kMenuMostEntries = 12;

// Falls back to the first profile when none is selected or the selected id is not listed, and to
// null when there are no profiles. The pointer leads into inputs.profiles and is good only until
// that list is replaced. The fallback is for display alone: openSelector and the menu leave out a
// profile by selectedProfileId, so a first profile shown this way is still offered there.
const ProfilePreview *shownEntry(const ProfileTopBar::Inputs &inputs)
{
    for (const ProfilePreview &preview : inputs.profiles)
        if (inputs.selectedProfileId && preview.id == *inputs.selectedProfileId)
            return &preview;
    return inputs.profiles.empty() ? nullptr : &inputs.profiles.front();
}

QIcon starIcon()
{
    return namedIcon("star", QColor::fromRgba(kStarOrange), 14);
}

// A menu whose items marked "destructive" are drawn in red, text and all.
class MoreMenu final : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    // The base call has to come first, as it fills in the option whose palette is changed here. A
    // disabled item returns early and keeps its greyed text, so red also tells that the item can
    // be used.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        if (!action || !action->property("destructive").toBool() || !action->isEnabled())
            return;
        const QColor red = QColor::fromRgba(AppColors::error);
        // The hovered item keeps the highlight's own text colour.
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(role, red);
    }
};

} // namespace

TopBarMetricChip::TopBarMetricChip(std::string_view icon, QWidget *parent) : QWidget(parent), m_icon(icon)
{
    markBackdropCover(this, 14);
}

// Equal values stop here, so a refresh that changes nothing costs no layout pass. A change needs
// both calls below: the hint depends on the text's width, and the chip paints its text itself.
void TopBarMetricChip::setValues(const QString &label, const QString &value)
{
    if (label == m_label && value == m_value)
        return;
    m_label = label;
    m_value = value;
    setAccessibleName(label + QStringLiteral(": ") + value);
    updateGeometry();
    update();
}

// Left margin 12, icon 16 and gap 8 make the 36 at which paintEvent starts the text. A widest text
// of 50 gives a chip 100 wide, in which paintEvent has 100 - 36 - 10 = 54 for it. The two fonts
// must stay the same as those in paintEvent, or the text is measured in one size and drawn in
// another.
QSize TopBarMetricChip::sizeHint() const
{
    QFont small = AppTheme::font(TextStyle::labelMedium);
    small.setPointSizeF(10);
    QFont heavy = AppTheme::font(TextStyle::titleMedium);
    heavy.setWeight(QFont::ExtraBold);
    const int text =
        std::max(QFontMetrics(small).horizontalAdvance(m_label), QFontMetrics(heavy).horizontalAdvance(m_value));
    return {12 + 16 + 8 + text + 14, 52};
}

void TopBarMetricChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.setBrush(QColor::fromRgba(AppColors::chipBackground));
    // Moved in by half a pixel, so the one-pixel border lies on whole pixels and none of it falls
    // outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    paintNamedIcon(painter, QRectF(12, (height() - 16) / 2.0, 16, 16), m_icon, QColor::fromRgba(AppColors::primary));
    QFont small = AppTheme::font(TextStyle::labelMedium);
    small.setPointSizeF(10);
    QFont heavy = AppTheme::font(TextStyle::titleMedium);
    heavy.setWeight(QFont::ExtraBold);
    // Both texts share this rectangle, the label held to its top and the value to its bottom, so
    // they need no line heights of their own.
    const QRectF text(36, 6, width() - 36 - 10, height() - 12);
    painter.setFont(small);
    painter.setPen(QColor::fromRgba(AppColors::muted));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, m_label);
    painter.setFont(heavy);
    painter.setPen(QColor::fromRgba(AppColors::ink));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, m_value);
}

// Widgets are added to the flow in the order they appear in the row. Most texts stay empty until
// the first setInputs, which also decides the selector's size.
ProfileTopBar::ProfileTopBar(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("profileTopBar"));
    auto *flow = new FlowLayout(this, kItemSpacing, kItemSpacing);
    flow->setContentsMargins(0, 0, 0, 0);

    m_badgeTile = new QWidget(this);
    m_badgeTile->setObjectName(QStringLiteral("profileBadgeTile"));
    m_badgeTile->setAttribute(Qt::WA_StyledBackground);
    m_badgeTile->setFixedSize(64, 64);
    // Bound to the tile's object name, so the border and background do not spread to the badge
    // inside it.
    m_badgeTile->setStyleSheet(
        QStringLiteral("#profileBadgeTile { background: %1; border: 1px solid %2; "
                       "border-radius: 18px; }")
            .arg(QColor::fromRgba(AppColors::chipBackground).name(), QColor::fromRgba(AppColors::hairline).name()));
    auto *badgeLayout = new QVBoxLayout(m_badgeTile);
    // 64 less 9 on each side leaves 46, the badge's own size.
    badgeLayout->setContentsMargins(9, 9, 9, 9);
    badgeLayout->addWidget(new RiveAccentBadge(46, RiveAccentBadge::defaultAsset, m_badgeTile), 0, Qt::AlignCenter);
    flow->addWidget(m_badgeTile);

    m_selector = new QPushButton(this);
    m_selector->setObjectName(QStringLiteral("profileSelector"));
    m_selector->setCursor(Qt::PointingHandCursor);
    m_selector->setProperty("outlined", true);
    m_selector->setMinimumHeight(64);
    m_selector->setStyleSheet(QStringLiteral("QPushButton { border-radius: 18px; padding: 0; }"));
    auto *selectorLayout = new QHBoxLayout(m_selector);
    selectorLayout->setContentsMargins(14, 8, 12, 8);
    selectorLayout->setSpacing(10);
    auto *dashboard = new MaterialIconView("dashboard", 22, QColor::fromRgba(AppColors::primary), false, m_selector);
    auto *texts = new QVBoxLayout;
    // Kept in a member because setInputs has to drop this column's cached size whenever the texts
    // change.
    m_selectorTexts = texts;
    texts->setSpacing(0);
    m_selectorCaption = new QLabel(m_selector);
    m_selectorCaption->setFont(AppTheme::font(TextStyle::labelMedium));
    m_selectorCaption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    m_selectorName = new ElidedLabel(m_selector);
    m_selectorName->setObjectName(QStringLiteral("selectedProfileName"));
    QFont nameFont = AppTheme::font(TextStyle::titleMedium);
    nameFont.setWeight(QFont::Bold);
    m_selectorName->setFont(nameFont);
    texts->addWidget(m_selectorCaption);
    texts->addWidget(m_selectorName);
    auto *arrow = new MaterialIconView("arrow_drop_down", 22, QColor::fromRgba(AppColors::ink), false, m_selector);
    selectorLayout->addWidget(dashboard);
    selectorLayout->addLayout(texts);
    selectorLayout->addWidget(arrow);
    // The labels lie over the button; with this set, the mouse goes through them and a click on
    // the name still presses it.
    for (QLabel *label : {m_selectorCaption, static_cast<QLabel *>(m_selectorName)})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    flow->addWidget(m_selector);
    // Not attached with setMenu: openSelector decides on each click whether this menu or the
    // filtered popup opens.
    m_selectorMenu = new QMenu(this);
    m_selectorMenu->setObjectName(QStringLiteral("profileSelectorMenu"));
    connect(m_selector, &QPushButton::clicked, this, &ProfileTopBar::openSelector);

    m_profilesChip = new TopBarMetricChip("grid_view", this);
    m_profilesChip->setObjectName(QStringLiteral("profilesMetric"));
    m_actionsChip = new TopBarMetricChip("radio_button_checked", this);
    m_actionsChip->setObjectName(QStringLiteral("actionsMetric"));
    flow->addWidget(m_profilesChip);
    flow->addWidget(m_actionsChip);

    m_newProfile = new QToolButton(this);
    m_newProfile->setObjectName(QStringLiteral("newProfile"));
    m_newProfile->setIcon(namedIcon("add", QColor::fromRgba(AppColors::ink), 22));
    m_newProfile->setIconSize(QSize(22, 22));
    m_newProfile->setFixedSize(48, 48);
    m_newProfile->setCursor(Qt::PointingHandCursor);
    connect(m_newProfile, &QToolButton::clicked, this, [this] {
        // Copied out before the call. The callback may lead back into setInputs, which replaces
        // m_inputs, and the function would then be destroyed while it runs.
        if (const auto callback = m_inputs.onNewProfile)
            callback();
    });
    flow->addWidget(m_newProfile);

    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("profileMore"));
    m_more->setIcon(namedIcon("more_vert", QColor::fromRgba(AppColors::ink), 22));
    m_more->setIconSize(QSize(22, 22));
    m_more->setFixedSize(48, 48);
    m_more->setCursor(Qt::PointingHandCursor);
    m_moreMenu = new MoreMenu(this);
    m_moreMenu->setObjectName(QStringLiteral("profileMoreMenu"));
    // The entries get the 48 pixels of height that the bar's round of tool buttons has.
    m_moreMenu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; }"));
    connect(m_more, &QToolButton::clicked, this,
            [this] { m_moreMenu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    flow->addWidget(m_more);
}

void ProfileTopBar::setInputs(Inputs inputs)
{
    // Has to be first: everything below reads m_inputs, and shown points into its list.
    m_inputs = std::move(inputs);
    const AppStrings strings = AppStrings::of(m_scope);
    const ProfilePreview *shown = shownEntry(m_inputs);
    m_selector->setToolTip(strings.t(QStringLiteral("Select profile"), QStringLiteral("プロファイルを選択")));
    m_selectorCaption->setText(strings.t(QStringLiteral("Selected Profile"), QStringLiteral("選択中のプロファイル")));
    m_selectorName->setFullText(
        shown ? QString::fromStdString(shown->name)
              : strings.t(QStringLiteral("Select a profile"), QStringLiteral("プロファイルを選択")));
    m_selector->setAccessibleName(m_selectorCaption->text() + QStringLiteral(": ") + m_selectorName->fullText());
    // A push button sizes itself by its own text, not by the labels laid out inside it. The
    // labels' column keeps the size of the old texts until the next layout pass: drop it first.
    m_selectorTexts->invalidate();
    fitSelector(width());
    m_profilesChip->setValues(strings.t(QStringLiteral("Profiles"), QStringLiteral("プロファイル")),
                              QString::number(m_inputs.profiles.size()));
    // Counts the actions of the profile named in the selector, which may be the fallback one, and
    // not of all profiles.
    m_actionsChip->setValues(strings.t(QStringLiteral("Actions"), QStringLiteral("アクション")),
                             QString::number(shown ? shown->actionCount : 0));
    m_newProfile->setToolTip(strings.t(QStringLiteral("New profile"), QStringLiteral("新しいプロファイル")));
    m_newProfile->setAccessibleName(m_newProfile->toolTip());
    // A missing callback is how the owner says that an action is not available; the further
    // actions follow the same rule.
    m_newProfile->setEnabled(bool(m_inputs.onNewProfile));
    m_more->setAccessibleName(QStringLiteral("More"));
    updateGeometry();
    // Both rebuilds return at once while their menu is open, and leave it untouched when nothing
    // in it would change, so calling setInputs often is cheap.
    rebuildSelectorMenu();
    rebuildMoreMenu();
}

// Counts the profiles other than the selected one to pick the list: 12 open the menu, 13 the
// popup. The entries gathered here serve only the popup, as the menu's were made by
// rebuildSelectorMenu.
void ProfileTopBar::openSelector()
{
    std::vector<ProfileSelectorPopup::Entry> others;
    for (const ProfilePreview &preview : m_inputs.profiles)
        if (!m_inputs.selectedProfileId || preview.id != *m_inputs.selectedProfileId)
            others.push_back({.id = preview.id,
                              .name = QString::fromStdString(preview.name),
                              .icon = preview.isActive ? starIcon() : QIcon()});
    // In screen coordinates, since the menu and the popup are windows of their own.
    const QRect anchor(m_selector->mapToGlobal(QPoint(0, 0)), m_selector->size());
    if (others.size() <= kMenuMostEntries) {
        m_selectorMenu->popup(anchor.bottomLeft() + QPoint(0, 1));
        return;
    }
    // Made on first need and then kept, so the signal is connected once and a choice does not call
    // the callback several times.
    if (!m_selectorPopup) {
        m_selectorPopup = new ProfileSelectorPopup(this);
        connect(m_selectorPopup, &ProfileSelectorPopup::chosen, this, [this](const QString &id) {
            if (const auto callback = m_inputs.onSelectProfile)
                callback(id.toStdString());
        });
    }
    // Filled anew at each opening, so the popup has the current names, star and language; this
    // must precede popUp, which measures the rows.
    m_selectorPopup->setEntries(others, AppStrings::of(m_scope));
    m_selectorPopup->popUp(anchor);
}

void ProfileTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSelector(width());
}

// Asking has an effect: the selector stays fitted to the width asked about until fitSelector runs
// again, so a caller that tries several widths should end with the one it will set.
int ProfileTopBar::heightForWidth(int width) const
{
    // The owner asks before it sets the width: the selector is fitted to that width first, so
    // the answer is the bar's height once laid out there.
    const_cast<ProfileTopBar *>(this)->fitSelector(width);
    return QWidget::heightForWidth(width);
}

void ProfileTopBar::fitSelector(int width)
{
    // The selector takes what the row's other items leave, so a long name is cut (with an
    // ellipsis) instead of wrapping the bar onto more rows; it never gets narrower than 180.
    int others = 0;
    // Counts the gaps: the selector is not in the list, so five others mean five gaps. In a bar of
    // 1000 whose others take 400, the room is 1000 - 400 - 60 - 64 = 476. In a bar of 600 it would
    // be 76, below 180, so the room becomes 600 - 64 - 12 - 8 = 516, a line shared with the badge
    // alone.
    int items = 0;
    for (QWidget *item : {static_cast<QWidget *>(m_badgeTile), static_cast<QWidget *>(m_profilesChip),
                          static_cast<QWidget *>(m_actionsChip), static_cast<QWidget *>(m_newProfile),
                          static_cast<QWidget *>(m_more)}) {
        others += item->sizeHint().width();
        ++items;
    }
    // Some room spare: the buttons' own widths may differ a little from their hints.
    int room = width - others - items * kItemSpacing - kSpareRoom;
    // Too narrow for one row whatever the selector does: the bar wraps, and the selector may take
    // the line it shares with the badge.
    if (room < kSelectorMinimumWidth)
        room = width - m_badgeTile->sizeHint().width() - kItemSpacing - 8;
    // Asks the layout inside the button, which knows the labels and icons; the button's own hint
    // would not count them.
    const QSize natural = m_selector->layout()->sizeHint().expandedTo(QSize(kSelectorMinimumWidth, 64));
    // The width wanted, cut to the room but not below the minimum. With room for 476, a name that
    // needs 300 gets 300 and one that needs 600 gets 476 and an ellipsis. In a bar of 200 the room
    // is only 116 and the selector stays at 180.
    const QSize fitted(std::max(kSelectorMinimumWidth, std::min(natural.width(), room)), natural.height());
    // setFixedSize starts a new layout pass, which can come back here through resizeEvent or
    // heightForWidth; finding the size already right ends the round. The minimum is compared too,
    // because a button can happen to have this size without being fixed to it.
    if (m_selector->size() != fitted || m_selector->minimumSize() != fitted)
        m_selector->setFixedSize(fitted);
}

// Works in three steps: find or make an entry for each profile except the selected one, sort out
// the entries left over, then turn the menu's present list into the wanted one with as few changes
// as it can.
void ProfileTopBar::rebuildSelectorMenu()
{
    // An open menu stays as the user sees it until it closes.
    if (m_selectorMenu->isVisible())
        return;
    const AppStrings strings = AppStrings::of(m_scope);
    // One entry per profile, kept across refreshes: choosing a profile swaps two entries instead
    // of making the whole menu again (and never deletes the entry whose signal is running).
    std::unordered_map<std::string, QAction *> kept;
    // Leaves the member map empty and every old entry in kept. An entry that is used again moves
    // back, so what remains in kept at the end belongs to no listed profile or to the selected
    // one.
    kept.swap(m_selectorEntries);
    QList<QAction *> wanted;
    for (const ProfilePreview &preview : m_inputs.profiles) {
        if (m_inputs.selectedProfileId && preview.id == *m_inputs.selectedProfileId)
            continue;
        // A new id puts a null pointer into the map, and the reference lets the lines below fill
        // it in place.
        QAction *&entry = m_selectorEntries[preview.id];
        if (const auto found = kept.find(preview.id); found != kept.end()) {
            entry = found->second;
            kept.erase(found);
        }
        if (!entry) {
            entry = new QAction(this);
            entry->setData(QString::fromStdString(preview.id));
            // Captured by value, as the preview belongs to a list that the next setInputs replaces
            // while the entry lives on.
            const std::string id = preview.id;
            connect(entry, &QAction::triggered, this, [this, id] {
                if (const auto callback = m_inputs.onSelectProfile)
                    callback(id);
            });
        }
        const QString name = QString::fromStdString(preview.name);
        // Measured in the menu's own font. The comparison below uses the shortened text, since the
        // full name would differ from a cut entry on every refresh and set it again for nothing.
        const QString shownName = m_selectorMenu->fontMetrics().elidedText(name, Qt::ElideRight, kMenuEntryWidth);
        if (entry->text() != shownName) {
            entry->setText(shownName);
            entry->setToolTip(name);
        }
        // An active profile needs an icon that is there and visible, any other an empty one that
        // is hidden. Either half being off sets both, and a matching entry is left alone.
        if (entry->isIconVisibleInMenu() != preview.isActive || entry->icon().isNull() == preview.isActive) {
            entry->setIcon(preview.isActive ? starIcon() : QIcon());
            entry->setIconVisibleInMenu(preview.isActive);
        }
        wanted.append(entry);
    }
    // Entries of profiles that are neither listed nor shown any more.
    for (auto &[id, entry] : kept) {
        // The selected profile's entry is out of the menu but stays in the map, ready for when
        // another profile is chosen. The rest go by deleteLater, because this can run inside the
        // triggered signal of one of them.
        if (m_inputs.selectedProfileId && id == *m_inputs.selectedProfileId)
            m_selectorEntries[id] = entry;
        else
            entry->deleteLater();
    }
    // A disabled line stands in when there is nothing to choose, as a menu without entries would
    // open as nothing. It is made once, but its text is set each time in case the language has
    // changed.
    if (wanted.isEmpty()) {
        if (!m_noOtherProfiles) {
            m_noOtherProfiles = new QAction(this);
            m_noOtherProfiles->setEnabled(false);
        }
        m_noOtherProfiles->setText(
            strings.t(QStringLiteral("No other profiles"), QStringLiteral("他のプロファイルはありません")));
        wanted.append(m_noOtherProfiles);
    }
    // The same entries in the same order need no change to the menu; new names and icons have
    // already been set on the entries themselves.
    const QList<QAction *> shown = m_selectorMenu->actions();
    if (shown == wanted)
        return;
    // After round i the first i + 1 entries are the wanted ones. From A, C to B, C: B goes in
    // before A, giving B, A, C; then C, already in the menu, is moved before A, giving B, C, A.
    // The loop after this one takes off the A left at the end.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // Read again in each round, as an insertion shifts the positions behind it.
        const QList<QAction *> now = m_selectorMenu->actions();
        if (i < now.size() && now[i] == wanted[i])
            continue;
        m_selectorMenu->insertAction(i < now.size() ? now[i] : nullptr, wanted[i]);
    }
    // Walks a copy of the list, so taking entries out does not disturb the index. Removal does not
    // delete an entry: the selected profile's may be one of these and is still held in the map.
    const QList<QAction *> now = m_selectorMenu->actions();
    for (qsizetype i = wanted.size(); i < now.size(); ++i)
        m_selectorMenu->removeAction(now[i]);
}

void ProfileTopBar::rebuildMoreMenu()
{
    if (m_moreMenu->isVisible())
        return;
    const AppStrings strings = AppStrings::of(m_scope);
    // The items' texts and which of them are enabled: the menu is made again only when they change.
    const QString shown = strings.t(QStringLiteral("Import JSON"), QStringLiteral("JSON を読み込む"))
                          + QChar(bool(m_inputs.onImport) ? '1' : '0') + QChar(bool(m_inputs.onExport) ? '1' : '0')
                          + QChar(bool(m_inputs.onEditProfile) ? '1' : '0')
                          + QChar(bool(m_inputs.onSetActive) ? '1' : '0')
                          + QChar(bool(m_inputs.onDeleteProfile) ? '1' : '0');
    // The text carries the language and the five digits tell which callbacks are set, in the order
    // import, export, edit, set active, delete. "Import JSON11010" stands for an English menu in
    // which editing and deleting are disabled. An item that gets a new condition needs its own
    // digit, or the menu would not follow it.
    if (shown == m_moreMenuShows && !m_moreMenu->actions().isEmpty())
        return;
    m_moreMenuShows = shown;
    m_moreMenu->clear();
    // The value does three jobs: data, object name and the key that chooseMoreValue compares, so
    // it must be spelled alike in both places. The text is free to change with the language.
    const auto add = [this](const QString &text, const char *value, std::string_view icon, bool enabled,
                            QRgb color = AppColors::ink) {
        QAction *action = m_moreMenu->addAction(namedIcon(icon, QColor::fromRgba(color), 18), text);
        action->setData(QLatin1String(value));
        action->setObjectName(QLatin1String(value));
        action->setEnabled(enabled);
        // This property is what MoreMenu reads to draw the text red, so the error colour alone
        // marks an item as destructive.
        action->setProperty("destructive", color == AppColors::error);
        const QString chosen = QLatin1String(value);
        connect(action, &QAction::triggered, this, [this, chosen] { chooseMoreValue(chosen); });
    };
    add(strings.t(QStringLiteral("Import JSON"), QStringLiteral("JSON を読み込む")), "import", "file_upload",
        bool(m_inputs.onImport));
    add(strings.t(QStringLiteral("Export JSON"), QStringLiteral("JSON を書き出す")), "export", "file_download",
        bool(m_inputs.onExport));
    add(strings.t(QStringLiteral("Edit profile"), QStringLiteral("プロファイルを編集")), "edit", "edit",
        bool(m_inputs.onEditProfile));
    add(strings.t(QStringLiteral("Set as active"), QStringLiteral("アクティブに設定")), "primary", "star",
        bool(m_inputs.onSetActive));
    m_moreMenu->addSeparator();
    add(strings.t(QStringLiteral("Delete profile"), QStringLiteral("プロファイルを削除")), "delete", "delete_outline",
        bool(m_inputs.onDeleteProfile), AppColors::error);
}

// Looks the callback up by key only now, so a menu that was not made again still reaches the
// latest inputs. "primary" is the key of "Set as active". An unknown key or an unset callback
// leaves the function empty, and nothing happens.
void ProfileTopBar::chooseMoreValue(const QString &value)
{
    std::function<void()> callback;
    if (value == QLatin1String("import"))
        callback = m_inputs.onImport;
    else if (value == QLatin1String("export"))
        callback = m_inputs.onExport;
    else if (value == QLatin1String("edit"))
        callback = m_inputs.onEditProfile;
    else if (value == QLatin1String("primary"))
        callback = m_inputs.onSetActive;
    else if (value == QLatin1String("delete"))
        callback = m_inputs.onDeleteProfile;
    // Calls the local copy, so it stays alive even if the callback replaces m_inputs.
    if (callback)
        callback();
}

} // namespace bruneld
