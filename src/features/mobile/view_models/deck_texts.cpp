/*
 * Builds the deck's pager label and the two texts of the page indicator card, in the language that
 * AppStrings selects. The pager counts pages, while the card counts profiles.
 */
#include "features/mobile/view_models/deck_texts.h"

#include "domain/json_values.h"

#include <algorithm>

namespace bruneld {

QString deckPagerLabel(const AppStrings &strings, int page, int pageCount)
{
    return strings.t(QStringLiteral("Page %1 / %2"), QStringLiteral("ページ %1 / %2")).arg(page + 1).arg(pageCount);
}

PageIndicatorTexts pageIndicatorTexts(const AppStrings &strings, const ActionButtonPreview &preview,
                                      const std::vector<ProfilePreview> &profiles)
{
    const auto count = std::ptrdiff_t(profiles.size());
    const auto active =
        std::find_if(profiles.begin(), profiles.end(), [](const ProfilePreview &p) { return p.isActive; });
    // Counted from 1: the third of six profiles gives 3. With profiles but none active it falls
    // back to 1, and with no profiles to 0 of 1.
    const std::ptrdiff_t position = count == 0 ? 0 : (active == profiles.end() ? 1 : active - profiles.begin() + 1);
    const std::ptrdiff_t total = count == 0 ? 1 : count;
    // Only the exact text "long" selects the long form; spaces around it are not trimmed, and
    // other values give the short one.
    const bool longForm = readText(preview.payload, "format", Trim::no, "short") == "long";
    PageIndicatorTexts texts;
    texts.figures =
        longForm ? strings.t(QStringLiteral("Page %1 of %2"), QStringLiteral("%1 / %2 ページ")).arg(position).arg(total)
                 : QStringLiteral("%1 / %2").arg(position).arg(total);
    texts.caption = preview.label.empty() ? strings.t(QStringLiteral("Page Indicator"), QStringLiteral("ページ表示"))
                                          : QString::fromStdString(preview.label);
    return texts;
}

} // namespace bruneld
