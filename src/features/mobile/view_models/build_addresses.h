#pragma once

// Web addresses chosen when the app is built (CMake cache options), shown by the phone's
// Settings tab.

#include "features/common/view_models/author_address.h"

#include <QString>

namespace bruneld {

// The quote provider's documentation and terms of use.
QString quoteProviderDocsAddress();
QString quoteProviderTermsAddress();
// The example shown in an empty endpoint field.
QString quoteEndpointHint();

} // namespace bruneld
