#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace bruneld {

// Below the deck panel: previous page, "Page 2 / 3", next page.
class PagePagerRow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonSide = 40;

    PagePagerRow(std::function<void()> previous, std::function<void()> next, QWidget *parent = nullptr);
    void setPage(const QString &label, bool canGoBack, bool canGoOn);

private:
    QToolButton *m_previous = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_next = nullptr;
};

} // namespace bruneld
