#pragma once

#include "shared/payloads/dashboard_records.h"

#include <QRectF>
#include <QWidget>

namespace bruneld {

// "2×3" over a spanned tile's top-left corner; it lets every touch through.
class SpanBadge final : public QWidget
{
    Q_OBJECT

public:
    explicit SpanBadge(QWidget *parent = nullptr);
    void setSpan(int columnSpan, int rowSpan);
    // Its size for that span: tiles keep their text clear of it.
    static QSize sizeFor(int columnSpan, int rowSpan);
    // Where the deck puts it over a tile of that preview, in the tile's coordinates; empty for a
    // tile of one cell.
    static QRectF areaOver(const ActionButtonPreview &preview);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace bruneld
