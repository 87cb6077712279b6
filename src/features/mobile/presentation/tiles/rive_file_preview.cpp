/*
 * Paints whatever state the current RiveFileLoad is in. The load asks for repaints through a
 * signal, and paintEvent lets it draw itself, lending it the fallback icon painter.
 */
#include "features/mobile/presentation/tiles/rive_file_preview.h"

#include "features/common/painters/material_icon_painter.h"

#include <QPainter>

namespace bruneld {

namespace {

const MaterialIcon animationOutlined{0xee77, "animation_outlined", "animation", MaterialIconStyle::outlined};

void paintFallback(QPainter &painter, const QRectF &box)
{
    // At most 36 wide, and never larger than the box: a box of 100 by 20 gets an icon of 20.
    const double side = std::min({36.0, box.width(), box.height()});
    const QRectF icon(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    paintMaterialIcon(painter, icon, animationOutlined, QColor(255, 255, 255, 138));
}

} // namespace

RiveFilePreview::RiveFilePreview(QString path, QWidget *parent, RiveDecoderFactory decoderFactory)
    : QWidget(parent)
    , m_decoderFactory(std::move(decoderFactory))
{
    setObjectName(QStringLiteral("rive-file-preview"));
    // With no runtime there is nothing to hand pointers to: the tile keeps every gesture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    startLoad(path);
}

RiveFilePreview::~RiveFilePreview() = default;

void RiveFilePreview::setPath(const QString &path)
{
    // The same path keeps its load, even one that failed, so this is no way to retry.
    if (path == m_load->path())
        return;
    startLoad(path);
    update();
}

void RiveFilePreview::startLoad(const QString &path)
{
    // Replacing the load destroys the earlier one and its connection, so it can no longer trigger
    // repaints here.
    m_load = std::make_unique<RiveFileLoad>(path, m_decoderFactory);
    connect(m_load.get(), &RiveFileLoad::repaintNeeded, this, qOverload<>(&QWidget::update));
}

void RiveFilePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_load->paint(painter, rect(), paintFallback, QColor(255, 255, 255, 200));
}

} // namespace bruneld
