/*
 * Hands out the address macro fixed at compile time as a QString.
 */
#include "features/common/view_models/author_address.h"

#include "generated/build_addresses_config.h"

namespace bruneld {

QString authorAddress()
{
    return QStringLiteral(BRUNELD_AUTHOR_URL);
}

} // namespace bruneld
