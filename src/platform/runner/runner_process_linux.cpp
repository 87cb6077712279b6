#include "platform/runner/runner_process.h"

namespace bruneld {

// A Linux program keeps the terminal it was started from, and has no COM.
void attachParentConsole() {}

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace bruneld
