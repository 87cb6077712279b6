#include "features/mobile/view_models/mobile_home_view_model.h"

namespace bruneld {

MobileHomeView mobileHomeView(const AppStrings &strings)
{
    return MobileHomeView{.status = strings.t(QStringLiteral("Not connected"), QStringLiteral("未接続"))};
}

} // namespace bruneld
