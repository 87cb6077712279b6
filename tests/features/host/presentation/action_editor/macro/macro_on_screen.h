#pragma once

// A macro editor as a user reads it: its cards, chips and drop zone by object name.

#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"
#include "features/host/presentation/action_editor/action_reference/reference_selector_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/macro/macro_editor.h"
#include "support/named_child.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace bruneld::test {

class MacroOnScreen
{
public:
    explicit MacroOnScreen(const QWidget *editor) : m_editor(editor)
    {
        EXPECT_NE(m_editor, nullptr) << "no macro editor";
    }

    template <typename T = QWidget>
    T *part(const char *name) const
    {
        return namedChild<T>(m_editor, QLatin1String(name));
    }
    InspectorSectionCard *shortcutsCard() const { return part<InspectorSectionCard>("macroShortcuts"); }
    InspectorSectionCard *sequenceCard() const { return part<InspectorSectionCard>("macroSequence"); }
    InspectorSummaryChip *stepCount() const { return part<InspectorSummaryChip>("macroStepCount"); }
    QPushButton *addTaskButton() const { return part<QPushButton>("macroAddTask"); }
    QWidget *emptyState() const { return part("macroEmpty"); }
    QWidget *dropZone() const { return part("macroDropZone"); }
    QString dropZoneText() const
    {
        auto *text = part<QLabel>("macroDropZoneText");
        return text ? text->text() : QString();
    }
    bool dropZoneLit() const { return dropTargetLit(dropZone()); }

    // The chips shown, in their order; removed ones wait hidden for the event loop.
    std::vector<ActionReferenceShortcutChip *> chips() const
    {
        std::vector<ActionReferenceShortcutChip *> shown;
        QWidget *box = part("macroShortcutChips");
        if (!box)
            return shown;
        for (auto *chip : box->findChildren<ActionReferenceShortcutChip *>(QString(), Qt::FindDirectChildrenOnly))
            if (!chip->isHidden())
                shown.push_back(chip);
        return shown;
    }
    // The step cards shown, top to bottom (numbered from 1 in their names).
    std::vector<InspectorSectionCard *> stepCards() const
    {
        // The cards of removed steps are still around until the event loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<InspectorSectionCard *> shown;
        for (int number = 1;; ++number) {
            auto *card = m_editor->findChild<InspectorSectionCard *>(QStringLiteral("macroStep%1").arg(number));
            if (!card)
                return shown;
            shown.push_back(card);
        }
    }

private:
    const QWidget *m_editor;
};

} // namespace bruneld::test
