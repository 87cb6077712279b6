/*
 * Lays out three equal tab buttons on a painted card and marks the current one. The bar paints the
 * card and the indicator, and the buttons above it paint only their icon and text. A click merely
 * emits tabChosen; the selection moves when setCurrent is called. Both classes keep their painting
 * as a cached picture, redrawn when its key changes.
 */
#include "features/host/presentation/window/host_tab_bar.h"

#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QLinearGradient>
#include <QPainter>

namespace bruneld {

namespace {

// The gap between the bar's edge and its buttons; it leaves the buttons 60 - 2 * 6 = 48 pixels of
// height.
constexpr int kInset = 6;
// Indexed by tab number, as are kIcons and the labels given to setLabels, so the orders must stay
// the same.
constexpr std::array<const char *, HostTabBar::tabCount> kNames{"pairing", "profiles", "settings"};
constexpr std::array<std::string_view, HostTabBar::tabCount> kIcons{"qr_code_2", "tune", "settings"};

} // namespace

HostTabButton::HostTabButton(std::string_view icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void HostTabButton::setShowsIcon(bool shows)
{
    if (shows == m_showsIcon)
        return;
    m_showsIcon = shows;
    update();
}

void HostTabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The selection is otherwise visible only as colour and weight; the description passes it to
    // assistive tools.
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize HostTabButton::sizeHint() const
{
    return QSize(120, HostTabBar::barHeight - 2 * kInset);
}

void HostTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Kept as a picture: the backdrop's frames repaint the bar's rounded ends under the outer
    // buttons fifteen times a second, and shaping the label each time costs more than the rest.
    const QRectF bounds = rect();
    // The tuple is the cache key, so whatever changes the drawing must be part of it, or an
    // outdated picture stays on screen. The icon name can stay out because it is set once, in the
    // constructor.
    m_picture.draw(painter, bounds, std::tuple(text(), m_selected, m_showsIcon), [this](QPainter &picture) {
        QColor ink = QColor::fromRgba(AppColors::navigationInk);
        if (!m_selected)
            ink.setAlphaF(0.56f);
        QFont font = AppTheme::font(TextStyle::labelLarge);
        font.setWeight(m_selected ? QFont::ExtraBold : QFont::Bold);
        const QFontMetrics metrics(font);
        const int iconSize = 20, iconGap = 8;
        const int textWidth = metrics.horizontalAdvance(text());
        // Icon, gap and text are centred as one block. On a button 120 wide with a text of 50, the
        // total is 78, the icon starts at 21 and the text at 49.
        const int total = textWidth + (m_showsIcon ? iconSize + iconGap : 0);
        int x = (width() - total) / 2;
        if (m_showsIcon) {
            paintNamedIcon(picture, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon, ink,
                           m_icon == "qr_code_2");
            x += iconSize + iconGap;
        }
        picture.setFont(font);
        picture.setPen(ink);
        // drawText clips to its rectangle; the two extra pixels leave room for glyphs that reach
        // past the measured advance.
        picture.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    });
}

HostTabBar::HostTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hostTabBar"));
    setFixedHeight(barHeight);
    // Traced along its corners, so that its end buttons are left out of the frames too.
    markBackdropCover(this, cornerRadius, {}, true, true);
    for (int i = 0; i < tabCount; ++i) {
        auto *button = new HostTabButton(kIcons[std::size_t(i)], this);
        button->setObjectName(QStringLiteral("hostTab-") + QLatin1String(kNames[std::size_t(i)]));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT tabChosen(i); });
        m_buttons[std::size_t(i)] = button;
    }
    // Done directly because m_current already starts at 0, so setCurrent(0) would return without
    // selecting anything.
    m_buttons[0]->setSelected(true);
}

void HostTabBar::setLabels(const std::array<QString, tabCount> &labels)
{
    for (int i = 0; i < tabCount; ++i) {
        HostTabButton *button = m_buttons[std::size_t(i)];
        if (button->text() == labels[std::size_t(i)])
            continue;
        button->setText(labels[std::size_t(i)]);
        button->setToolTip(labels[std::size_t(i)]);
        button->setAccessibleName(labels[std::size_t(i)]);
    }
}

void HostTabBar::setShowsIcons(bool shows)
{
    for (HostTabButton *button : m_buttons)
        button->setShowsIcon(shows);
}

void HostTabBar::setCurrent(int index)
{
    // The range check protects paintEvent too, which uses m_current as an array index without
    // testing it.
    if (index == m_current || index < 0 || index >= tabCount)
        return;
    m_current = index;
    for (int i = 0; i < tabCount; ++i)
        m_buttons[std::size_t(i)]->setSelected(i == index);
    // The buttons update themselves, but the indicator belongs to the bar's own picture.
    update();
}

void HostTabBar::resizeEvent(QResizeEvent *)
{
    // The division rounds down, so up to two pixels stay free at the right: a bar 400 wide gives
    // (400 - 12) / 3 = 129 per button and one pixel over.
    const int width = (this->width() - 2 * kInset) / tabCount;
    for (int i = 0; i < tabCount; ++i)
        m_buttons[std::size_t(i)]->setGeometry(kInset + i * width, kInset, width, height() - 2 * kInset);
}

void HostTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tab = m_buttons[std::size_t(m_current)]->geometry();
    const QRectF bounds = rect();
    // The indicator's rectangle is the key, so both a tab change and a new layout cause a redraw.
    m_picture.draw(painter, bounds, tab, [&](QPainter &picture) {
        QColor card = QColor::fromRgba(AppColors::navigationBackground);
        card.setAlphaF(float(AppTheme::cardOpacity));
        picture.setPen(Qt::NoPen);
        picture.setBrush(card);
        picture.drawRoundedRect(bounds, cornerRadius, cornerRadius);
        QLinearGradient gradient(tab.topLeft(), tab.bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(AppColors::primary));
        gradient.setColorAt(1, QColor::fromRgba(AppColors::secondary));
        picture.setBrush(gradient);
        picture.drawRoundedRect(tab, 16, 16);
    });
}

} // namespace bruneld
