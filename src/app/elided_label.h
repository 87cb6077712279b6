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
    // True while the shown text is cut.
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace bruneld
