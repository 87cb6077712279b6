/*
 * Builds the heading shared by the capture dialogs and turns raw key events into one callback.
 * event() takes key events before QFrame's own handling, runs them through the repeat filter and
 * hands them to the owner's callback, which decides what to record. Focus changes and the colour
 * override both end in updateBorder(), so the border is worked out in one place.
 */
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"

#include "app/app_theme.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

QVBoxLayout *startCaptureDialog(QDialog &dialog, const QString &title, const QString &hint)
{
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *heading = new QLabel(title);
    QFont headingFont = AppTheme::font(TextStyle::titleMedium);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto *hintLabel = new QLabel(hint);
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color: #5C6773;"));
    layout->addWidget(heading);
    layout->addWidget(hintLabel);
    return layout;
}

KeyCaptureArea::KeyCaptureArea(OnKey onKey, QWidget *parent) : QFrame(parent), m_onKey(std::move(onKey))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(64);
    updateBorder();
}

void KeyCaptureArea::setBorderColor(const QColor &color)
{
    m_override = color;
    updateBorder();
}

bool KeyCaptureArea::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut bound to it.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = *static_cast<QKeyEvent *>(event);
        const auto native = std::uint32_t(key.nativeScanCode());
        bool isRepeat = key.isAutoRepeat();
        // Releases go through the filter too, because it compares a press with the last release of
        // the same key. For a release, isRepeat stays Qt's own flag.
        if (event->type() == QEvent::KeyPress)
            isRepeat = m_repeats.press(native, key.timestamp(), key.isAutoRepeat());
        else
            m_repeats.release(native, key.timestamp(), key.isAutoRepeat());
        if (m_onKey)
            m_onKey(key, isRepeat);
        event->accept();
        return true;
    }
    default:
        return QFrame::event(event);
    }
}

bool KeyCaptureArea::focusNextPrevChild(bool)
{
    return false;
}

void KeyCaptureArea::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    updateBorder();
}

void KeyCaptureArea::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    updateBorder();
}

void KeyCaptureArea::updateBorder()
{
    // A valid override wins over the focus; an invalid colour, the default, lets the focus decide.
    const QColor border = m_override.isValid() ? m_override
                          : hasFocus()         ? QColor(0xFF00A7A0)
                                               : QColor(128, 128, 128, 77);
    // Qt style sheets write the "::" of a namespaced class as "--". The type selector keeps the
    // border off child labels, and HexArgb keeps the alpha: the unfocused grey becomes #4d808080.
    setStyleSheet(QStringLiteral("bruneld--KeyCaptureArea { border: 2px solid %1; border-radius: 14px;"
                                 " background: #F8F4EC; }")
                      .arg(border.name(QColor::HexArgb)));
}

} // namespace bruneld
