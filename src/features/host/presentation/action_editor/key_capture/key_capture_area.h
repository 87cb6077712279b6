#pragma once

// The box that takes a capture dialog's keys: it keeps Tab and Backtab, and accepts every
// shortcut override, press and release, so Escape and Enter are recorded instead of closing the
// dialog. Its border shows whether it has the focus, or a colour its owner sets.

#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"

#include <QFrame>

#include <functional>

class QDialog;
class QKeyEvent;
class QVBoxLayout;

namespace bruneld {

// The top of both capture dialogs: modal, titled, a column layout with the bold heading and the
// grey hint under it; the dialog's own rows go below.
QVBoxLayout *startCaptureDialog(QDialog &dialog, const QString &title, const QString &hint);

class KeyCaptureArea final : public QFrame
{
    Q_OBJECT

public:
    // `isRepeat`: a press of a key that is held already (the keyboard repeating it).
    using OnKey = std::function<void(const QKeyEvent &event, bool isRepeat)>;

    explicit KeyCaptureArea(OnKey onKey, QWidget *parent = nullptr);

    // Overrides the focus colours (the sequence dialog's red while recording); invalid for none.
    void setBorderColor(const QColor &color);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateBorder();

    OnKey m_onKey;
    KeyRepeatFilter m_repeats;
    QColor m_override;
};

} // namespace bruneld
