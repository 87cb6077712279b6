#pragma once

namespace bruneld {

// The platform's short system sounds. Callers never wait for them.
class SystemSounds
{
public:
    virtual ~SystemSounds() = default;
    virtual void alert() = 0;
    virtual void click() = 0;
};

// A PC stand-in: the phone's system sounds have no counterpart there.
class PcSystemSounds final : public SystemSounds
{
public:
    void alert() override {}
    void click() override {}
};

} // namespace bruneld
