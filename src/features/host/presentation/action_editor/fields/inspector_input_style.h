#pragma once

// The one look of the inspector's text fields and dropdowns (also used by the editors built on
// them), and the caption style above fields.

#include <QMargins>
#include <QString>

class QLabel;
class QWidget;

namespace bruneld {

inline constexpr int inspectorInputRadius = 16;

// Filled, outlined with radius 16; a teal outline while focused and a red one while the widget's
// "inspectorError" property is true. `spacing` is the room between the border and the text;
// a dense input keeps its height to the text's.
void applyInspectorInputDecoration(QWidget *input, QMargins spacing, bool isDense = true);

// 11-point bold grey caption with a little letter spacing.
void styleInspectorCaption(QLabel *caption);
QLabel *makeInspectorCaption(const QString &text, QWidget *parent = nullptr);

} // namespace bruneld
