#pragma once

// Keeps a scrolled page's value controls from changing under the wheel. Inside a guarded page,
// dropdowns, spin boxes and sliders take the wheel only while they have the focus (a press, or
// Tab, gives it); otherwise the wheel goes on to what holds them, so the page scrolls. Without
// this, scrolling with the pointer over a control changes its value, and the screen saves it.

class QWidget;

namespace bruneld {

// Guards every such control under `page`, those made later included, while `page` lives. The
// controls stop taking the focus from the wheel itself, else the first notch would focus them.
void guardWheel(QWidget *page);

} // namespace bruneld
