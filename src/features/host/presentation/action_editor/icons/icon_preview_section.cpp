/*
 * Shows an action's icon in a preview square with buttons for the icon search and the media menu,
 * plus a checkbox for tinting the image. Data comes in through setInputs, which keeps the action
 * and refreshes all the widgets. Each choice builds a new action from m_action and passes it
 * through hand() to the owner; m_action itself changes only with the next setInputs. The square
 * knows nothing of the dialogs and calls back through onTap and onMenu. The search and file
 * dialogs answer through callbacks, which read m_action when the answer arrives.
 */
#include "features/host/presentation/action_editor/icons/icon_preview_section.h"

#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/host/presentation/action_editor/icons/icon_search_dialog.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/modal_card.h"
#include "shared/media/material_icons.h"
#include "shared/scraping/http_fetch.h"
#include "state/app_state_scope.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr QRgb dangerRed = 0xFFD75A44;

// Draws the entries marked "destructive" in red.
class MediaSourceMenu final : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        // The base call fills the palette, so the red has to be set after it. HighlightedText is
        // among the roles to keep the entry red while it is selected.
        QMenu::initStyleOption(option, action);
        if (action->property("destructive").toBool()) {
            for (const auto role :
                 {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
                option->palette.setColor(role, QColor::fromRgba(dangerRed));
        }
    }
};

// The preview square: the tile's image (tinted where the rule says), a Rive mark, or the
// action's Material icon, with a badge naming the media.
class PreviewSquare final : public QWidget
{
public:
    explicit PreviewSquare(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("iconPreviewSquare"));
        setFixedSize(IconPreviewSection::previewSide, IconPreviewSection::previewSide);
        setCursor(Qt::PointingHandCursor);
    }

    // Takes over a new action and works out the colour, badge and picture once, so that paintEvent
    // only draws.
    void setAction(const ActionDefinition &action)
    {
        m_action = action;
        // The accent is matched against the same surface colour that paintEvent fills the square
        // with; a change to one needs the other.
        m_color = harmonizeAccent(accentColor(action.accentValue), QColor::fromRgba(editorTileSurface));
        m_badge = iconPreviewBadge(action);
        // The old icon is shared and may live on elsewhere, so its signal is cut before the
        // pointer is dropped. Otherwise a picture no longer shown could still cause repaints. On
        // the first call there is no connection and this does nothing.
        disconnect(m_repaint);
        m_icon.reset();
        if (actionHasImage(action)) {
            m_icon = TileIcon::shared(action);
            m_repaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
        }
        // Screen readers hear the media kind the badge shows.
        setAccessibleDescription(m_badge.value_or(QString()));
        update();
    }

    // Set by the section after construction. Either may be empty, so the event handlers test them
    // first.
    std::function<void()> onTap;
    std::function<void(QPoint)> onMenu;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.setBrush(QColor::fromRgba(editorTileSurface));
        painter.drawRoundedRect(box, 20, 20);
        // m_icon is set only for an action with an image, so the image is drawn even when there is
        // a Rive file too, while the badge then says "Rive".
        if (m_icon) {
            // The tile icon shows the Material icon itself when the picture does not load.
            m_icon->paint(painter, QRectF(rect()).adjusted(12, 12, -12, -12), m_color);
        } else if (actionHasRive(m_action)) {
            paintNamedIcon(painter, QRectF(width() / 2.0 - 16, 16, 32, 32), "animation", m_color);
            QFont font(AppTheme::fontFamily);
            font.setPointSizeF(8);
            painter.setFont(font);
            painter.setPen(QColor(255, 255, 255, 190));
            painter.drawText(QRectF(0, 50, width(), 14), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral(".riv"));
        } else {
            // The code point is stored as a signed 64-bit number; clamping keeps the conversion
            // from wrapping, so -1 becomes 0 and not a huge value.
            const auto codePoint = std::uint32_t(std::clamp<std::int64_t>(m_action.iconCodePoint, 0, 0xFFFFFFFF));
            paintMaterialIcon(painter, QRectF(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36),
                              materialIconForCodePoint(codePoint), m_color);
        }
        if (m_badge) {
            QFont font(AppTheme::fontFamily);
            font.setPointSizeF(7);
            font.setBold(true);
            painter.setFont(font);
            const QFontMetricsF metrics(font);
            // 5 px of room on each side of the text. A label 20 px wide gives a badge of 30, which
            // starts 35 px from the right edge and so ends 5 px short of it. The corner radius of
            // 9 is half the height, which makes the ends round.
            const qreal w = metrics.horizontalAdvance(*m_badge) + 10;
            const QRectF badge(width() - w - 5, height() - 18 - 5, w, 18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 170));
            painter.drawRoundedRect(badge, 9, 9);
            painter.setPen(QColor(255, 255, 255));
            painter.drawText(badge, Qt::AlignCenter, *m_badge);
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the square cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (onMenu)
            onMenu(event->globalPos());
    }

