#pragma once

// A small rounded box in the inspector's header: an icon beside a grey caption over a bold value.

#include "shared/media/material_icons.h"

#include <QWidget>

#include <string_view>

class QLabel;

namespace bruneld {

class MaterialIconView;

class InspectorSummaryChip final : public QWidget
{
    Q_OBJECT

public:
    InspectorSummaryChip(std::string_view iconLigature, QWidget *parent = nullptr);

    void setTexts(const QString &caption, const QString &value);
    // Chips whose icon follows the value (the visual mode) are given a new one.
    void setIcon(std::string_view iconLigature);
    void setIcon(const MaterialIcon &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string_view m_ligature;
    MaterialIconView *m_icon;
    QLabel *m_caption;
    QLabel *m_value;
};

} // namespace bruneld
