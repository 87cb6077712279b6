#pragma once

#include "features/mobile/view_models/settings_tab_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace bruneld {

// A labelled slider over a scale in equal steps. While disabled it does not move and shows its
// hint, if it has one, instead of its value.
class SettingsSliderTile final : public QWidget
{
    Q_OBJECT

public:
    SettingsSliderTile(SliderScale scale, const char *name, QWidget *parent = nullptr);

    struct State
    {
        QString label;
        QString valueText;
        double value = 0;
        bool enabled = true;
        QString disabledHint{};
    };
    void setState(const State &state);
    // Called with the new value as the user moves the slider.
    void setOnChanged(std::function<void(double)> onChanged) { m_onChanged = std::move(onChanged); }

private:
    // The tests' reach into what no owner of it calls.
    friend struct SettingsSliderTileParts;

    QSlider *slider() const { return m_slider; }

    SliderScale m_scale;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_trailing;
    QSlider *m_slider;
    std::function<void(double)> m_onChanged;
};

} // namespace bruneld
