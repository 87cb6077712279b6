#pragma once

// "Sequential Key Input": records single key presses, in order, as a key-sequence text. Modal;
// OK gives the entries joined by ",", Cancel (or closing) gives nothing and the caller keeps
// what it had.

#include "app/app_strings.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;

namespace bruneld {

class FlowLayout;
class KeyCaptureArea;

class SequentialKeyCaptureDialog final : public QDialog
{
    Q_OBJECT

public:
    SequentialKeyCaptureDialog(const AppStrings &strings, const QString &initial, QWidget *parent = nullptr);

    // The recorded sequence once accepted.
    std::optional<QString> result() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setRecording(bool recording);
    void fitChips();
    void present();

    AppStrings m_strings;
    KeySequenceCapture m_capture;
    KeyCaptureArea *m_area;
    QLabel *m_empty;
    QWidget *m_chipBox;
    FlowLayout *m_chipLayout;
    QList<QWidget *> m_chips;
    QPushButton *m_record;
    QPushButton *m_clear;
    QLabel *m_counter;
    QPushButton *m_ok;
    std::optional<QString> m_result;
};

} // namespace bruneld
