/*
 * Narrows the library's groups to those that pass both a category chip and a search text, then
 * gathers them under category headings. The result refers to groups by index, so it is valid only
 * while the caller keeps the same list in the same order. A group passes or fails as a whole: one
 * matching template brings in its siblings too.
 */
#include "features/host/view_models/action_library_filter.h"

#include "app/app_strings.h"

#include <QStringList>

#include <algorithm>

namespace bruneld {

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The needle may match across two fields: "Open App" followed by "Launch desktop" contains "app
// launch".
QString actionLibrarySearchText(const ActionLibraryEntry &entry, const AppStrings &strings)
{
    QStringList parts{fromUtf8(entry.title), fromUtf8(entry.description),
                      actionTemplateCategoryLabel(strings, entry.category)};
    for (const ActionTemplateDefinition &each : entry.templates) {
        parts << fromUtf8(each.templateAction.label) << fromUtf8(each.description)
              << fromUtf8(actionKindLabel(each.templateAction.kind));
    }
    return parts.join(QLatin1Char(' ')).toLower();
}

ActionLibraryFilter filterActionLibrary(const std::vector<ActionLibraryEntry> &entries, const AppStrings &strings,
                                        const QString &query, const std::string &category)
{
    ActionLibraryFilter filter;
    // Chips come from the whole list before any filtering, so a narrow search takes no chip away.
    filter.chips.push_back(allActionCategories);
    for (const ActionLibraryEntry &entry : entries)
        if (std::find(filter.chips.begin(), filter.chips.end(), entry.category) == filter.chips.end())
            filter.chips.push_back(entry.category);

    const QString needle = query.trimmed().toLower();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const ActionLibraryEntry &entry = entries[index];
        if (category != allActionCategories && category != entry.category)
            continue;
        if (!needle.isEmpty() && !actionLibrarySearchText(entry, strings).contains(needle))
            continue;
        // Groups of one category share a heading even when other categories stand between them.
        auto shown = std::find_if(filter.shown.begin(), filter.shown.end(),
                                  [&](const ActionLibraryFilter::Category &each) { return each.id == entry.category; });
        if (shown == filter.shown.end())
            shown = filter.shown.insert(filter.shown.end(), {entry.category, {}});
        shown->entries.push_back(index);
    }
    return filter;
}

} // namespace bruneld
