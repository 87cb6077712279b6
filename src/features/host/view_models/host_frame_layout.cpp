/*
 * Picks margins, gaps and visible parts from fixed size limits; pairingBodyLayout builds on the
 * result of pairingTabLayout.
 */
#include "features/host/view_models/host_frame_layout.h"

#include <algorithm>

namespace bruneld {

HostFrameLayout hostFrameLayout(int width, int height)
{
    HostFrameLayout layout;
    // Either side can make the frame compact, and icons have lower limits of their own: 1200 x 700
    // is compact but keeps them.
    layout.compact = height < 760 || width < 980;
    layout.margin = layout.compact ? 12 : 18;
    layout.gap = layout.compact ? 12 : 16;
    layout.showsIcons = height >= 620 && width >= 760;
    return layout;
}

PairingTabLayout pairingTabLayout(int width, int height)
{
    PairingTabLayout layout;
    layout.compact = height < 560 || width < 820;
    // From 820 to 959 wide, at sufficient height, the tab is neither compact nor wide.
    layout.wide = height >= 560 && width >= 960;
    layout.margin = layout.compact ? 16 : 24;
    layout.showsHeader = !layout.compact;
    return layout;
}

PairingBodyLayout pairingBodyLayout(const PairingTabLayout &tab, int bodyWidth)
{
    PairingBodyLayout layout;
    layout.sideBySide = tab.wide && bodyWidth >= 760;
    layout.showsInstructions = tab.wide;
    return layout;
}

double qrCardScale(int availableWidth, int availableHeight, int contentWidth, int contentHeight)
{
    if (contentWidth <= 0 || contentHeight <= 0)
        return 1.0;
    // The tighter side decides: 300 x 200 for content of 400 x 400 gives 0.5. Negative space
    // counts as 0.
    const double fit = std::min(double(std::max(availableWidth, 0)) / contentWidth,
                                double(std::max(availableHeight, 0)) / contentHeight);
    return std::clamp(fit, 0.0, 1.0);
}

} // namespace bruneld
