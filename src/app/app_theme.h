#pragma once

// The single light theme of both roles: colours, type styles and the look of cards, buttons,
// fields, chips, message bars and the phone's navigation bar.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace bruneld {

namespace AppColors {
inline constexpr QRgb primary = 0xFF00A7A0;   // teal, white text on it
inline constexpr QRgb secondary = 0xFF326DFF; // blue, black text on it (white on filled buttons)
inline constexpr QRgb error = 0xFFD75A44;
inline constexpr QRgb surface = 0xFFEFF4F8;  // surface and page background
inline constexpr QRgb ink = 0xFF10161A;      // text on the surface
inline constexpr QRgb hairline = 0xFFD6E0E8; // dividers and borders
inline constexpr QRgb muted = 0xFF5C6773;    // body-medium text
inline constexpr QRgb green = 0xFF19A96B;
inline constexpr QRgb navigationBackground = 0xFF12191D;
inline constexpr QRgb navigationInk = 0xFFF4FAFC;
inline constexpr QRgb chipBackground = 0xFFF6FAFC;
inline constexpr QRgb messageBarBackground = 0xFF1A2328;
} // namespace AppColors

enum class TextStyle {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineMedium,
    titleLarge,
    titleMedium,
    labelLarge,
    labelMedium,
    bodyLarge,
    bodyMedium,
};

// `from` at t = 0 to `to` at t = 1, every channel (alpha too) in a straight line.
QColor blendColors(const QColor &from, const QColor &to, double t);

class AppTheme
{
public:
    static inline const QString fontFamily = QStringLiteral("IBM Plex Sans JP");
    // Cards (CardFrame): white at this opacity, with corners of this radius.
    static constexpr double cardOpacity = 0.94;
    static constexpr int cardRadius = 18;

    static QFont font(TextStyle style);
    static QColor textColor(TextStyle style);

    // Palette, base font and style sheet on one widget tree. Widgets opt into a look with a
    // dynamic property: "outlined", "chip", "messageBar", "navigation" set to true. Cards are
    // CardFrame.
    static void apply(QWidget &root);

private:
    static QPalette palette();
    static QString styleSheet();
};

} // namespace bruneld
