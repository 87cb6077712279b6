/*
 * Shows one of two faces on a rounded, self-painted surface: a status panel built from child
 * widgets, or the newest camera frame under a reticle. showPanel and showPicture flip m_picture,
 * and paintEvent, setFrame and leastHeightFor read it to know which face counts. Both a new panel
 * state and a resize run fitTitle and then fitPanel, because the title's line breaks change the
 * height that fitPanel has to share out. An owner that sizes the block through setBlockHeight
 * should call it again after the panel's texts change, since the least height is measured from
 * them.
 */
#include "features/mobile/presentation/camera_block.h"

#include "app/app_theme.h"
#include "app/balanced_wrap.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/mobile/presentation/scanner_reticle.h"
#include "features/mobile/presentation/widgets/busy_spinner.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"

#include <QLabel>
#include <QPainter>

#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace bruneld {

namespace {

// The layout margins, the title's wrap width and the height measurement all use this one value; if
// they differed, a text could wrap to more lines than were counted.
constexpr int cameraPanelSideMargin = 24;
// A short block's panel: its margins above and below and its gaps.
constexpr int cameraPanelTightMargin = 12;
constexpr int cameraPanelTightSpacing = 6;

} // namespace

// Starts in the panel state: the reticle is hidden and m_picture is false. The reticle is created
// after the panel, so it stacks above it, and neither is in a layout of the block; resizeEvent
// sizes them.
CameraBlock::CameraBlock(TimerSource &timers, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraBlock"));
    setFixedHeight(blockHeight);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("cameraStatusPanel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(cameraPanelSideMargin, 24, cameraPanelSideMargin, 24);
    layout->setSpacing(12);
    // This stretch and the one at the end share the spare height, which keeps the parts centred in
    // a tall block.
    layout->addStretch(1);
    m_icon = new QLabel(m_panel);
    m_icon->setObjectName(QStringLiteral("cameraStatusIcon"));
    m_icon->setFont(materialIconFont(MaterialIconStyle::filled, 48));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_spinner = new BusySpinner(timers, Qt::white, 44, m_panel);
    m_spinner->setObjectName(QStringLiteral("cameraStatusSpinner"));
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_title = new QLabel(m_panel);
    m_title->setObjectName(QStringLiteral("cameraStatusTitle"));
    m_title->setFont(AppTheme::font(TextStyle::titleLarge));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(m_title);
    m_line = new QLabel(m_panel);
    m_line->setObjectName(QStringLiteral("cameraStatusLine"));
    m_line->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    m_line->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
    layout->addWidget(m_line);
    m_scanAgain = new QPushButton(m_panel);
    m_scanAgain->setObjectName(QStringLiteral("mobile-scan-again-button"));
    m_scanAgain->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: 1px solid rgba(255, 255, 255, 150); border-radius: 18px;"
                       " padding: 8px 18px; background: transparent; }"));
    m_scanAgain->setFont(AppTheme::font(TextStyle::labelLarge));
    m_scanAgain->setIcon(glyphIcon("qr_code_scanner", Qt::white));
    connect(m_scanAgain, &QPushButton::clicked, this, &CameraBlock::scanAgainClicked);
    layout->addWidget(m_scanAgain, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    m_reticle = new ScannerReticle(timers, this);
    m_reticle->setObjectName(QStringLiteral("cameraReticle"));
    m_reticle->hide();
}

// Sets the texts and visibility first and fits afterwards, because panelHeight measures the labels
// as they are now. The panel is shown last, already in its final form.
void CameraBlock::showPanel(const StatusPanelView &panel, const QString &scanAgainText)
{
    m_picture = false;
    m_reticle->hide();
    // A spinner takes the icon's place, so at most one of the two is wanted. These flags keep the
    // wish apart from the actual visibility, which fitPanel may turn off for lack of height.
    m_iconWanted = !panel.spinner && !panel.icon.isEmpty();
    m_spinnerWanted = panel.spinner;
    if (m_icon->text() != panel.icon)
        m_icon->setText(panel.icon);
    m_icon->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(panel.iconColor).name()));
    m_spinner->setColor(QColor::fromRgba(panel.iconColor));
    m_titleText = panel.title;
    fitTitle();
    m_line->setVisible(!panel.line.isEmpty());
    if (m_line->text() != panel.line)
        m_line->setText(panel.line);
    m_scanAgain->setVisible(panel.scanAgain);
    if (m_scanAgain->text() != scanAgainText) {
        m_scanAgain->setText(scanAgainText);
        m_scanAgain->setAccessibleName(scanAgainText);
    }
    fitPanel();
    m_panel->show();
    update();
}

// A frame stored earlier through setFrame appears at once; without one the block shows its plain
// background under the reticle.
void CameraBlock::showPicture()
{
    m_picture = true;
    m_panel->hide();
    m_reticle->show();
    update();
}