private:
    ActionDefinition m_action;
    QColor m_color;
    std::optional<QString> m_badge;
    std::shared_ptr<TileIcon> m_icon;
    QMetaObject::Connection m_repaint;
};

QToolButton *smallButton(std::string_view icon, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(namedIcon(icon, QColor::fromRgba(AppColors::ink), 18));
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the row and the checkbox and connects them; texts and the action come only with
// setInputs, so the section has to be given inputs before it shows anything useful. The square is
// held as a plain QWidget since its class is local to this file, hence the casts.
IconPreviewSection::IconPreviewSection(AppStateScope &scope, HostFileDialogs &fileDialogs, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_fileDialogs(&fileDialogs)
    , m_libraryButton(smallButton("add", QStringLiteral("iconLibraryButton"), this))
    , m_square(new PreviewSquare(this))
    , m_sourceButton(smallButton("arrow_drop_down", QStringLiteral("mediaSourceButton"), this))
    , m_tint(new QCheckBox(this))
{
    setObjectName(QStringLiteral("iconPreviewSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_libraryButton);
    row->addWidget(m_square);
    row->addWidget(m_sourceButton);
    row->addStretch(1);
    layout->addLayout(row);
    m_tint->setObjectName(QStringLiteral("imageTintSwitch"));
    layout->addWidget(m_tint);

    auto *square = static_cast<PreviewSquare *>(m_square);
    square->onTap = [this] { openIconSearch(); };
    square->onMenu = [this](QPoint at) { showMediaSourceMenu(at); };
    connect(m_libraryButton, &QToolButton::clicked, this, [this] { openIconSearch(); });
    connect(m_sourceButton, &QToolButton::clicked, this,
            [this] { showMediaSourceMenu(m_sourceButton->mapToGlobal(QPoint(0, m_sourceButton->height()))); });
    // clicked: the user's toggles only, not our own setChecked.
    connect(m_tint, &QCheckBox::clicked, this, [this](bool on) { hand(actionWithImageTint(m_action, on)); });
}

// As a child the menu would be deleted anyway, but only after this class's members are gone.
// Closing it here takes it off the screen while they still exist.
IconPreviewSection::~IconPreviewSection()
{
    if (m_menu)
        m_menu->close();
}

void IconPreviewSection::setInputs(const ActionDefinition &action, OnChanged onChanged)
{
    // Stored before anything else is refreshed. The menu, the search and the tint switch all build
    // their result on this copy.
    m_action = action;
    m_onChanged = std::move(onChanged);
    // The strings are looked up on each call, so a change of language shows with the next
    // setInputs.
    const AppStrings s = AppStrings::of(m_scope);
    const QString library = s.t(QStringLiteral("Icon Library"), QStringLiteral("アイコンライブラリ"));
    m_libraryButton->setToolTip(library);
    m_libraryButton->setAccessibleName(library);
    // A tap on the preview opens the library too.
    m_square->setAccessibleName(library);
    const QString source = s.t(QStringLiteral("Media Source"), QStringLiteral("メディアソース"));
    m_sourceButton->setToolTip(source);
    m_sourceButton->setAccessibleName(source);
    static_cast<PreviewSquare *>(m_square)->setAction(action);
    m_tint->setText(s.t(QStringLiteral("Tint image with accent"), QStringLiteral("画像をアクセント色で着色")));
    m_tint->setAccessibleName(m_tint->text());
    // Tinting applies to images only, so the switch is hidden for an action without one.
    m_tint->setVisible(actionHasImage(action));
    // The tile look's own rule on the trimmed path, so switch and tiles agree.
    m_tint->setChecked(TileIconLook::of(action).tint);
}

// Passes the new action on without showing it. Until the owner calls setInputs with it, the
// section keeps displaying the old one.
void IconPreviewSection::hand(const ActionDefinition &next)
{
    if (m_onChanged)
        m_onChanged(next);
}

void IconPreviewSection::openIconSearch()
{
    // One search at a time: while a card is open, further taps do nothing. Once it has finished,
    // the next tap opens a new one.
    if (m_searchCard && !m_searchCard->isFinished())
        return;
    m_searchCard = IconSearchDialog::open(this, m_scope, HttpFetchLimits{}, [this](const QString &imageUrl) {
        // Built on the action shown when the pick arrives: edits made meanwhile stay.
        hand(actionWithSearchedImage(m_action, imageUrl));
    });
}

void IconPreviewSection::showMediaSourceMenu(const QPoint &globalPosition)
{
    // A menu still open from an earlier call is closed first, so two never show together.
    if (m_menu)
        m_menu->close();
    const AppStrings s = AppStrings::of(m_scope);
    auto *menu = new MediaSourceMenu(this);
    menu->setObjectName(QStringLiteral("mediaSourceMenu"));
    // Each call builds a new menu that deletes itself on closing. This way the entries follow the
    // current action, with Remove there only when it has media.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MediaSourceEntry entry : mediaSourceMenuEntries(m_action)) {
        QAction *item = nullptr;
        switch (entry) {
        case MediaSourceEntry::image:
            item = menu->addAction(namedIcon("image", QColor::fromRgba(AppColors::ink)),
                                   s.t(QStringLiteral("Image File"), QStringLiteral("画像ファイル")));
            break;
        case MediaSourceEntry::gif:
            item = menu->addAction(namedIcon("gif_box", QColor::fromRgba(AppColors::ink)),
                                   s.t(QStringLiteral("GIF Animation"), QStringLiteral("GIF アニメーション")));
            break;
        case MediaSourceEntry::rive:
            item = menu->addAction(
                namedIcon("animation", QColor::fromRgba(AppColors::ink)),
                s.t(QStringLiteral("Rive Animation (.riv)"), QStringLiteral("Rive アニメーション (.riv)")));
            break;
        case MediaSourceEntry::clear:
            // The clear entry comes last in the list, so the separator sets it apart from the file
            // choices.
            menu->addSeparator();
            item = menu->addAction(namedIcon("delete", QColor::fromRgba(dangerRed)),
                                   s.t(QStringLiteral("Remove"), QStringLiteral("削除")));
            item->setProperty("destructive", true);
            break;
        }
        // The names follow the enum's order, from mediaSource_0 for image to mediaSource_3 for
        // clear. Reordering the enum changes them.
        item->setObjectName(QStringLiteral("mediaSource_%1").arg(int(entry)));
        item->setData(int(entry));
        // The entry is captured by value because the loop variable is gone when the user picks.
        // With the section as context, the connection ends along with it.
        connect(item, &QAction::triggered, this, [this, entry] { choose(entry); });
    }
    m_menu = menu;
    // popup() returns at once, so the choice arrives later through triggered and not as a result
    // here.
    menu->popup(globalPosition);
}

// Remove takes effect at once. The other entries ask for a file first and change the action only
// when one is picked.
void IconPreviewSection::choose(MediaSourceEntry entry)
{
    if (entry == MediaSourceEntry::clear) {
        hand(actionWithMediaSource(m_action, entry, QString()));
        return;
    }
    QStringList patterns;
    // The extensions come bare, so "gif" becomes "*.gif". GIF and Rive have a single pattern,
    // which is used as the filter as it is; the image kinds are joined into one, like "Image File
    // (*.png *.jpg ...)".
    for (const QString &extension : mediaSourceFileExtensions(entry))
        patterns << QStringLiteral("*.") + extension;
    const AppStrings s = AppStrings::of(m_scope);
    const QString title =
        entry == MediaSourceEntry::rive
            ? s.t(QStringLiteral("Rive Animation (.riv)"), QStringLiteral("Rive アニメーション (.riv)"))
        : entry == MediaSourceEntry::gif ? s.t(QStringLiteral("GIF Animation"), QStringLiteral("GIF アニメーション"))
                                         : s.t(QStringLiteral("Image File"), QStringLiteral("画像ファイル"));
    // One filter for every extension of the kind: as separate filters the dialog would list only
    // the first of them until the user picked another.
    const QStringList filters{patterns.size() == 1
                                  ? patterns.front()
                                  : QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' ')))};
    m_fileDialogs->openFile(this, title, filters, [this, entry](std::optional<QString> path) {
        // No path, or an empty one, leaves the action as it was. Otherwise the result is built on
        // the action shown at that moment, not on the one from when the dialog opened.
        if (path && !path->isEmpty())
            hand(actionWithMediaSource(m_action, entry, *path));
    });
}

} // namespace bruneld
