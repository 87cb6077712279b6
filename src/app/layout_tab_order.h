#pragma once

// Tab order by what the screen shows. Qt tabs through widgets in the order they were made, so
// the fields of a form rebuilt for another kind came after every section made before them.

class QWidget;

namespace bruneld {

// Chains the widgets under `root` that take the focus by Tab in the order of its layouts (as
// they are laid out, top to bottom, left to right), then any outside a layout. A widget that
// takes the focus itself is one stop: its own parts (a combo box's line edit) are not visited.
void setTabOrderByLayout(QWidget *root);

} // namespace bruneld
