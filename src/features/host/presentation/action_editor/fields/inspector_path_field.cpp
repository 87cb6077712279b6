/*
 * Edits a file path as text or through a file dialog, with a browse button that sits beside the
 * editor or below it depending on the width. Typed and picked paths both go to m_onChanged and
 * neither is stored here: m_path changes only through setInputs. An update leaves the text alone
 * while the editor has the focus, and the event filter calls showPath when the edit ends. Each
 * resize passes through placeButton, which rebuilds the row only when the arrangement changes.
 */
#include "features/host/presentation/action_editor/fields/inspector_path_field.h"

#include "app/line_editor.h"
#include "features/host/presentation/action_editor/fields/inspector_focus_guard.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/host_file_dialogs.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bruneld {

InspectorPathField::InspectorPathField(HostFileDialogs &dialogs, const QString &label, const QString &path,
                                       OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_caption(makeInspectorCaption(label, this))
    , m_editor(new LineEditor(path, this))
    , m_browse(new QToolButton(this))
    , m_row(new QGridLayout)
    , m_path(path)
    , m_onChanged(std::move(onChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_caption->setObjectName(QStringLiteral("pathCaption"));
    layout->addWidget(m_caption);
    layout->addLayout(m_row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);

    QFont font = m_editor->font();
    font.setPointSize(14);
    m_editor->setFont(font);
    m_editor->setAccessibleName(label);
    m_editor->setObjectName(QStringLiteral("pathEditor"));
    applyInspectorInputDecoration(m_editor, QMargins(12, 10, 12, 10));
    m_editor->installEventFilter(this);
    // A path too long for the field shows its start, where the drive and folders tell it apart.
    m_editor->setCursorPosition(0);
    // Only edits by the user arrive here, so the setText in showPath does not report the owner's
    // own path back to it.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(text);
    });

    m_browse->setObjectName(QStringLiteral("pathBrowse"));
    m_browse->setIcon(namedIcon("folder_open", QColor(0xFF00A7A0)));
    m_browse->setIconSize(QSize(20, 20));
    m_browse->setToolTip(QStringLiteral("Browse"));
    m_browse->setAccessibleName(QStringLiteral("Browse"));
    m_browse->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 167, 160, 30); border: none;"
                                           " border-radius: 12px; padding: 8px; }"
                                           "QToolButton:hover { background: rgba(0, 167, 160, 55); }"));
    connect(m_browse, &QToolButton::clicked, this, &InspectorPathField::browse);
    m_beside = false; // so the first placement lays the row out
    placeButton(true);
}

void InspectorPathField::setInputs(const QString &label, const QString &path, OnChanged onChanged)
{
    if (m_caption->text() != label) {
        m_caption->setText(label);
        m_editor->setAccessibleName(label);
    }
    // Also replaced during an edit or while a dialog is open, so typing and a later pick both
    // reach the current owner.
    m_onChanged = std::move(onChanged);
    m_path = path;
    if (!m_editor->hasFocus())
        showPath();
}

void InspectorPathField::showPath()
{
    if (m_editor->text() == m_path) {
        // After an edit the caret may stand at the end although the text already matches, so the
        // view is moved back to the start of the path.
        if (!m_editor->hasFocus())
            m_editor->setCursorPosition(0);
        return;
    }
    m_editor->setText(m_path);
    // The caret goes to the end for typing on; a field not being typed in shows the path's start.
    m_editor->setCursorPosition(m_editor->hasFocus() ? int(m_path.size()) : 0);
}

void InspectorPathField::browse()
{
    // The callback of the configuration at the time the dialog closes; nothing once we are gone.
    m_dialogs.openFile(this, QString(), QStringList(), [self = QPointer(this)](std::optional<QString> picked) {
        // A dialog that yields no path, or an empty one, changes nothing. self is tested first
        // because the other members may be read only while the field exists.
        if (!self || !picked || picked->isEmpty() || !self->m_onChanged)
            return;
        // The editor is not touched here: the picked path appears once the owner passes it back
        // through setInputs.
        self->m_onChanged(*picked);
    });
}

void InspectorPathField::placeButton(bool beside)
{
    // Resizing calls this constantly, so an unchanged arrangement must cost nothing.
    if (beside == m_beside)
        return;
    m_beside = beside;
    // Both widgets leave the grid before they are added again, so neither keeps an entry in its
    // former cell. They remain children of the field throughout, so the text and the connections
    // survive the move.
    m_row->removeWidget(m_editor);
    m_row->removeWidget(m_browse);
    if (beside) {
        m_row->addWidget(m_editor, 0, 0);
        m_row->addWidget(m_browse, 0, 1);
    } else {
        m_row->addWidget(m_editor, 0, 0);
        m_row->addWidget(m_browse, 1, 0, Qt::AlignRight);
    }
}

void InspectorPathField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At exactly rowWidth the button is still beside the editor; one pixel less moves it to the
    // second row, aligned right.
    placeButton(width() >= rowWidth);
}

bool InspectorPathField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor)
        InspectorFocusGuard::follow(m_editor, event, [this] { showPath(); });
    // The event is only observed, so the editor still handles its own focus changes.
    return QWidget::eventFilter(watched, event);
}

} // namespace bruneld
