/*
 * Pastes from the keyboard, the middle button and the context menu meet in pasteFrom(), which
 * checks the clipboard and passes its text to insertPasted() to be joined, cut and inserted. Drops
 * take another path: the text is made one line here, but QLineEdit's own handler inserts it, so a
 * cut drop gives no note. Both paths take a result longer than the limit given to oneLineText() as
 * the sign to truncate.
 */
#include "app/line_editor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

#include <algorithm>

namespace bruneld {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085) || c == u'\v'
           || c == u'\f';
}

// Text that a drop or paste brings, or none.
bool bringsText(const QMimeData *source)
{
    return source && source->hasText() && !source->text().isEmpty();
}

} // namespace

QString oneLineText(const QString &text, qsizetype limit)
{
    QString line;
    line.reserve(std::min(text.size(), limit + 1));
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            // The space is held back until another character follows, so breaks at either end
            // leave none: "\r\na\r\n\nb\n" becomes "a b".
            pendingSpace = !line.isEmpty();
            continue;
        }
        if (pendingSpace) {
            line += u' ';
            pendingSpace = false;
        }
        line += c;
        // Going past the limit lets the caller tell a text that was too long from one that fits
        // exactly.
        if (line.size() > limit)
            break;
    }
    return line;
}

QString pasteCutNote(AppLanguage language, qsizetype bound)
{
    // Grouped the English way in both languages: 1000 becomes 1,000.
    const QString count = QLocale(QLocale::English).toString(bound);
    if (language == AppLanguage::japanese)
        return QStringLiteral("貼り付けたテキストを切りました。この欄に入るのは %1 文字までです。").arg(count);
    return QStringLiteral("The pasted text was cut: this field holds at most %1 characters.").arg(count);
}

LineEditor::LineEditor(QWidget *parent) : QLineEdit(parent) {}

LineEditor::LineEditor(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

void LineEditor::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QMimeData *source = QGuiApplication::clipboard()->mimeData(mode);
    if (!bringsText(source))
        return;
    insertPasted(source->text());
}

void LineEditor::insertPasted(const QString &text)
{
    // The selection will be replaced, so its length counts as free: with a bound of 10, 8
    // characters held and 3 of them selected, the room is 5.
    const qsizetype room = std::max<qsizetype>(0, maxLength() - (this->text().size() - selectedText().size()));
    QString line = oneLineText(text, room);
    // Text of nothing but line breaks leaves the field and its selection untouched.
    if (line.isEmpty())
        return;
    const bool cut = line.size() > room;
    if (cut) {
        line.truncate(room);
        // Not half of a character.
        if (!line.isEmpty() && line.back().isHighSurrogate())
            line.chop(1);
    }
    // One step of the undo stack, as Qt's own paste is.
    if (!line.isEmpty())
        insert(line);
    // In a full field nothing was inserted, yet the user is still told.
    if (cut) {
        const QString note = pasteCutNote(m_language, maxLength());
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), note, this);
        Q_EMIT pasteCut(note);
    }
}

void LineEditor::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Paste) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            // Without this the paste would replace the field's selection instead of going in at
            // the cursor.
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    const QString pasteSuffix =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions()) {
        // The entry is found by its object name or, failing that, by the paste shortcut that ends
        // its text.
        if (action->objectName() != QLatin1String("edit-paste")
            && !(action->text().endsWith(pasteSuffix) && !pasteSuffix.isEmpty()))
            continue;
        // Qt's entry pastes the text as it is; this one as the field takes it.
        action->disconnect(this);
        action->setEnabled(!isReadOnly() && bringsText(QGuiApplication::clipboard()->mimeData()));
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    // popup() returns at once, so the menu has to delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!bringsText(event->mimeData())) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void LineEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (!bringsText(event->mimeData())) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void LineEditor::dropEvent(QDropEvent *event)
{
    if (!bringsText(event->mimeData())) {
        event->ignore();
        return;
    }
    const QString text = event->mimeData()->text();
    const qsizetype limit = maxLength();
    QString line = oneLineText(text, limit);
    // Text that needed no change goes through with the original event.
    if (line == text)
        return QLineEdit::dropEvent(event);
    if (line.size() > limit)
        line.truncate(limit);
    // Qt's drop, given the text as one line (Qt cuts it to the room left).
    QMimeData oneLine;
    oneLine.setText(line);
    // The event refers to oneLine without owning it; both live on the stack until the handler
    // returns.
    QDropEvent copy(event->position(), event->possibleActions(), &oneLine, event->buttons(), event->modifiers());
    copy.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&copy);
    // The drag's source learns the outcome from the original event, so the copy's action and
    // acceptance are carried back to it.
    event->setDropAction(copy.dropAction());
    event->setAccepted(copy.isAccepted());
}

} // namespace bruneld
