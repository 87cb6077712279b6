#include "app/plain_text_editor.h"

#include <QMimeData>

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
    const QString text = source->text();
    if (text.isEmpty())
        return;
    // One step of the undo stack, as Qt's own paste is.
    insertPlainText(text);
}

} // namespace bruneld
