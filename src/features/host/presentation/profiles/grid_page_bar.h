#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace bruneld {

class AppStrings;

// Under the grid: previous page, one chip per page (scrolling sideways when they do not fit),
// "Add Page", "Delete Page", next page.
class GridPageBar final : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        int pageCount = 1;
        int shownPage = 0;
        bool hasProfile = false;
        std::function<void(int page)> onPageChanged;
        std::function<void()> onAddPage;
        std::function<void(int page)> onDeletePage;
    };

    explicit GridPageBar(QWidget *parent);
    void setState(const AppStrings &strings, State state);

private:
    QPushButton *chip(int page) const;

    QToolButton *m_previous = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    std::vector<QPushButton *> m_chips; // the chips of m_firstChipPage on
    int m_firstChipPage = 0;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QToolButton *m_next = nullptr;
    State m_state;
    int m_styledPage = -1;
};

} // namespace bruneld
