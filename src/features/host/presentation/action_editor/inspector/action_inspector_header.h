#pragma once

// The top of the action inspector: for an action, its slot, label, kind sentence, four summary
// chips and its tile icon over an accent wash; without one, the placeholder lines.

#include "app/app_strings.h"
#include "domain/action_definition.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace bruneld {

class FlowLayout;
class InspectorSummaryChip;
class TileIconView;

class ActionInspectorHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit ActionInspectorHeader(QWidget *parent = nullptr);

    // Null action: the placeholder.
    void setInputs(const AppStrings &strings, const ActionDefinition *action, std::optional<int> slotIndex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_placeholder = true;
    QColor m_washStart;
    QWidget *m_placeholderTile;
    QLabel *m_caption;
    QLabel *m_slotLine;
    QLabel *m_title;
    QLabel *m_summary;
    QWidget *m_chipRow;
    InspectorSummaryChip *m_chips[4];
    QWidget *m_tile;
    TileIconView *m_tileIcon = nullptr;
};

} // namespace bruneld
