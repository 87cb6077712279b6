/*
 * Reduces what is pasted or dropped to plain text within a bound. Qt asks canInsertFromMimeData()
 * whether data is acceptable; insertFromMimeData() then measures the room left, cuts the text to
 * it and inserts what fits. A cut is reported both by a tooltip and by pasteCut().
 */
#include "app/plain_text_editor.h"

#include "app/line_editor.h"

#include <QMimeData>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace bruneld {

PlainTextEditor::PlainTextEditor(QWidget *parent) : QPlainTextEdit(parent) {}

bool PlainTextEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && !source->text().isEmpty();
}

void PlainTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    if (text.isEmpty())
        return;
    // The document counts one more character than it shows (its last block's end).
    const qsizetype shown = std::max(0, document()->characterCount() - 1);
    // The insertion replaces the selection, so that counts as room: with a bound of 100, 90 shown
    // and 15 selected, 25 may come in.
    const qsizetype room = std::max<qsizetype>(0, m_maxCharacters - (shown - textCursor().selectedText().size()));
    const bool cut = text.size() > room;
    if (cut) {
        text.truncate(room);
        // A cut inside a surrogate pair would leave half a character, so that half goes too.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        if (text.isEmpty()) {
            const QString note = pasteCutNote(m_language, m_maxCharacters);
            QToolTip::showText(mapToGlobal(rect().bottomLeft()), note, this);
            Q_EMIT pasteCut(note);
            return;
        }
    }
    // One step of the undo stack, as Qt's own paste is.
    insertPlainText(text);
    if (cut) {
        const QString note = pasteCutNote(m_language, m_maxCharacters);
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), note, this);
        Q_EMIT pasteCut(note);
    }
}

} // namespace bruneld
