/*
 * Gives inputs and captions their shared look through style sheets and fonts. Inputs get their
 * border, padding, focus and error states from one template filled in per widget, while
 * makeInspectorCaption creates a label and passes it to styleInspectorCaption.
 */
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"

#include "app/app_theme.h"

#include <QLabel>
#include <QWidget>

namespace bruneld {

void applyInspectorInputDecoration(QWidget *input, QMargins spacing, bool isDense)
{
    // The class name becomes the selector, for example QComboBox, so child widgets of other
    // classes do not take on the border and padding.
    const QString type = QString::fromLatin1(input->metaObject()->className());
    // Dense inputs keep to the text; the others get a little more room at the top and bottom.
    const int extra = isDense ? 0 : 2;
    // Style sheet padding runs top, right, bottom, left, while QMargins takes left, top, right,
    // bottom. QMargins(12, 10, 12, 10) on a dense input gives 10px 12px 10px 12px.
    input->setStyleSheet(
        QStringLiteral("%1 { background: #F8F4EC; border: 1px solid #D6E0E8; border-radius: %2px;"
                       " padding: %3px %4px %5px %6px; color: #10161A; }"
                       "%1:focus { border: 1.4px solid rgba(0, 167, 160, 97); }"
                       "%1[inspectorError=\"true\"] { border: 1.2px solid rgba(215, 90, 68, 77); }"
                       "%1[inspectorError=\"true\"]:focus { border: 1.4px solid rgba(215, 90, 68, 107); }")
            .arg(type)
            .arg(inspectorInputRadius)
            .arg(spacing.top() + extra)
            .arg(spacing.right())
            .arg(spacing.bottom() + extra)
            .arg(spacing.left()));
}

void styleInspectorCaption(QLabel *caption)
{
    QFont font(AppTheme::fontFamily);
    font.setPointSizeF(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.15);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: #5C6773;"));
}

QLabel *makeInspectorCaption(const QString &text, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    styleInspectorCaption(caption);
    return caption;
}

} // namespace bruneld
