#pragma once

// A short title without spaces (Japanese) that needs two lines is broken in the middle, after a
// particle where one is near, rather than wherever the last character no longer fits: one lone
// character on a second line reads as a mistake.

#include <QString>

#include <functional>

namespace bruneld {

// The text as is when it fits on one line or has spaces (the label's own wrapping is right
// for those); otherwise with one line break near its middle. `width` measures one line.
QString balancedWrap(const QString &text, const std::function<double(const QString &)> &width, double available);

} // namespace bruneld
