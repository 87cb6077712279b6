#pragma once

// An action reference selector's parts as a user finds them: by object name.

#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "support/named_child.h"

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace bruneld::test {

template <typename T = QWidget>
T *referencePart(const ActionReferenceSelector *selector, const char *name)
{
    return namedChild<T>(selector, QLatin1String(name));
}

inline QString referenceLabelOf(const ActionReferenceSelector *selector)
{
    QLabel *caption = referencePart<QLabel>(selector, "referenceCaption");
    return caption ? caption->text() : QString();
}
inline QComboBox *referenceComboOf(const ActionReferenceSelector *selector)
{
    return referencePart<QComboBox>(selector, "referenceCombo");
}
inline QLabel *referenceHintOf(const ActionReferenceSelector *selector)
{
    return referencePart<QLabel>(selector, "referenceHint");
}
inline QLabel *referenceEmptyNoteOf(const ActionReferenceSelector *selector)
{
    return referencePart<QLabel>(selector, "referenceEmpty");
}
// The box that takes drops.
inline QWidget *referenceDropBoxOf(const ActionReferenceSelector *selector)
{
    return referencePart(selector, "referenceDropBox");
}
// Whether a drop target's border is lit or easing into its lit look.
inline bool dropTargetLit(const QWidget *target)
{
    auto *light = target ? target->findChild<QVariantAnimation *>() : nullptr;
    return light && light->endValue().toDouble() == 1.0;
}
inline bool referenceLitOf(const ActionReferenceSelector *selector)
{
    return dropTargetLit(referenceDropBoxOf(selector));
}

} // namespace bruneld::test
