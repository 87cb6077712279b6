#pragma once

// A modal card on a dimming scrim over the whole host window. It is a child of the window (no
// extra top-level window), so it moves, hides and goes with it; cards opened later stack above.
//
// Handing back the result: whoever closes the card calls finish(result); finished(result) is
// emitted exactly once, then the card is deleted. An invalid QVariant means "closed without an
// answer": a scrim click or Escape on a dismissable card.
//
// Keys: Return and Enter press the focused button, else the card's default button
// (QPushButton::setDefault); Tab goes round the card's controls in reading order.

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace bruneld {

class ModalCard final : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool dismissable = true; // a scrim click and Escape close it with no result
        int maxWidth = 420;
        int cornerRadius = 28;
        QString objectName{};
    };

    // Opens over `anchor`'s window with `content` (the card takes it) and gives it the focus.
    static ModalCard *open(QWidget *anchor, QWidget *content, Options options);

    void finish(const QVariant &result = {});

    QWidget *content() const { return m_content; }
    QFrame *card() const { return m_card; }
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go round the card's own controls, never to the window behind the scrim.
    bool focusNextPrevChild(bool next) override;

private:
    ModalCard(QWidget *window, QWidget *content, Options options);
    void placeCard();
    // The controls Tab reaches, in reading order.
    QList<QWidget *> focusChain() const;

    Options m_options;
    QFrame *m_card = nullptr;
    QWidget *m_content = nullptr;
    bool m_finished = false;
};

} // namespace bruneld
