#pragma once

// Bilingual labels: every call site gives its English and Japanese text; the language setting
// picks one. There is no string table.

#include "state/settings/ui_settings_enums.h"

#include <QString>

namespace bruneld {

class AppStateScope;

class AppStrings
{
public:
    explicit AppStrings(AppLanguage language) : m_language(language) {}
    // For the language of the scope's settings; read afresh at each lookup.
    static AppStrings of(const AppStateScope &scope);

    QString t(const QString &english, const QString &japanese) const
    {
        return m_language == AppLanguage::japanese ? japanese : english;
    }
    AppLanguage language() const { return m_language; }

private:
    AppLanguage m_language;
};

// The screens' shorthand for AppStrings::of(scope).t(english, japanese).
QString pickText(const AppStateScope &scope, const QString &english, const QString &japanese);

} // namespace bruneld
