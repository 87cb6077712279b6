/*
 * Picks between a label's English and Japanese text by the scope's language setting, with English
 * while the scope has no settings.
 */
#include "app/app_strings.h"

#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

namespace bruneld {

AppStrings AppStrings::of(const AppStateScope &scope)
{
    return AppStrings(scope.settings() ? scope.settings()->language() : AppLanguage::english);
}

QString pickText(const AppStateScope &scope, const QString &english, const QString &japanese)
{
    return AppStrings::of(scope).t(english, japanese);
}

} // namespace bruneld
