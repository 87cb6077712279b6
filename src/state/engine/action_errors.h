#pragma once

// Failures of action execution. The engine's own failures read "Exception: " and the message
// wherever they are shown (log, actionResult, host window); failures of the platform (a program
// that cannot start, a rejected hotkey, a failed fetch) keep the platform's own text.

#include <stdexcept>
#include <string>

namespace bruneld {

class ActionError final : public std::runtime_error
{
public:
    explicit ActionError(const std::string &message) : std::runtime_error("Exception: " + message), m_message(message)
    {
    }
    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

class PlatformActionError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace bruneld
