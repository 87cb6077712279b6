#pragma once

// "Record Key Combination": records the keys held together as a hotkey text. Modal; OK gives
// the captured text, Cancel (or closing) gives nothing and the caller keeps what it had.

#include "app/app_strings.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace bruneld {

class KeyCaptureArea;

class KeyCaptureDialog final : public QDialog
{
    Q_OBJECT

public:
    KeyCaptureDialog(const AppStrings &strings, const QString &initial, QWidget *parent = nullptr);

    // The captured text once accepted.
    std::optional<QString> result() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void present(const KeyCombinationCapture &capture);
    // Height to the wrapped text, kept inside the screen.
    void fitToScreen();

    KeyCombinationCapture m_capture;
    QString m_waiting;
    KeyCaptureArea *m_area;
    QLabel *m_captured;
    QLabel *m_counter;
    QPushButton *m_clear;
    QPushButton *m_ok;
    std::optional<QString> m_result;
};

} // namespace bruneld
