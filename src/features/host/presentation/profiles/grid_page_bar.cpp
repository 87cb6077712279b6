/*
 * Shows the page controls under the grid and reports what the user asks for through the callbacks
 * of the last State given. The bar changes no page by itself: a press calls out, and the new page
 * appears when the owner calls setState again. Only a window of the pages has chips, and chip i
 * stands for page m_firstChipPage + i, so the same buttons are relabelled as the window moves.
 * Texts and enabled states are set at every call, while chips are restyled only when the window or
 * the shown page changes.
 */
#include "features/host/presentation/profiles/grid_page_bar.h"

#include "features/host/view_models/page_chip_window.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace bruneld {

namespace {

// Filled in with background, text and border colour, in that order.
const QString kChipStyle = QStringLiteral(
    "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 4px 12px; "
    "min-width: 16px; font-weight: 700; }");

} // namespace

GridPageBar::GridPageBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gridPageBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_previous->setIcon(namedIcon("chevron_left", QColor::fromRgba(AppColors::ink), 20));
    m_previous->setAutoRaise(true);
    m_chipScroll = new QScrollArea(this);
    m_chipScroll->setObjectName(QStringLiteral("pageChips"));
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipScroll->setFixedHeight(44);
    m_chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_chipRow = new QWidget;
    m_chipRow->setAutoFillBackground(false);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    // The trailing stretch keeps the chips packed to the left; new chips go in before it.
    m_chipLayout->addStretch();
    m_chipScroll->setWidget(m_chipRow);
    // setWidget turns the fill on; the bar shows through.
    m_chipRow->setAutoFillBackground(false);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addPage"));
    m_add->setProperty("outlined", true);
    m_add->setIcon(namedIcon("add", QColor::fromRgba(AppColors::ink), 18));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("deletePage"));
    m_delete->setProperty("outlined", true);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setIcon(namedIcon("chevron_right", QColor::fromRgba(AppColors::ink), 20));
    m_next->setAutoRaise(true);
    layout->addWidget(m_previous);
    // The chip strip takes all the spare width, so the buttons around it keep their own size.
    layout->addWidget(m_chipScroll, 1);
    layout->addWidget(m_add);
    layout->addWidget(m_delete);
    layout->addWidget(m_next);
    for (QWidget *button : {static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_add),
                            static_cast<QWidget *>(m_delete), static_cast<QWidget *>(m_next)})
        button->setCursor(Qt::PointingHandCursor);

    // The handlers read m_state at the time of the press, so they are connected once and still
    // follow every later setState. The range checks keep the page asked for within 0 to pageCount
    // - 1.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_state.onPageChanged && m_state.shownPage > 0)
            m_state.onPageChanged(m_state.shownPage - 1);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_state.onPageChanged && m_state.shownPage < m_state.pageCount - 1)
            m_state.onPageChanged(m_state.shownPage + 1);
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_state.onAddPage)
            m_state.onAddPage();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The last page left cannot be deleted.
        if (m_state.onDeletePage && m_state.pageCount > 1)
            m_state.onDeletePage(m_state.shownPage);
    });
}

QPushButton *GridPageBar::chip(int page) const
{
    // Null for a page outside the chip window: with the first chip on page 5 and three chips,
    // pages 5 to 7 answer a button and page 8 does not.
    const int index = page - m_firstChipPage;
    return index >= 0 && index < int(m_chips.size()) ? m_chips[std::size_t(index)] : nullptr;
}

