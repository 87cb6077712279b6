/*
 * Keeps an editable text beside the last value given from outside, and hands the text to the owner
 * only on confirmation. The check mark and Return both end in submit, which passes on the current
 * text and changes nothing here. Values from outside arrive through setValue, which weighs them
 * against both the remembered value and the text in the field.
 */
#include "features/mobile/presentation/settings/settings_text_field.h"

#include "app/app_theme.h"
#include "app/line_editor.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bruneld {

SettingsTextField::SettingsTextField(const char *name, bool obscure, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_edit(new LineEditor(this))
    , m_note(new QLabel(this))
{
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    m_label->setFont(AppTheme::font(TextStyle::labelMedium));
    m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QColor::fromRgba(AppColors::muted).name()));
    layout->addWidget(m_label);
    m_edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("-edit"));
    m_edit->setFont(AppTheme::font(TextStyle::bodyLarge));
    if (obscure) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        // No completion, prediction or smart punctuation on a secret.
        m_edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                    | Qt::ImhHiddenText);
    }
    m_submit =
        m_edit->addAction(glyphIcon("check", QColor::fromRgba(AppColors::primary), 20), QLineEdit::TrailingPosition);
    m_submit->setObjectName(QString::fromLatin1(name) + QStringLiteral("-submit"));
    // The check mark also takes the focus away from the field, while Return only submits.
    connect(m_submit, &QAction::triggered, this, [this] {
        submit();
        m_edit->clearFocus();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &SettingsTextField::submit);
    layout->addWidget(m_edit);
    m_note->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_note->setObjectName(QString::fromLatin1(name) + QStringLiteral("-note"));
    m_note->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QColor::fromRgba(AppColors::error).name()));
    m_note->hide();
    layout->addWidget(m_note);
}

void SettingsTextField::setTexts(const QString &label, const QString &hint)
{
    if (m_label->text() != label) {
        m_label->setText(label);
        m_edit->setAccessibleName(label);
    }
    if (m_edit->placeholderText() != hint)
        m_edit->setPlaceholderText(hint);
    m_submit->setText(label);
}

void SettingsTextField::setLanguage(AppLanguage language)
{
    m_edit->setLanguage(language);
}

void SettingsTextField::setValue(const QString &value)
{
    // The first value is taken without comparison, since there is no earlier one to measure it
    // against.
    if (!m_valueSet) {
        m_valueSet = true;
        m_value = value;
        m_edit->setText(value);
        return;
    }
    // Say the last value was "a" and the user has typed "ab". Another "a" leaves the typing alone,
    // "ab" already matches and is not set again, and "c" replaces the text.
    if (value != m_value && value != m_edit->text())
        m_edit->setText(value);
    // Remembered even when the text was left alone, so the next call compares with the latest
    // outside value.
    m_value = value;
}

void SettingsTextField::setNote(const QString &note)
{
    if (m_note->text() != note)
        m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void SettingsTextField::submit()
{
    if (m_onSubmitted)
        m_onSubmitted(m_edit->text());
}

} // namespace bruneld
