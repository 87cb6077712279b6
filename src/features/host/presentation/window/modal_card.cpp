/*
 * Lays a widget over the whole host window that dims it, centres a frame with the caller's content
 * and keeps keys and presses from the window behind. open() builds the overlay, shows it and only
 * then hands out the focus. A filter on the window makes the overlay follow its size; the resize
 * that follows, or a layout change inside the frame, leads to placeCard(). Escape and scrim
 * presses end in finish(), while Return only clicks a button, whose own handler decides what
 * happens next.
 */
#include "features/host/presentation/window/modal_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kWindowMargin = 24;
const QColor kScrim(0x10, 0x16, 0x1A, 0x8C);

// Rows first, then left to right: a widget belongs to the row of the widget above it when its top lies
// above that widget's vertical middle, so controls of one row with different heights stay one row.
void sortInReadingOrder(QList<QWidget *> &widgets, const QWidget *frame)
{
    // Controls may sit in nested containers, so their positions compare only once mapped into the
    // frame's coordinates.
    const auto rectOf = [frame](const QWidget *widget) {
        return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
    };
    std::stable_sort(widgets.begin(), widgets.end(),
                     [&](const QWidget *a, const QWidget *b) { return rectOf(a).top() < rectOf(b).top(); });
    QList<QWidget *> ordered;
    for (qsizetype start = 0; start < widgets.size();) {
        const QRect first = rectOf(widgets[start]);
        qsizetype end = start + 1;
        // The whole row is measured against its topmost widget, so a staircase of controls cannot
        // chain into one row. With a first widget at top 10 and height 40 the middle is 29: a top
        // of 28 joins the row, 29 starts the next.
        while (end < widgets.size() && rectOf(widgets[end]).top() < first.center().y())
            ++end;
        QList<QWidget *> row = widgets.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(),
                         [&](const QWidget *a, const QWidget *b) { return rectOf(a).left() < rectOf(b).left(); });
        ordered.append(row);
        start = end;
    }
    widgets = ordered;
}

// Narrower than QAbstractButton on purpose: check boxes and radio buttons are not clicked by
// Return.
bool isPressable(const QWidget *widget)
{
    return (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget))
           && widget->isEnabled() && widget->isVisible();
}

} // namespace

ModalCard *ModalCard::open(QWidget *anchor, QWidget *content, Options options)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    Q_ASSERT(window);
    auto *card = new ModalCard(window, content, std::move(options));
    card->show();
    card->raise();
    // The overlay takes the focus first, so Escape and Return work even when the content has no
    // control that Tab reaches.
    card->setFocus(Qt::PopupFocusReason);
    if (const QList<QWidget *> chain = card->focusChain(); !chain.isEmpty())
        chain.front()->setFocus(Qt::PopupFocusReason);
    return card;
}

ModalCard::ModalCard(QWidget *window, QWidget *content, Options options)
    : QWidget(window)
    , m_options(std::move(options))
    , m_content(content)
{
    setObjectName(m_options.objectName.isEmpty() ? QStringLiteral("modalCard") : m_options.objectName);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("modalCardBody"));
    m_card->setStyleSheet(QStringLiteral("QFrame#modalCardBody { background: #FFFFFF; border-radius: %1px; }")
                              .arg(m_options.cornerRadius));
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the content to the frame, so it is deleted together with the card.
    layout->addWidget(content);
    setGeometry(window->rect());
    // A child widget does not follow its parent's size by itself; the filter passes the window's
    // resizes on.
    window->installEventFilter(this);
    // A content that grows (a longer name) gets a taller card.
    m_card->installEventFilter(this);
}

void ModalCard::finish(const QVariant &result)
{
    // The flag is set before hiding and emitting, so a second call made from a slot returns here.
    // deleteLater() keeps the object alive while the handler that called finish() is still
    // running.
    if (m_finished)
        return;
    m_finished = true;
    hide();
    Q_EMIT finished(result);
    deleteLater();
}

void ModalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScrim);
}

void ModalCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A press on a bare part of the frame also arrives here, so the position has to be tested
    // before it counts as a scrim press.
    if (m_options.dismissable && !m_card->geometry().contains(event->position().toPoint()))
        finish();
}

void ModalCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_options.dismissable)
            finish();
        // Accepted even when the card is not dismissable, or Escape would travel on to the window
        // behind.
        event->accept();
        return;
    }
    // Children that take Return themselves (a text box of several lines, a key recorder) never
    // pass it on; from any other control it presses the focused button, else the default one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // A Return still held down from opening the card must not press a button in it.
        if (event->isAutoRepeat())
            return;
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        // The focus widget is looked up application-wide, so one outside this card is ruled out.
        if (focused && m_card->isAncestorOf(focused) && isPressable(focused)) {
            focused->click();
            return;
        }
        for (QPushButton *button : m_card->findChildren<QPushButton *>())
            if (button->isDefault() && isPressable(button)) {
                button->click();
                return;
            }
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalCard::resizeEvent(QResizeEvent *)
{
    placeCard();
}

bool ModalCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched == m_card && event->type() == QEvent::LayoutRequest)
        placeCard();
    // The events are only observed; the window and the frame still handle them themselves.
    return false;
}

QList<QWidget *> ModalCard::focusChain() const
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window, so the walk stops on coming back to the
    // frame and keeps only its descendants.
    for (QWidget *widget = m_card->nextInFocusChain(); widget && widget != m_card; widget = widget->nextInFocusChain())
        if (m_card->isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            chain.append(widget);
    sortInReadingOrder(chain, m_card);
    return chain;
}

bool ModalCard::focusNextPrevChild(bool next)
{
    const QList<QWidget *> chain = focusChain();
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    // Stepping back adds count - 1 so the index never turns negative: of 3 controls, 0 goes to (0
    // + 2) % 3 = 2. When the focus is on none of them, either direction starts at the first.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalCard::placeCard()
{
    // The width is settled first because wrapped text derives its height from it. A 400 px window
    // gives 400 - 48 = 352; a 1000 px one stops at the default maximum of 420.
    const int width = std::max(0, std::min(m_options.maxWidth, this->width() - 2 * kWindowMargin));
    const int wanted = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    const int height =
        std::min(std::max(wanted, m_card->minimumSizeHint().height()), this->height() - 2 * kWindowMargin);
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, std::max(0, height));
}

} // namespace bruneld
