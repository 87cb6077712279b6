#pragma once

// The building blocks of the phone's Settings tab: section headings, cards with dividers between
// their rows, list rows, switches and segment rows.

#include "app/card_frame.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace bruneld {

// The fill of a marked segment.
QColor segmentMarkColor();

// The upper-case heading above a card.
QLabel *sectionHeading(QWidget *parent, const char *name);

// A card whose rows are parted by hairlines; a hidden row takes its divider with it.
class SettingsCard final : public CardFrame
{
    Q_OBJECT

public:
    explicit SettingsCard(QWidget *parent = nullptr);
    void addRow(QWidget *row);
    // Many at once, in time linear in the card's rows.
    void removeRows(const std::vector<QWidget *> &rows);
    // Dividers follow the rows' visibility.
    void updateDividers();

private:
    QVBoxLayout *m_layout;
    std::vector<std::pair<QWidget *, QFrame *>> m_rows; // row and the divider above it
};

// A list row: leading icon, title, subtitle, an optional trailing widget and an optional
// widget below. A row that reacts to taps is a button; one that does not ignores them.
class SettingsRow final : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsRow(std::string_view icon, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    void setIcon(std::string_view icon, QRgb color = 0);
    void setTrailing(QWidget *trailing);
    void setBelow(QWidget *below);
    void setInteractive(bool interactive);
    // One line each for title and subtitle, cut at the row's edge: laying out wrapped texts is
    // what makes a long list slow.
    void setSingleLine();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_top;
    QVBoxLayout *m_outer;
    QWidget *m_trailing = nullptr;
    std::string m_iconName;
    bool m_interactive = false;
};

// A switch: a track with a sliding thumb, teal while on.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Segments that fill the row, exactly the current value marked (none when no segment has it).
class SegmentRow final : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        std::int64_t value;
        QString text;
        std::string icon{}; // a Material ligature, or none
    };

    explicit SegmentRow(const char *namePrefix, QWidget *parent = nullptr);
    // Made once; later calls with as many segments change only their texts.
    void setSegments(const std::vector<Segment> &segments);
    void setCurrent(std::optional<std::int64_t> value);

Q_SIGNALS:
    void chosen(std::int64_t value);

private:
    // The tests' reach into what no owner of it calls.
    friend struct SegmentRowParts;

    QPushButton *segment(std::int64_t value) const;
    std::optional<std::int64_t> current() const;

    QString m_namePrefix;
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
    std::vector<std::pair<std::int64_t, QPushButton *>> m_buttons;
};

} // namespace bruneld
