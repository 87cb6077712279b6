#pragma once

#include "features/host/view_models/action_templates.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace bruneld {

class LineLimitedLabel;

class ActionVariantChip;
class AppStateScope;
class FlowLayout;
class TileIconView;

// One library group: its selected variant's icon, title and description, the variant chips and
// the kind pill. A double click hands the selected variant's template to `onSelect`; dragging
// hands it to the drag starter. A chip double-clicked or dragged hands its own variant instead,
// and the card's selection stays.
class ActionLibraryCard final : public QWidget
{
    Q_OBJECT

public:
    using Select = std::function<void(const ActionDefinition &templateAction)>;
    // What is dragged (the card or one of its chips), the template and where in the source the
    // pointer grabbed it.
    using DragStart = std::function<void(QWidget *source, const ActionDefinition &templateAction, QPoint grab)>;

    ActionLibraryCard(AppStateScope &scope, ActionLibraryEntry entry, QWidget *parent = nullptr);
    ~ActionLibraryCard() override;

    // A new catalogue build of the same group; the selected variant stays where it still exists.
    void setEntry(ActionLibraryEntry entry);
    void setOnSelect(Select onSelect) { m_onSelect = std::move(onSelect); }
    void setOnDragStart(DragStart onDragStart) { m_onDragStart = std::move(onDragStart); }

    int selectedIndex() const { return m_selectedIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const ActionDefinition &selectedTemplate() const;
    void selectVariant(int index);
    void showVariant(bool animate);
    void rebuildChips();
    void setHovered(bool hovered);
    QColor accent() const;

    AppStateScope &m_scope;
    ActionLibraryEntry m_entry;
    int m_selectedIndex = 0;
    bool m_hovered = false;
    double m_hover = 0; // 0 .. 1, animated
    bool m_pressed = false;
    QPoint m_pressPoint;
    bool m_dragStarted = false;
    Select m_onSelect;
    DragStart m_onDragStart;

    TileIconView *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_featured = nullptr;
    LineLimitedLabel *m_description = nullptr;
    QGraphicsOpacityEffect *m_descriptionFade = nullptr;
    QVariantAnimation *m_fadeAnimation = nullptr;
    QVariantAnimation *m_hoverAnimation = nullptr;
    FlowLayout *m_chipRow = nullptr;
    std::vector<ActionVariantChip *> m_chips;
    QLabel *m_kind = nullptr;
    QLabel *m_hint = nullptr;
};

// A card or chip is shown faded while its drag is under way.
void setLibraryDragSourceFaded(QWidget &source, bool faded);

} // namespace bruneld
