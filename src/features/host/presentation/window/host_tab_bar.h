#pragma once

// The host window's tab bar: a dark rounded card with one button per tab and a teal-to-blue
// indicator the size of the selected tab.

#include "app/cached_painting.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <string_view>
#include <tuple>

namespace bruneld {

class HostTabButton final : public QAbstractButton
{
    Q_OBJECT

public:
    HostTabButton(std::string_view icon, QWidget *parent);

    void setShowsIcon(bool shows);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string_view m_icon;
    bool m_showsIcon = true;
    bool m_selected = false;
    CachedPainting<std::tuple<QString, bool, bool>> m_picture; // text, selected, shows icon
};

class HostTabBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tabCount = 3;
    static constexpr int barHeight = 60;

    explicit HostTabBar(QWidget *parent = nullptr);

    void setLabels(const std::array<QString, tabCount> &labels);
    void setShowsIcons(bool shows);
    void setCurrent(int index);
    int current() const { return m_current; }
    HostTabButton *button(int index) const { return m_buttons[std::size_t(index)]; }

Q_SIGNALS:
    void tabChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int cornerRadius = 22;

    std::array<HostTabButton *, tabCount> m_buttons{};
    int m_current = 0;
    CachedPainting<QRectF> m_picture; // the bar with its indicator under that tab
};

} // namespace bruneld
