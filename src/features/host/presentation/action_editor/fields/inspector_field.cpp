/*
 * Shows one line of text under a caption, with a red problem line below that is hidden while there
 * is nothing to say. Typed text goes straight to m_onChanged and is not written to m_value, which
 * changes only through setInputs. While the editor has the focus its text and m_value may differ;
 * the event filter brings them together again through showValue when the focus leaves.
 */
#include "features/host/presentation/action_editor/fields/inspector_field.h"

#include "app/line_editor.h"

#include "features/host/presentation/action_editor/fields/inspector_focus_guard.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bruneld {

InspectorField::InspectorField(const QString &label, const QString &value, OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
    , m_caption(makeInspectorCaption(label, this))
    , m_editor(new LineEditor(value, this))
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_problem(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    layout->addWidget(m_editor);
    m_problem->setObjectName(QStringLiteral("inspectorFieldProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #D75A44;"));
    m_problem->hide();
    layout->addWidget(m_problem);
    m_editor->setAccessibleName(label);
    applyInspectorInputDecoration(m_editor, QMargins(12, 10, 12, 10));
    m_editor->installEventFilter(this);
    // textEdited: the user's changes only (typing, deleting, pasting), never our own setText.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The note belongs to an earlier paste, so it goes before showProblem runs; otherwise it
        // would show again for the new text.
        m_cutNote.clear();
        showProblem();
        if (m_onChanged)
            m_onChanged(text);
    });
    connect(m_editor, &LineEditor::pasteCut, this, [this](const QString &note) {
        m_cutNote = note;
        showProblem();
    });
}

void InspectorField::setCheck(Check check)
{
    m_check = std::move(check);
    showProblem();
}

// Runs the check on the text in the editor, not on m_value, so the message follows the typing. A
// message from the check takes precedence over the note of a cut paste, which appears only when
// the check passes or is not set.
void InspectorField::showProblem()
{
    QString problem = m_check ? m_check(m_editor->text()) : QString();
    if (problem.isEmpty())
        problem = m_cutNote;
    if (m_problem->text() != problem)
        m_problem->setText(problem);
    m_problem->setAccessibleName(problem);
    m_problem->setVisible(!problem.isEmpty());
}

void InspectorField::setInputs(const QString &label, const QString &value, OnChanged onChanged)
{
    if (m_caption->text() != label) {
        m_caption->setText(label);
        m_editor->setAccessibleName(label);
    }
    // Replaced even during an edit, so the next keystroke reaches the new callback; only the text
    // waits for the focus to leave.
    m_onChanged = std::move(onChanged);
    m_value = value;
    if (!m_editor->hasFocus())
        showValue();
}

QString InspectorField::label() const
{
    return m_caption->text();
}

void InspectorField::showValue()
{
    // Setting an equal text again would needlessly move the cursor.
    if (m_editor->text() == m_value)
        return;
    m_editor->setText(m_value);
    m_editor->setCursorPosition(int(m_value.size()));
    // setText does not emit textEdited, so the check has to be run again here for the new text.
    showProblem();
}

bool InspectorField::eventFilter(QObject *watched, QEvent *event)
{
    // The owner may have stored another form of the text (trimmed, or nothing for a blank
    // title); the field shows what is stored once the edit ends.
    if (watched == m_editor)
        InspectorFocusGuard::follow(m_editor, event, [this] { showValue(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace bruneld
