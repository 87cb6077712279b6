#pragma once

// A titled section of the inspector: an accent-tinted icon square, the title in bold with a
// grey subtitle under it, and the section's content below.

#include "shared/media/material_icons.h"

#include <QColor>
#include <QWidget>

#include <string_view>

class QLabel;
class QVBoxLayout;

namespace bruneld {

class MaterialIconView;

class InspectorSectionCard final : public QWidget
{
    Q_OBJECT

public:
    InspectorSectionCard(std::string_view iconLigature, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    void setAccent(const QColor &accent);
    // Another icon, in any style (the ligature must outlive the card, as literals do).
    void setIcon(const MaterialIcon &icon);

    // The section's content goes here.
    QVBoxLayout *contentLayout() const { return m_content; }
    // Painted only (the icon square's tint and the card's wash), so read here.
    const QColor &accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QWidget *m_iconTile;
    MaterialIconView *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QVBoxLayout *m_content;
};

} // namespace bruneld
