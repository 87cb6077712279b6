#pragma once

// The one-line text editor of every one-line field. Qt 6.4's own paste puts the clipboard's text
// over the selection even when there is none (on X11: its owner has quit), so a field's text
// vanished and the empty value was stored. This one takes a paste, a middle click or a drop only
// when it brings text, joins several lines with spaces, and cuts what goes beyond the field's
// bound, saying so.

#include "state/settings/ui_settings_enums.h"

#include <QClipboard>
#include <QLineEdit>

class QMimeData;

namespace bruneld {

// The text as one line: every run of line breaks becomes one space (none at either end). Stops
// once more than `limit` characters are made, so a huge text costs no more than its start.
QString oneLineText(const QString &text, qsizetype limit);

class LineEditor final : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditor(QWidget *parent = nullptr);
    explicit LineEditor(const QString &text, QWidget *parent = nullptr);

    // The language of the word shown when a paste is cut.
    void setLanguage(AppLanguage language) { m_language = language; }

Q_SIGNALS:
    // A paste was cut to what the field holds; `note` says so in the user's words.
    void pasteCut(const QString &note);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // What a paste does: nothing without text, else the text as one line, cut to the room left.
    void pasteFrom(QClipboard::Mode mode);

    void insertPasted(const QString &text);

    AppLanguage m_language = AppLanguage::english;
};

// The word shown when a paste into a field that holds at most `bound` characters was cut.
QString pasteCutNote(AppLanguage language, qsizetype bound);

} // namespace bruneld
