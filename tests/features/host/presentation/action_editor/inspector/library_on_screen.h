#pragma once

// The action library as a user reads it: its parts by object name, its cards in the order they
// are listed.

#include "features/host/presentation/action_editor/library/action_library.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "features/host/presentation/action_editor/library/action_variant_chip.h"
#include "features/host/view_models/action_templates.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QString>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bruneld::test {

class LibraryOnScreen
{
public:
    // The library inside `container` (the inspect pane or a window holding it).
    explicit LibraryOnScreen(const QWidget *container)
        : m_library(container ? container->findChild<ActionLibrary *>() : nullptr)
    {
        EXPECT_NE(m_library, nullptr) << "no action library";
    }

    ActionLibrary &widget() const { return *m_library; }
    int width() const { return m_library->width(); }
    void resize(int width, int height) const { m_library->resize(width, height); }
    template <typename T>
    T findChild(const QString &name) const
    {
        return m_library->findChild<T>(name);
    }

    template <typename T = QWidget>
    T *part(const QString &name) const
    {
        T *found = m_library->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << "no " << name.toStdString();
        return found;
    }
    QLineEdit *searchField() const { return part<QLineEdit>(QStringLiteral("librarySearch")); }
    QToolButton *clearButton() const { return part<QToolButton>(QStringLiteral("librarySearchClear")); }
    // The search as typed.
    QString query() const { return searchField()->text(); }
    ActionVariantChip *categoryChip(const std::string &id) const
    {
        return part<ActionVariantChip>(QStringLiteral("library-category-") + QString::fromStdString(id));
    }
    QLabel *noMatchLabel() const { return part<QLabel>(QStringLiteral("libraryNoMatch")); }
    QWidget *header() const { return part(QStringLiteral("libraryHeader")); }

    // The listed cards, top to bottom.
    std::vector<ActionLibraryCard *> cards() const
    {
        std::vector<ActionLibraryCard *> listed;
        QWidget *body = part(QStringLiteral("libraryBodyContent"));
        if (!body || !body->layout())
            return listed;
        for (int index = 0; index < body->layout()->count(); ++index)
            if (auto *card = qobject_cast<ActionLibraryCard *>(body->layout()->itemAt(index)->widget()))
                if (card->isVisibleTo(body))
                    listed.push_back(card);
        return listed;
    }

    // A card's variant chips, left to right.
    static std::vector<ActionVariantChip *> variantChipsOf(const ActionLibraryCard *card)
    {
        const QList<ActionVariantChip *> chips = card->findChildren<ActionVariantChip *>();
        return {chips.begin(), chips.end()};
    }

    // The catalogue's template behind a group's variant, to compare with what a card hands on.
    static ActionDefinition catalogueTemplate(const std::string &groupTitle, int variant,
                                              const std::vector<Profile> &profiles = {})
    {
        for (const ActionLibraryEntry &entry : buildActionLibraryEntries(profiles))
            if (entry.title == groupTitle)
                return entry.templates.at(std::size_t(variant)).templateAction;
        ADD_FAILURE() << "no group " << groupTitle;
        return {};
    }

private:
    ActionLibrary *m_library;
};

} // namespace bruneld::test
