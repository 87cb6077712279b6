/*
 * Checks that a text given in English and Japanese comes out in the chosen language, both from
 * AppStrings built with that language and from pickText, which gets a scope over the settings.
 */
#include "app/app_strings.h"

#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(AppStringsTest, PicksTheTextOfTheLanguageSetting)
{
    struct Row
    {
        const char *name;
        AppLanguage language;
        QString expected;
    };
    const Row rows[] = {
        {"english", AppLanguage::english, QStringLiteral("Ready")},
        {"japanese", AppLanguage::japanese, QStringLiteral("待機中")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        UiSettingsState settings; // not loaded: memory only
        settings.setLanguage(row.language);
        // The scope is given the settings' address, so settings is declared first and outlives it.
        AppStateScope scope(&settings);
        EXPECT_EQ(AppStrings(row.language).t(QStringLiteral("Ready"), QStringLiteral("待機中")), row.expected);
        EXPECT_EQ(pickText(scope, QStringLiteral("Ready"), QStringLiteral("待機中")), row.expected);
    }
}

} // namespace
} // namespace bruneld