void CameraBlock::setBlockHeight(int height, int width)
{
    // The need of the texts is applied after the clamp and wins over both bounds: a request of 100
    // becomes 150, but with texts that need 340 the block becomes 340, above blockHeight.
    const int bounded = std::max(std::clamp(height, minimumBlockHeight, blockHeight), leastHeightFor(width));
    if (bounded != this->height())
        setFixedHeight(bounded);
}

int CameraBlock::leastHeightFor(int width) const
{
    // Measures the same form that fitPanel falls back to last: tight margins and no icon. With a
    // title of 28, a line of 20 and a button of 36 this gives 24 + 84 + 2 * 6 = 120.
    return m_picture ? 0
                     : panelHeight(width, PanelAir{.vertical = cameraPanelTightMargin,
                                                   .spacing = cameraPanelTightSpacing,
                                                   .icon = false});
}

// Adds up the two outer margins, the heights of the shown parts and one gap between neighbours. It
// changes no widget, so fitPanel can try several forms before it applies one.
int CameraBlock::panelHeight(int width, PanelAir air) const
{
    const int textWidth = width - 2 * cameraPanelSideMargin;
    int total = 2 * air.vertical;
    int parts = 0;
    const auto add = [&](const QWidget *part, bool shown) {
        if (!shown)
            return;
        // The spinner has a fixed size and no size hint.
        total += part->hasHeightForWidth() ? part->heightForWidth(textWidth)
                                           : part->sizeHint().expandedTo(part->minimumSize()).height();
        ++parts;
    };
    add(m_icon, air.icon && m_iconWanted);
    add(m_spinner, air.icon && m_spinnerWanted);
    add(m_title, true);
    // isHidden() tells the label's own flag, whereas isVisible() would be false for all parts
    // while the panel is hidden, as it is when showPanel measures after a picture.
    add(m_line, !m_line->isHidden());
    add(m_scanAgain, !m_scanAgain->isHidden());
    return total + std::max(0, parts - 1) * air.spacing;
}

// Tries the forms from roomy to tight and takes the first that fits. With an icon of 48, a title
// of 28, a line of 20 and a button of 36 they need 216, 174 and 120, so a block of 180 keeps its
// icon but gets the tight margins.
void CameraBlock::fitPanel()
{
    const PanelAir airs[] = {{},
                             {.vertical = cameraPanelTightMargin, .spacing = cameraPanelTightSpacing},
                             {.vertical = cameraPanelTightMargin, .spacing = cameraPanelTightSpacing, .icon = false}};
    // The tightest form also serves when none of them fits.
    PanelAir chosen = airs[std::size(airs) - 1];
    for (const PanelAir &air : airs)
        if (panelHeight(width(), air) <= height()) {
            chosen = air;
            break;
        }
    m_panel->layout()->setContentsMargins(cameraPanelSideMargin, chosen.vertical, cameraPanelSideMargin,
                                          chosen.vertical);
    m_panel->layout()->setSpacing(chosen.spacing);
    m_icon->setVisible(chosen.icon && m_iconWanted);
    m_spinner->setVisible(chosen.icon && m_spinnerWanted);
}

// The frame is kept even while the panel shows, but a repaint is requested only when it would be
// seen.
void CameraBlock::setFrame(const QImage &frame)
{
    m_frame = frame;
    if (m_picture)
        update();
}

void CameraBlock::clearFrame()
{
    m_frame = QImage();
}

// Breaks the title for the current width, always starting from m_titleText, so breaks made for an
// earlier width do not pile up. The accessible name keeps the unbroken text.
void CameraBlock::fitTitle()
{
    const QFontMetricsF metrics(m_title->font());
    const double available = width() - 2 * cameraPanelSideMargin;
    const QString shown = balancedWrap(
        m_titleText, [&metrics](const QString &line) { return metrics.horizontalAdvance(line); }, available);
    if (m_title->text() != shown)
        m_title->setText(shown);
    m_title->setAccessibleName(m_titleText);
}

void CameraBlock::resizeEvent(QResizeEvent *)
{
    m_panel->setGeometry(rect());
    fitTitle();
    fitPanel();
    m_reticle->setGeometry(rect());
}

void CameraBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The clip comes before the fill, so the corners outside the rounding stay unpainted.
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor::fromRgba(panelColor));
    if (!m_picture || m_frame.isNull())
        return;
    // Cover: scale until both sides fill the block, centre, crop the rest.
    const QSizeF source = m_frame.size();
    // The larger ratio wins, so neither side falls short: a 640 x 480 frame in a 320 x 320 block
    // gets 0.667, which shows 480 x 480 source pixels, starting 80 from the left.
    const double scale = std::max(width() / source.width(), height() / source.height());
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF crop((source.width() - shown.width()) / 2.0, (source.height() - shown.height()) / 2.0, shown.width(),
                      shown.height());
    painter.drawImage(QRectF(rect()), m_frame, crop);
}

} // namespace bruneld
