#pragma once

#include "features/host/view_models/action_grid_view_model.h"

#include <QObject>

#include <array>
#include <functional>

class QToolButton;
class QWidget;

namespace bruneld {

class AppStrings;

// The four span buttons of expand mode over the selected tile: wider and narrower on its right
// edge, taller and shorter on its bottom edge.
class ExpandControls final : public QObject
{
    Q_OBJECT

public:
    // (column delta, row delta) of a press.
    using Step = std::function<void(int columnDelta, int rowDelta)>;

    ExpandControls(QWidget *area, Step step);

    void show(const AppStrings &strings, const ExpandControlsState &state, const ExpandButtonPlacement &placement);
    void hide();

private:
    // The tests' reach into what no owner of it calls.
    friend struct ExpandControlsParts;

    QToolButton *expandRight() const { return m_buttons[0]; }
    QToolButton *shrinkWidth() const { return m_buttons[1]; }
    QToolButton *expandDown() const { return m_buttons[2]; }

    std::array<QToolButton *, 4> m_buttons{};
    Step m_step;
};

} // namespace bruneld
