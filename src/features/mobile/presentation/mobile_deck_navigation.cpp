/*
 * Three exclusive buttons lie over a rounded bar that is painted through a kept picture. A click
 * goes out as chosen with the button's index and leaves m_selected as it was; the owner answers
 * with setSelected, which records the tab and moves the highlight. refresh puts the labels into
 * the current language and can be called again whenever that changes. The fixed offsets in the
 * buttons' painting fit the height the bar leaves them, so the two have to change together.
 */
#include "features/mobile/presentation/mobile_deck_navigation.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/common/painters/material_icon_painter.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace bruneld {

namespace {

// One tab's button. Auto-exclusion works among the children of one parent, so the three must share
// the bar as their parent for checking one to uncheck the others.
class Destination final : public QAbstractButton
{
public:
    Destination(std::string_view ligature, QWidget *parent) : QAbstractButton(parent), m_ligature(ligature)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The end ones reach into the bar's rounded corners, which the backdrop's frames repaint;
        // the button draws nothing there.
        if (!event->region().intersects(inkBounds()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = QColor::fromRgba(AppColors::navigationInk);
        QColor faded = ink;
        faded.setAlphaF(0.64);
        const QColor color = isChecked() ? ink : faded;
        if (isChecked()) {
            QColor pill = QColor::fromRgba(AppColors::primary);
            pill.setAlphaF(0.28);
            painter.setBrush(pill);
            painter.setPen(Qt::NoPen);
            // In a button 120 wide the pill runs from x 32 to 88 and from y 6 to 34. Its radius of
            // 14 is half its height, so the ends are half circles, and the icon sits inside it
            // from y 8 to 32.
            painter.drawRoundedRect(QRectF(width() / 2.0 - 28, 6, 56, 28), 14, 14);
        }
        const MaterialIcon icon{
            0, {}, m_ligature, isChecked() ? MaterialIconStyle::filled : MaterialIconStyle::outlined};
        paintMaterialIcon(painter, QRectF(width() / 2.0 - 12, 8, 24, 24), icon, color);
        painter.setFont(labelFont());
        painter.setPen(color);
        painter.drawText(QRectF(0, 36, width(), height() - 38), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QFont labelFont() const
    {
        QFont font = AppTheme::font(TextStyle::labelMedium);
        font.setWeight(isChecked() ? QFont::ExtraBold : QFont::Bold);
        return font;
    }

    // The pill, the icon and the label, all centred, with a pixel or two to spare.
    QRect inkBounds()
    {
        // The check decides the font's weight and the text decides the rest of the width, so the
        // pair is the key: the label is measured again when either changes, not on each repaint.
        const std::pair<bool, QString> label(isChecked(), text());
        if (label != m_measured) {
            m_labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
            m_measured = label;
        }
        // A label 75 wide gives 38 + 2 = 40, a rectangle of 80. One 30 wide gives 15, less than
        // the pill's half of 28, so the rectangle is 60. The added 1 rounds an odd width up.
        const int half = std::max(28, (m_labelWidth + 1) / 2) + 2;
        return QRect(width() / 2 - half, 4, 2 * half, height() - 4);
    }

    std::string_view m_ligature;
    std::pair<bool, QString> m_measured; // checked, label: what m_labelWidth is of
    int m_labelWidth = 0;
};

} // namespace

MobileDeckNavigation::MobileDeckNavigation(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("mobileDeckNavigation"));
    setFixedHeight(barHeight + marginTop + marginBottom);
    // The bar is opaque: the backdrop's motion behind it is never seen.
    markBackdropCover(this, 24, QMargins(marginSide, marginTop, marginSide, marginBottom), true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(marginSide + 6, marginTop + 4, marginSide + 6, marginBottom + 4);
    layout->setSpacing(0);
    constexpr std::array<std::string_view, 3> icons{"qr_code_scanner", "tune", "settings"};
    constexpr std::array<const char *, 3> keys{"mobile-nav-pair", "mobile-nav-controller", "mobile-nav-settings"};
    for (int index = 0; index < 3; ++index) {
        auto *button = new Destination(icons[static_cast<std::size_t>(index)], this);
        button->setObjectName(QString::fromLatin1(keys[static_cast<std::size_t>(index)]));
        // A press or click() emits clicked, setChecked does not, so setSelected never sends chosen
        // back to the owner that called it.
        connect(button, &QAbstractButton::clicked, this, [this, index] { Q_EMIT chosen(index); });
        layout->addWidget(button);
        m_buttons[static_cast<std::size_t>(index)] = button;
    }
    m_buttons[0]->setChecked(true);
    refresh();
}

// An index outside 0 to 2 leaves the selection as it is.
void MobileDeckNavigation::setSelected(int index)
{
    if (index < 0 || index > 2)
        return;
    m_selected = index;
    m_buttons[static_cast<std::size_t>(index)]->setChecked(true);
    update();
}

void MobileDeckNavigation::refresh()
{
    const std::array<QString, 3> labels{
        pickText(m_scope, QStringLiteral("Pair"), QStringLiteral("ペア")),
        pickText(m_scope, QStringLiteral("Controller"), QStringLiteral("コントローラー")),
        pickText(m_scope, QStringLiteral("Settings"), QStringLiteral("設定")),
    };
    for (std::size_t index = 0; index < labels.size(); ++index) {
        if (m_buttons[index]->text() == labels[index])
            continue;
        m_buttons[index]->setText(labels[index]);
        m_buttons[index]->setAccessibleName(labels[index]);
    }
}

void MobileDeckNavigation::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The backdrop's frames repaint the rounded corners and the margins: a copy of the kept bar.
    const QRectF frame(marginSide, marginTop, width() - 2 * marginSide, barHeight);
    m_picture.draw(
        painter, frame, 0,
        [&frame](QPainter &on) {
            on.setPen(Qt::NoPen);
            on.setBrush(QColor::fromRgba(AppColors::navigationBackground));
            on.drawRoundedRect(frame, 24, 24);
        },
        event->region());
}

} // namespace bruneld
