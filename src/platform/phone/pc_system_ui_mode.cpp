#include "platform/phone/system_ui_mode.h"

namespace bruneld {

namespace {

// Desktops have no system bars to hide: the request has no handler and is dropped.
class PcSystemUiMode final : public SystemUiModeService
{
public:
    void requestMode(SystemUiMode, std::function<void(std::string_view)>) override {}
};

} // namespace

std::unique_ptr<SystemUiModeService> createSystemUiModeService()
{
    return std::make_unique<PcSystemUiMode>();
}

} // namespace bruneld
