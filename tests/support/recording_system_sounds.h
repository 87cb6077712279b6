#pragma once

#include "platform/phone/system_sounds.h"

#include <string>
#include <vector>

namespace bruneld::test {

// Records "alert" and "click" in the order they were asked for.
class RecordingSystemSounds final : public SystemSounds
{
public:
    std::vector<std::string> calls;

    void alert() override { calls.push_back("alert"); }
    void click() override { calls.push_back("click"); }
};

} // namespace bruneld::test
