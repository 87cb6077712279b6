#pragma once

// The inspector's section cards, summary chips, switch rows and multi-line fields as a user reads
// them: their labels, icon, switch and editor by object name. Only a card's own parts count, not
// those of the cards in its content (a macro's step cards sit inside its sequence card).

#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/fields/inspector_switch_row.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace bruneld::test {

template <typename T = QWidget>
T *ownPart(const QWidget *owner, const char *name)
{
    T *found = owner ? owner->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

inline QLabel *sectionTitle(const InspectorSectionCard *card)
{
    return ownPart<QLabel>(card, "sectionTitle");
}
inline QLabel *sectionSubtitle(const InspectorSectionCard *card)
{
    return ownPart<QLabel>(card, "sectionSubtitle");
}
inline MaterialIconView *sectionIcon(const InspectorSectionCard *card)
{
    return ownPart<MaterialIconView>(ownPart(card, "sectionIconTile"), "sectionIcon");
}

inline QLabel *chipCaption(const InspectorSummaryChip *chip)
{
    return ownPart<QLabel>(chip, "chipCaption");
}
inline QLabel *chipValue(const InspectorSummaryChip *chip)
{
    return ownPart<QLabel>(chip, "chipValue");
}
inline MaterialIconView *chipIcon(const InspectorSummaryChip *chip)
{
    return ownPart<MaterialIconView>(chip, "chipIcon");
}

inline InspectorSwitch *rowSwitch(const InspectorSwitchRow *row)
{
    return ownPart<InspectorSwitch>(row, "rowSwitch");
}

inline QLabel *multilineCaption(const InspectorMultilineField *field)
{
    return ownPart<QLabel>(field, "multilineCaption");
}
inline QPlainTextEdit *multilineEditor(const InspectorMultilineField *field)
{
    return ownPart<QPlainTextEdit>(field, "multilineEditor");
}

} // namespace bruneld::test
