/*
 * Turns the AppColors constants into what Qt widgets take: a palette, a style sheet, and a font
 * and colour for each text style. A root widget gets all of it through apply, and its children
 * inherit from there. One table, styleOf, feeds both font and textColor, because a QFont carries
 * no colour and a label needs the two to match. Apart from registering the resources, the
 * functions keep no state and build their result anew on each call.
 */
#include "app/app_theme.h"

#include <QWidget>

#include <algorithm>

// Outside any namespace, as Qt's macro asks; the theme's pictures live in the static library.
static void initThemeResources()
{
    // Refers to the resource object by name; otherwise the linker can leave it out of the program,
    // and the combo box arrow has no picture.
    Q_INIT_RESOURCE(app_theme);
}

namespace bruneld {

namespace {

// Only red, green and blue come from `rgb`; its own alpha is ignored and `opacity` takes its
// place. The alpha is written on the 0 to 255 scale: 0.82 gives 209.1, so 209, and 0.18 gives
// 45.9, so 46.
QString css(QRgb rgb, double opacity = 1.0)
{
    const QColor c = QColor::fromRgba(rgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(qRound(opacity * 255));
}

struct StyleSpec
{
    int pixelSize;
    int weight;
    QRgb color;
};

// Material 3 sizes; the weights and colours that carry the brand.
StyleSpec styleOf(TextStyle style)
{
    switch (style) {
    case TextStyle::displayLarge:
        return {57, 400, AppColors::ink};
    case TextStyle::displayMedium:
        return {45, 400, AppColors::ink};
    case TextStyle::displaySmall:
        return {36, 400, AppColors::ink};
    case TextStyle::headlineMedium:
        return {28, 700, AppColors::ink};
    case TextStyle::titleLarge:
        return {22, 700, AppColors::ink};
    case TextStyle::titleMedium:
        return {16, 600, AppColors::ink};
    case TextStyle::labelLarge:
        return {14, 700, AppColors::ink};
    case TextStyle::labelMedium:
        return {12, 500, AppColors::ink};
    case TextStyle::bodyLarge:
        return {16, 400, AppColors::ink};
    case TextStyle::bodyMedium:
        return {14, 400, AppColors::muted};
    }
    // Reached by a value with no case above: 14 px regular in ink, so the caller still gets a
    // usable style.
    return {14, 400, AppColors::ink};
}

} // namespace

// Each setColor without a colour group covers the active, inactive and disabled groups alike, so
// disabled text looks different only where the style sheet says so. Roles not set here keep the
// application's default.
QPalette AppTheme::palette()
{
    QPalette p;
    const QColor ink = QColor::fromRgba(AppColors::ink);
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::surface));
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(AppColors::chipBackground));
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::Button, QColor::fromRgba(AppColors::surface));
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::Highlight, QColor::fromRgba(AppColors::primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgba(AppColors::secondary));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(AppColors::muted));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(AppColors::messageBarBackground));
    p.setColor(QPalette::ToolTipText, QColor::fromRgba(AppColors::navigationInk));
    p.setColor(QPalette::Mid, QColor::fromRgba(AppColors::hairline));
    return p;
}

QString AppTheme::styleSheet()
{
    using namespace AppColors;
    // The first arg call fills %1 to %7 and the second the lowest places left, %8 to %12, so a new
    // colour must keep the numbers and the argument order in step. The outlined, chip, messageBar
    // and navigation selectors match dynamic properties; a widget whose property changes after it
    // was styled must be polished again to show it.
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
               " padding: 8px 18px; font-weight: 700; }\n"
               "QPushButton:disabled { background: %2; color: %3; }\n"
               "QPushButton[outlined=\"true\"] { background: transparent; color: %4; border: 1px solid %2; }\n"
               "QPushButton[chip=\"true\"], QLabel[chip=\"true\"] { background: %5; color: %4;"
               " border: 1px solid %2; border-radius: 14px; padding: 4px 12px; font-weight: 600; }\n"
               "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox { background: %6;"
               " border: 1px solid %2; border-radius: 12px; padding: 6px 10px; color: %4; }\n"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,"
               " QComboBox:focus { border: 1.4px solid %7; }\n"
               // Inside the rounded border: the style's own drop-down is cut by its corner.
               "QComboBox::drop-down { border: none; width: 26px; subcontrol-origin: padding;"
               " subcontrol-position: center right; }\n"
               "QComboBox::down-arrow { image: url(:/theme/combo_arrow.png); width: 12px; height: 12px; }\n"
               "QComboBox::down-arrow:disabled { image: none; }\n"
               "QLabel[messageBar=\"true\"] { background: %8; color: %9; border-radius: 12px; padding: 12px 16px; }\n"
               "QTabBar[navigation=\"true\"] { background: %10; }\n"
               "QTabBar[navigation=\"true\"]::tab { background: transparent; color: %11; font-weight: 700;"
               " padding: 10px 16px; }\n"
               "QTabBar[navigation=\"true\"]::tab:selected { color: %9; font-weight: 800; background: %12;"
               " border-radius: 14px; }\n")
        .arg(css(secondary), css(hairline), css(muted), css(ink), css(chipBackground), css(0xFFFFFFFF, 0.82),
             css(primary))
        .arg(css(messageBarBackground), css(navigationInk), css(navigationBackground), css(navigationInk, 0.64),
             css(primary, 0.18));
}

QColor blendColors(const QColor &from, const QColor &to, double t)
{
    // `t` itself is not limited, only each result: from 0.5 to 1.0 with t = 1.5 gives 1.25, which
    // becomes 1.0. An overshooting animation therefore still yields a valid colour.
    const auto channel = [t](double a, double b) { return std::clamp(a + (b - a) * t, 0.0, 1.0); };
    return QColor::fromRgbF(
        static_cast<float>(channel(from.redF(), to.redF())), static_cast<float>(channel(from.greenF(), to.greenF())),
        static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

QFont AppTheme::font(TextStyle style)
{
    const StyleSpec s = styleOf(style);
    QFont f(fontFamily);
    // Pixels, not points, so the size does not follow the screen's logical DPI.
    f.setPixelSize(s.pixelSize);
    f.setWeight(static_cast<QFont::Weight>(s.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

QColor AppTheme::textColor(TextStyle style)
{
    return QColor::fromRgba(styleOf(style).color);
}

void AppTheme::apply(QWidget &root)
{
    initThemeResources();
    root.setPalette(palette());
    root.setFont(font(TextStyle::bodyLarge));
    root.setStyleSheet(styleSheet());
}

} // namespace bruneld
