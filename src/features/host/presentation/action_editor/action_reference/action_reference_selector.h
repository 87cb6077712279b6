#pragma once

// The one control that picks the id of another action: a caption over a light box with a
// dropdown of the candidates (the none item first), a line naming the chosen one, and the box
// taking a dropped reference chip. It keeps no state; the owner rebuilds it after each change.

#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace bruneld {

class DropHoverHighlight;

class ActionReferenceSelector final : public QWidget
{
    Q_OBJECT

public:
    // Receives the chosen id, "" for the none item.
    using OnChanged = std::function<void(const QString &id)>;

    ActionReferenceSelector(const QString &label, const QString &value,
                            std::vector<ActionReferenceCandidate> candidates, OnChanged onChanged,
                            const QString &noneText, QWidget *parent = nullptr);

    void setInputs(const QString &label, const QString &value, std::vector<ActionReferenceCandidate> candidates,
                   OnChanged onChanged, const QString &noneText);

private:
    QLabel *m_caption;
    // The box that takes drops.
    QWidget *m_box;
    QComboBox *m_combo;
    QLabel *m_hint;
    QLabel *m_empty;
    DropHoverHighlight *m_highlight;
    struct Entry
    {
        std::string id;
        std::string label;
        QString text; // the dropdown's
        bool operator==(const Entry &) const = default;
    };
    std::vector<Entry> m_entries;
    QString m_noneText;
    OnChanged m_onChanged;
};

} // namespace bruneld
