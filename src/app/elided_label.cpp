/*
 * Both labels keep the full text apart from what QLabel holds, and cut the displayed copy anew
 * from it when the text, the width or the font changes. Widening a label therefore brings back
 * words that an earlier cut removed. text() may return the cut form, so a caller that needs the
 * original uses fullText().
 */
#include "app/elided_label.h"

#include <QEvent>
#include <QTextLayout>

#include <algorithm>

namespace bruneld {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_fullText && !text.isEmpty())
        return;
    m_fullText = text;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    // Measured on the full text, not the cut one: otherwise a squeezed label would ask for its
    // squeezed width and not grow back. The spare pixel gives the text slightly more room than its
    // advance.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(m_fullText) + 2 * margin() + margins.left() + margins.right();
    return {width + 1, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // A text narrower than the sample asks for just its own width.
    const int width =
        std::min(fontMetrics().horizontalAdvance(m_fullText), fontMetrics().horizontalAdvance(QStringLiteral("Mmm…")));
    return {width + 2 * margin() + margins.left() + margins.right(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width() - 2 * margin());
    // setText() updates the geometry and may bring another resize, so an unchanged result must
    // stop here.
    if (shown != text())
        setText(shown);
}

QString elideToLines(const QString &text, const QFont &font, int width, int lines)
{
    if (width <= 0 || lines <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lastStart = 0;
    for (int line = 0; line < lines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid()) {
            layout.endLayout();
            return text;
        }
        next.setLineWidth(width);
        lastStart = next.textStart();
    }
    // One line past the limit is tried just to learn whether text remains. With two lines allowed
    // and three needed, lastStart is where line two begins, and the rest from there is elided to
    // one width.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more)
        return text;
    return text.left(lastStart) + QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

LineLimitedLabel::LineLimitedLabel(int lines, QWidget *parent) : QLabel(parent), m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void LineLimitedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    fit();
}

void LineLimitedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void LineLimitedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void LineLimitedLabel::fit()
{
    const QString shown = elideToLines(m_fullText, font(), contentsRect().width(), m_lines);
    if (text() != shown)
        setText(shown);
}

} // namespace bruneld
