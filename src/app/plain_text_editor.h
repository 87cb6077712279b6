#pragma once

// A multi-line plain-text editor that takes only the text of what is pasted or dropped into it.
// Qt 6.4's own insertion reads the source's first format without looking whether there is one,
// and crashes on a clipboard or selection that holds nothing (on X11: its owner has quit). What
// goes beyond its bound is cut, with a word to the user.

#include "state/settings/ui_settings_enums.h"

#include <QPlainTextEdit>

namespace bruneld {

class PlainTextEditor final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEditor(QWidget *parent = nullptr);

    void setLanguage(AppLanguage language) { m_language = language; }

Q_SIGNALS:
    void pasteCut(const QString &note);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct PlainTextEditorParts;

    void setMaxCharacters(qsizetype characters) { m_maxCharacters = characters; }

    // Long enough for any text a tile types or shows; a paste of megabytes held the window for
    // seconds and its memory long after.
    static constexpr qsizetype defaultMaxCharacters = 65'536;
    qsizetype m_maxCharacters = defaultMaxCharacters;
    AppLanguage m_language = AppLanguage::english;
};

} // namespace bruneld
