#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace bruneld {

// A pill with a minus button, "label value" and a plus button; an empty handler disables its
// button.
class GridStepper final : public QWidget
{
    Q_OBJECT

public:
    GridStepper(const QString &objectName, QWidget *parent);

    void setState(const QString &label, int value, std::function<void()> onDecrement,
                  std::function<void()> onIncrement);

private:
    QToolButton *m_minus = nullptr;
    QLabel *m_text = nullptr;
    QToolButton *m_plus = nullptr;
    std::function<void()> m_onDecrement;
    std::function<void()> m_onIncrement;
};

} // namespace bruneld
