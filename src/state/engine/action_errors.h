#pragma once

// Failures of action execution. Their what() is the plain text that the phone reads after
// "Error: " and the host window after "Could not run": what went wrong and what to do, in the
// user's words. The log adds the developer's form (the engine's own "Exception: " and message, or
// the platform's raw text) where it says more.

#include <stdexcept>
#include <string>
#include <string_view>

namespace bruneld {

// The plain text of one of the engine's own messages ("Toggle ON action is not configured" gives
// "The toggle has no ON action. Choose one in the editor."); a message it does not know stays.
std::string plainActionFailure(std::string_view message);

class ActionError final : public std::runtime_error
{
public:
    explicit ActionError(const std::string &message) : ActionError(message, plainActionFailure(message)) {}
    ActionError(const std::string &message, const std::string &plain) : std::runtime_error(plain), m_message(message) {}
    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

class PlatformActionError final : public std::runtime_error
{
public:
    explicit PlatformActionError(const std::string &plain, std::string detail = {})
        : std::runtime_error(plain)
        , m_detail(std::move(detail))
    {
    }
    // The platform's own text, when the plain one leaves it out.
    const std::string &detail() const { return m_detail; }

private:
    std::string m_detail;
};

// A failure as the log keeps it: the plain text, then the developer's form in parentheses.
std::string loggedActionFailure(const std::exception &error);

} // namespace bruneld
