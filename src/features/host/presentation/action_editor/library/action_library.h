#pragma once

#include "domain/profile.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "state/settings/ui_settings_enums.h"

#include <QWidget>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bruneld {

class ActionVariantChip;
class AppStateScope;

// The template groups as cards, filtered by a search text and a category chip. The search text
// and category last as long as the widget; cards keep their variant while they stay listed.
class ActionLibrary final : public QWidget
{
    Q_OBJECT

public:
    explicit ActionLibrary(AppStateScope &scope, QWidget *parent = nullptr);
    ~ActionLibrary() override;

    // Rebuilds the catalogue for these profiles (its profile targets follow the list).
    void setProfiles(const std::vector<Profile> &profiles);
    void setOnSelect(ActionLibraryCard::Select onSelect);
    void setOnDragStart(ActionLibraryCard::DragStart onDragStart);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void setCategory(const std::string &id);

    AppStateScope &m_scope;
    std::vector<std::pair<std::string, std::string>> m_profileKey; // ids and names the catalogue was built for
    std::vector<ActionLibraryEntry> m_entries;
    AppLanguage m_builtLanguage = AppLanguage::english; // of the texts shown
    QString m_query;
    std::string m_category;
    ActionLibraryCard::Select m_onSelect;
    ActionLibraryCard::DragStart m_onDragStart;

    QWidget *m_header = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipStrip = nullptr;
    std::vector<std::pair<std::string, ActionVariantChip *>> m_chips;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_noMatch = nullptr;
    std::map<std::string, QWidget *> m_headings;
    std::map<std::string, ActionLibraryCard *> m_cards; // by category "-" title
};

} // namespace bruneld
