#pragma once

// The size rules of the host window's frame and of its Pairing tab, as pure functions of the
// space each is given (logical pixels).

namespace bruneld {

struct HostFrameLayout
{
    bool compact = false;
    int margin = 18;        // around the tab bar and the tab content
    int gap = 16;           // between the tab bar and the tab content
    bool showsIcons = true; // tab icons beside the labels

    bool operator==(const HostFrameLayout &) const = default;
};

// compact below 760 high or 980 wide; icons from 620 high and 760 wide.
HostFrameLayout hostFrameLayout(int width, int height);

struct PairingTabLayout
{
    bool compact = false;
    bool wide = false;
    int margin = 24;
    bool showsHeader = true;

    bool operator==(const PairingTabLayout &) const = default;
};

// For the tab's card: compact below 560 high or 820 wide; wide from 560 high and 960 wide.
PairingTabLayout pairingTabLayout(int width, int height);

struct PairingBodyLayout
{
    bool sideBySide = false;        // QR card and instructions in a row, 6 : 4
    bool showsInstructions = false; // under the QR card when not side by side

    bool operator==(const PairingBodyLayout &) const = default;
};

// From the tab's layout and the body's own width.
PairingBodyLayout pairingBodyLayout(const PairingTabLayout &tab, int bodyWidth);

// The factor the QR card's content is drawn at: scaled down to fit, never up.
double qrCardScale(int availableWidth, int availableHeight, int contentWidth, int contentHeight);

} // namespace bruneld
