#pragma once

#include "state/settings/ui_settings_enums.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;

namespace bruneld {

class LineEditor;

// A labelled text field that saves only when the user confirms: the check mark at its end or
// the keyboard's Return. A new value from outside replaces the text only when it differs from
// both the previous value and what is being typed, so edits survive rebuilds.
class SettingsTextField final : public QWidget
{
    Q_OBJECT

public:
    SettingsTextField(const char *name, bool obscure, QWidget *parent = nullptr);

    void setTexts(const QString &label, const QString &hint);
    // The language of the note shown when a paste is cut to what the field holds.
    void setLanguage(AppLanguage language);
    void setValue(const QString &value);
    void setOnSubmitted(std::function<void(const QString &)> onSubmitted) { m_onSubmitted = std::move(onSubmitted); }
    // A short line under the field, hidden when empty.
    void setNote(const QString &note);

private:
    void submit();

    QLabel *m_label;
    LineEditor *m_edit;
    QAction *m_submit;
    QLabel *m_note;
    QString m_value;
    bool m_valueSet = false;
    std::function<void(const QString &)> m_onSubmitted;
};

} // namespace bruneld
