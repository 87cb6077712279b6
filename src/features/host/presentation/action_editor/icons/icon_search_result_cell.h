#pragma once

// One icon of the search dialog's grid: the picture loaded from the web, fitted and drawn in one
// dark colour (a grey broken-image mark when it does not load), above its title in at most two
// lines. A click picks it.

#include "features/host/presentation/action_editor/icons/icon_search.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace bruneld {

class Picture;

class IconSearchResultCell final : public QWidget
{
    Q_OBJECT

public:
    // Width to height.
    static constexpr double aspect = 0.96;

    IconSearchResultCell(IconSearchResult result, std::function<void()> onPicked, QWidget *parent = nullptr);
    ~IconSearchResultCell() override;

    const IconSearchResult &result() const { return m_result; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / aspect); }
    QSize sizeHint() const override { return QSize(160, int(160 / aspect)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct IconSearchResultCellParts;

    // Whether the picture failed and the broken-image mark shows.
    bool showsBrokenMark() const;
    bool pictureReady() const;

    IconSearchResult m_result;
    std::function<void()> m_onPicked;
    std::shared_ptr<Picture> m_picture;
};

} // namespace bruneld
