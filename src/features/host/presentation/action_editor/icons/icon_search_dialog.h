#pragma once

// The modal search over the mono-icon site: a text field, Search and Use URL, a note, the red
// message, then a progress bar while a search runs or a three-column grid of the icons found.
// A click on an icon closes it with the icon's picture address; Cancel and a press outside
// close it without one. It searches for "controller" as soon as it opens.

#include "app/app_strings.h"
#include "features/host/presentation/action_editor/icons/icon_search_dialog_state.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace bruneld {

class AppStateScope;
class ModalCard;

class IconSearchDialog final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize contentSize{560, 520};

    // Opens the dialog over `anchor`'s window; `chosen` runs once with the picture address when
    // one is picked, never after a cancel or once `anchor` is gone.
    static ModalCard *open(QWidget *anchor, AppStateScope &scope, HttpFetchLimits limits,
                           std::function<void(const QString &imageUrl)> chosen);

private:
    IconSearchDialog(AppStateScope &scope, HttpFetchLimits limits);
    void render();

    AppStrings m_strings;
    std::unique_ptr<IconSearchDialogState> m_state;
    QLineEdit *m_field;
    QPushButton *m_search;
    QPushButton *m_useUrl;
    QLabel *m_message;
    QProgressBar *m_progress;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    std::vector<QWidget *> m_cells;
    std::vector<IconSearchResult> m_shown;
};

} // namespace bruneld