void GridPageBar::setState(const AppStrings &strings, State state)
{
    m_state = std::move(state);
    m_previous->setToolTip(strings.t(QStringLiteral("Previous Page"), QStringLiteral("前のページ")));
    m_previous->setAccessibleName(m_previous->toolTip());
    m_next->setToolTip(strings.t(QStringLiteral("Next Page"), QStringLiteral("次のページ")));
    m_next->setAccessibleName(m_next->toolTip());
    m_add->setText(strings.t(QStringLiteral("Add Page"), QStringLiteral("ページ追加")));
    m_delete->setText(strings.t(QStringLiteral("Delete Page"), QStringLiteral("ページ削除")));
    m_previous->setEnabled(m_state.shownPage > 0);
    m_next->setEnabled(m_state.shownPage < m_state.pageCount - 1);
    m_add->setEnabled(m_state.hasProfile);
    const bool canDelete = m_state.hasProfile && m_state.pageCount > 1;
    // A new button is enabled by default, so the missing icon is what forces the styling on the
    // first call. After that, icon and style are rebuilt only when deletion becomes possible or
    // impossible.
    if (canDelete != m_delete->isEnabled() || m_delete->icon().isNull()) {
        m_delete->setEnabled(canDelete);
        const QColor ink = canDelete ? QColor::fromRgba(AppColors::error) : QColor::fromRgba(AppColors::muted);
        m_delete->setIcon(namedIcon("delete_outline", ink, 18));
        m_delete->setStyleSheet(canDelete ? QStringLiteral("QPushButton { color: %1; border-color: %1; }")
                                                .arg(QColor::fromRgba(AppColors::error).name())
                                          : QString());
    }

    // Set when chips were added, removed or renumbered, since each of these leaves a chip whose
    // checked state and colours may be out of date.
    bool restyle = false;
    const PageChipWindow window = pageChipWindow(m_state.shownPage, m_state.pageCount);
    while (int(m_chips.size()) < window.count) {
        // A chip's index never changes, because chips are added and removed only at the end. The
        // handler can therefore keep the index and work out the page when pressed.
        const int index = int(m_chips.size());
        auto *chip = new QPushButton(m_chipRow);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, index] {
            const int page = m_firstChipPage + index;
            if (m_state.onPageChanged)
                m_state.onPageChanged(page);
            // A press toggles a checkable button, so pressing the shown page's chip would leave it
            // unchecked, and a setState with the same page would not restyle it.
            if (QPushButton *shown = this->chip(m_state.shownPage))
                shown->setChecked(true);
        });
        m_chipLayout->insertWidget(index, chip);
        m_chips.push_back(chip);
        restyle = true;
    }
    while (int(m_chips.size()) > window.count) {
        delete m_chips.back();
        m_chips.pop_back();
        restyle = true;
    }
    // The window can move without changing its size, and then the existing chips only get new
    // numbers.
    if (restyle || window.first != m_firstChipPage) {
        m_firstChipPage = window.first;
        for (std::size_t i = 0; i < m_chips.size(); ++i) {
            // Pages count from 0 in the code and from 1 on screen: the chip of page 4 reads 5 and
            // is named page-chip-5.
            const int page = m_firstChipPage + int(i) + 1;
            m_chips[i]->setText(QString::number(page));
            m_chips[i]->setObjectName(QStringLiteral("page-chip-%1").arg(page));
        }
        restyle = true;
    }
    // Setting a style sheet makes Qt work out the widget's style again, so a refresh with the same
    // page and window skips it. m_styledPage starts at -1, which no page matches.
    if (restyle || m_styledPage != m_state.shownPage) {
        m_styledPage = m_state.shownPage;
        for (std::size_t i = 0; i < m_chips.size(); ++i) {
            const bool shown = m_firstChipPage + int(i) == m_state.shownPage;
            m_chips[i]->setChecked(shown);
            m_chips[i]->setStyleSheet(shown ? kChipStyle.arg(QColor::fromRgba(AppColors::green).name(),
                                                             QStringLiteral("white"),
                                                             QColor::fromRgba(AppColors::green).name())
                                            : kChipStyle.arg(QColor::fromRgba(AppColors::chipBackground).name(),
                                                             QColor::fromRgba(AppColors::ink).name(),
                                                             QColor::fromRgba(AppColors::hairline).name()));
        }
        // Scrolls the shown chip into view with 8 px to spare at the sides.
        if (QPushButton *shown = chip(m_state.shownPage))
            m_chipScroll->ensureWidgetVisible(shown, 8, 0);
    }
}

} // namespace bruneld
