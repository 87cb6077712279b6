/*
 * Edits several lines of text under a caption and adjusts the editor's height to its content.
 * Changes by the user go to m_onChanged, while text set by the code is kept from it by
 * m_settingText. setInputs stores the owner's value and shows it at once only without the focus;
 * otherwise the event filter shows it when the edit ends. Changes of the document size and of the
 * editor's size both lead to fitHeight.
 */
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"

#include "app/plain_text_editor.h"

#include "features/host/presentation/action_editor/fields/inspector_focus_guard.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

// Used for the padding in the style sheet and again in fitHeight, so both follow a change here.
constexpr int spacing = 12;

} // namespace

InspectorMultilineField::InspectorMultilineField(const QString &label, const QString &value, OnChanged onChanged,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_caption(makeInspectorCaption(label, this))
    , m_editor(new PlainTextEditor(this))
    , m_cutNote(new QLabel(this))
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    m_caption->setObjectName(QStringLiteral("multilineCaption"));
    m_editor->setObjectName(QStringLiteral("multilineEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    layout->addWidget(m_editor);
    m_cutNote->setObjectName(QStringLiteral("multilineCutNote"));
    m_cutNote->setWordWrap(true);
    m_cutNote->setStyleSheet(QStringLiteral("color: #D75A44;"));
    m_cutNote->hide();
    layout->addWidget(m_cutNote);
    m_editor->setAccessibleName(label);
    // Tab moves on to the next field instead of inserting a tab character.
    m_editor->setTabChangesFocus(true);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyInspectorInputDecoration(m_editor, QMargins(spacing, spacing, spacing, spacing), false);
    m_editor->installEventFilter(this);
    m_settingText = true;
    m_editor->setPlainText(value);
    m_settingText = false;
    connect(static_cast<PlainTextEditor *>(m_editor), &PlainTextEditor::pasteCut, this, [this](const QString &note) {
        m_cutNote->setText(note);
        m_cutNote->show();
    });
    // textChanged also fires for setPlainText, unlike the textEdited signal of a line edit, so
    // m_settingText has to tell the two apart.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_cutNote->hide();
        if (!m_settingText && m_onChanged)
            m_onChanged(m_editor->toPlainText());
    });
    // The plain-text layout counts its height in lines, wrapped lines included.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
}

void InspectorMultilineField::setLanguage(AppLanguage language)
{
    // The cast holds because the constructor always creates a PlainTextEditor behind the base
    // class pointer.
    static_cast<PlainTextEditor *>(m_editor)->setLanguage(language);
}

void InspectorMultilineField::setInputs(const QString &label, const QString &value, OnChanged onChanged)
{
    if (m_caption->text() != label) {
        m_caption->setText(label);
        m_editor->setAccessibleName(label);
    }
    m_onChanged = std::move(onChanged);
    m_value = value;
    if (!m_editor->hasFocus())
        showValue();
}

void InspectorMultilineField::showValue()
{
    // Leaving equal text alone keeps the caret and the undo history, which setPlainText would
    // reset.
    if (m_editor->toPlainText() == m_value)
        return;
    m_settingText = true;
    m_editor->setPlainText(m_value);
    m_settingText = false;
    m_editor->moveCursor(QTextCursor::End);
}

// Clamps the line count to 2 to 4 and adds everything around the text: frame, padding and document
// margin. The 2 added to spacing is the extra that applyInspectorInputDecoration gives inputs that
// are not dense; the two must stay equal. With 3 lines, a line spacing of 16, a frame width of 1
// and a document margin of 4 the height is 48 + 2 + 28 + 8 = 86.
void InspectorMultilineField::fitHeight()
{
    const int lines = int(m_editor->document()->documentLayout()->documentSize().height());
    const int visibleLines = std::clamp(lines, minimumLines, maximumLines);
    const int frame = 2 * m_editor->frameWidth() + 2 * (spacing + 2) + int(m_editor->document()->documentMargin() * 2);
    m_editor->setFixedHeight(visibleLines * m_editor->fontMetrics().lineSpacing() + frame);
}

bool InspectorMultilineField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        InspectorFocusGuard::follow(m_editor, event, [this] { showValue(); });
        // A new width can wrap the text differently and so change the line count.
        if (event->type() == QEvent::Resize)
            fitHeight();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace bruneld
