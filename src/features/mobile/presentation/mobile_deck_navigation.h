#pragma once

// The phone's bottom navigation bar: Pair, Controller and Settings in a dark rounded frame, each
// an outlined icon over its label, filled while its tab is selected.

#include "app/cached_painting.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

namespace bruneld {

class AppStateScope;

class MobileDeckNavigation final : public QWidget
{
    Q_OBJECT

public:
    explicit MobileDeckNavigation(AppStateScope &scope, QWidget *parent = nullptr);

    void setSelected(int index);
    int selected() const { return m_selected; }
    // The labels follow the language setting.
    void refresh();

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct MobileDeckNavigationParts;

    static constexpr int barHeight = 70;
    static constexpr int marginSide = 14, marginTop = 8, marginBottom = 12;

    AppStateScope &m_scope;
    std::array<QAbstractButton *, 3> m_buttons{};
    int m_selected = 0;
    CachedPainting<int> m_picture;
};

} // namespace bruneld
