#pragma once

// The phone's system bars. Platforms without them (every desktop) ignore requests silently.

#include <functional>
#include <memory>
#include <string_view>

namespace bruneld {

enum class SystemUiMode {
    immersiveSticky, // bars hidden; an edge swipe shows them over the content for a moment
    edgeToEdge,      // bars shown over content drawn behind them
};

class SystemUiModeService
{
public:
    virtual ~SystemUiModeService() = default;

    // Returns at once without waiting for the platform. A failure the platform reports later
    // arrives through reportLaterFailure (on the GUI thread); a failure known at once throws.
    virtual void requestMode(SystemUiMode mode, std::function<void(std::string_view error)> reportLaterFailure) = 0;
};

// The service of the platform this build runs on.
std::unique_ptr<SystemUiModeService> createSystemUiModeService();

} // namespace bruneld
