#pragma once

// A compact chip for one key-logic preset: its label in small bold text on a thin light-grey
// outline; a press runs the handler.

#include <QAbstractButton>

#include <functional>

namespace bruneld {

class KeyLogicPresetChip final : public QAbstractButton
{
    Q_OBJECT

public:
    KeyLogicPresetChip(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onPressed;
};

} // namespace bruneld
