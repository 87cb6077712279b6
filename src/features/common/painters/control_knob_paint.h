#pragma once

// The knob at the heart of the stick's pad and the wheel's dial, in both roles: a disc filled
// with a shine from its top left (or flat), a thin rim, and an icon in its middle, grown a little
// by the touch. Each tile gives its own numbers.

#include "shared/media/material_icons.h"

#include <QColor>
#include <QPointF>

#include <optional>

class QPainter;

namespace bruneld {

struct ControlKnobLook
{
    QColor accent;
    double scale = 1;
    // The shine: white at its focus, the accent at `shineStop`, the accent again at the edge.
    // None: a flat fill of the accent at `flatAlpha`.
    struct Shine
    {
        double white = 0.24;
        double stop = 0.44;
        double accent = 0.92;
        double edge = 0.34;
    };
    std::optional<Shine> shine = Shine{};
    double flatAlpha = 0;
    double rimAlpha = 0.22;
    double rimWidth = 1;
    std::optional<MaterialIcon> icon;
    double iconFraction = 0.44; // of the diameter
    QColor iconColour = Qt::white;
};

void paintControlKnob(QPainter &painter, QPointF centre, double diameter, const ControlKnobLook &look);

} // namespace bruneld
