#pragma once

// A captioned single-line text field that shows the value it is given and reports every change
// of its text. It keeps the user's text while focused: the owner may store a trimmed or parsed
// form and rebuild after each keystroke without disturbing the typing.

#include "app/line_editor.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace bruneld {

class InspectorField final : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QString &text)>;
    // Why a text cannot be stored or used as it stands; empty when it can.
    using Check = std::function<QString(const QString &text)>;

    InspectorField(const QString &label, const QString &value, OnChanged onChanged, QWidget *parent = nullptr);

    // A rebuild: while focused the text stays as typed; else it becomes `value`, the cursor at
    // its end, unless it already is `value`.
    void setInputs(const QString &label, const QString &value, OnChanged onChanged);

    QString label() const;
    // The last value the owner gave; what the field shows once it loses the focus.
    const QString &value() const { return m_value; }
    LineEditor *editor() const { return m_editor; }
    QLabel *caption() const { return m_caption; }
    // Shown in red under the field while the text does not pass; hidden without a check.
    void setCheck(Check check);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
    void showProblem();

    QLabel *m_caption;
    LineEditor *m_editor;
    QString m_value;
    OnChanged m_onChanged;
    Check m_check;
    QString m_cutNote; // a paste was cut; said until the next edit
    QLabel *m_problem;
};

} // namespace bruneld
