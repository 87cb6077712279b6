#pragma once

#include "state/settings/ui_settings_enums.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld::test {

// Names the cases of a suite run once per UI language.
inline std::string languageParamName(const ::testing::TestParamInfo<AppLanguage> &row)
{
    return row.param == AppLanguage::japanese ? "japanese" : "english";
}

} // namespace bruneld::test
