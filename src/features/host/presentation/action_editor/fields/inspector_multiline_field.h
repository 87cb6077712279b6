#pragma once

// A captioned multi-line text field (Enter inserts a line break), 2 to 4 lines high, scrolling
// beyond. Keeps the user's text across rebuilds by the same rule as InspectorField.

#include "state/settings/ui_settings_enums.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace bruneld {

class InspectorMultilineField final : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QString &text)>;

    InspectorMultilineField(const QString &label, const QString &value, OnChanged onChanged, QWidget *parent = nullptr);

    void setInputs(const QString &label, const QString &value, OnChanged onChanged);
    // The language of the word that a paste was cut.
    void setLanguage(AppLanguage language);

    const QString &value() const { return m_value; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int minimumLines = 2;
    static constexpr int maximumLines = 4;

    void showValue();
    void fitHeight();

    QLabel *m_caption;
    QPlainTextEdit *m_editor;
    QLabel *m_cutNote; // a paste was cut; said until the next edit
    QString m_value;
    OnChanged m_onChanged;
    bool m_settingText = false;
};

} // namespace bruneld
