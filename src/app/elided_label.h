#pragma once

// A one-line label that shows as much of its text as its width allows, ending in an ellipsis
// when cut. It asks for the whole text's width but can be squeezed to a few characters, so a long
// name gives way to its neighbours instead of pushing them off the row.

#include <QLabel>

namespace bruneld {

class ElidedLabel final : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

// The text as word-wrapped lines of that width, at most `lines` of them, the last one ending in an
// ellipsis when the text needs more.
QString elideToLines(const QString &text, const QFont &font, int width, int lines);

// A word-wrapping label of at most `lines` lines, the last cut with an ellipsis.
class LineLimitedLabel final : public QLabel
{
public:
    LineLimitedLabel(int lines, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    int m_lines;
    QString m_fullText;
};

} // namespace bruneld
