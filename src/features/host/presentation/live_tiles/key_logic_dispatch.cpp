/*
 * Turns a tile's trigger into a detached run of its action on the host. The dispatch function
 * checks the payload for a target first and returns at once; the coroutine then awaits the host
 * and logs whatever goes wrong.
 */
#include "features/host/presentation/live_tiles/key_logic_dispatch.h"

#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "state/app_state_scope.h"
#include "state/state_views.h"

#include <QPointer>

#include <exception>

namespace bruneld {

namespace {

// The strings are taken by value because the coroutine outlives the call that started it; a view
// or reference could dangle after the first suspension.
QCoro::Task<void> runTrigger(HostActionControl *host, std::string actionId, std::optional<std::string> profileId,
                             std::string trigger)
{
    try {
        // A missing host is thrown into the handler below, so it is logged like a failed action.
        if (!host)
            throw std::runtime_error("no host state");
        Json runtime = Json::object();
        runtime["trigger"] = std::move(trigger);
        co_await host->executeActionById(std::move(actionId), std::move(profileId), std::nullopt, std::move(runtime));
    } catch (const std::exception &error) {
        const std::string message = std::string("Key logic preview action failed: ") + error.what();
        logLine("Host", message);
    } catch (...) {
        logLine("Host", "Key logic preview action failed: unknown error");
    }
}

} // namespace

void dispatchDesktopKeyLogicTrigger(AppStateScope &scope, const ActionDefinition &action, std::string_view trigger,
                                    const std::optional<std::string> &profileId)
{
    if (!keyLogicHasTriggerTarget(action.payload, trigger))
        return;
    startDetached(runTrigger(scope.hostActions(), action.id, profileId, std::string(trigger)), "Host");
}

} // namespace bruneld
