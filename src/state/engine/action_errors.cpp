/*
 * Turns a failure's internal message into the sentence a user reads, and composes the line that
 * goes to the log. A table built on first use pairs the start of a known message with a function
 * that words the rest. ActionError's one-argument constructor runs its message through this table,
 * so what() is already plain when the error is caught, while the original message stays available
 * for the log.
 */
#include "state/engine/action_errors.h"

#include <functional>
#include <vector>

namespace bruneld {

namespace {

struct PlainText
{
    std::string_view prefix; // the whole message unless `rest` is given
    // Gets the text after the prefix and returns the plain sentence. An empty result means that
    // the entry does not fit, and the search goes on.
    std::function<std::string(const std::string &rest)> rest;
};

// Builds an entry for a message without a variable part. The prefix test alone would also accept a
// longer message, so the function gives its sentence only when nothing follows: "Unknown action"
// fits, while "Unknown action x" yields an empty string and is skipped. The message is kept as a
// view, so it must live as long as the table, as a literal does.
PlainText exact(std::string_view message, std::string plain)
{
    return {message,
            [plain = std::move(plain)](const std::string &rest) { return rest.empty() ? plain : std::string(); }};
}

const std::vector<PlainText> &plainTexts()
{
    // Built once, on the first call, and shared after that. Entries are tried in this order and
    // the first non-empty result wins.
    static const std::vector<PlainText> texts = {
        exact("Unknown profile", "This tile's profile is no longer on the computer."),
        exact("Unknown action", "This tile is no longer on the computer."),
        {"Action is disabled: ", [](const std::string &label) { return "The tile \"" + label + "\" is turned off."; }},
        {"Circular action reference: ",
         [](const std::string &id) {
             return "The action \"" + id
                    + "\" would run itself again through its links. Change its linked actions in the editor.";
         }},
        exact("Random action has no configured tasks", "The random action has no tasks. Add one in the editor."),
        exact("Toggle ON action is not configured", "The toggle has no ON action. Choose one in the editor."),
        exact("Toggle OFF action is not configured", "The toggle has no OFF action. Choose one in the editor."),
        {"Linked action not found: ",
         [](const std::string &id) {
             return "The linked action \"" + id + "\" is no longer in this profile. Choose another in the editor.";
         }},
        exact("Hotkey switch ON keys are not configured",
              "The hotkey switch has no ON keys. Record them in the editor."),
        exact("Hotkey switch OFF keys are not configured",
              "The hotkey switch has no OFF keys. Record them in the editor."),
        exact("Scraping URL is not configured", "The scraping tile has no web address. Enter one in the editor."),
        exact("Scraping selector is not configured", "The scraping tile has no CSS selector. Enter one in the editor."),
        {"No cards matched selector ",
         [](const std::string &selector) { return "No cards on the page matched the selector " + selector + "."; }},
        {"No element matched selector ",
         [](const std::string &selector) { return "Nothing on the page matched the selector " + selector + "."; }},
        {"Type error: ",
         [](const std::string &) {
             // The raw detail is left out of the user's sentence but not lost: ActionError keeps
             // the whole message, and loggedActionFailure writes it to the log.
             return std::string("The tile's stored settings are damaged. Edit the tile to set them again.");
         }},
        {"Target app not found: ",
         [](const std::string &profile) {
             return "The program that the profile \"" + profile
                    + "\" sends input to is not open. Open it, or change the profile's target.";
         }},
        {"Key logic trigger has no action: ",
         [](const std::string &trigger) {
             return "The tile has no action for the gesture \"" + trigger + "\". Link one in the editor.";
         }},
        exact("Macro has no configured tasks", "The multi action has no steps. Add one in the editor."),
        exact("App path is not configured", "The tile has no program to open. Choose one in the editor."),
        exact("Shell command is not configured", "The tile has no command to run. Enter one in the editor."),
        exact("Text to type is not configured", "The tile has no text to type. Enter it in the editor."),
        exact("Web address is not configured", "The tile has no web address to open. Enter one in the editor."),
        exact("Volume action is not configured",
              "The volume tile has no direction (up, down or mute). Choose one in the editor."),
        exact("Target profile is not configured", "The tile has no profile to switch to. Choose one in the editor."),
        exact("System path is not configured", "The tile has no file or folder to open. Choose one in the editor."),
        exact("System process name is not configured",
              "The tile has no program to close. Enter its process name in the editor."),
        {"Unknown system operation: ",
         [](const std::string &operation) {
             return "The tile's system operation \"" + operation
                    + "\" is not one this computer knows. Choose another in the editor.";
         }},
        exact("Audio path is not configured", "The tile has no sound file to play. Choose one in the editor."),
        exact("Audio process name is not configured",
              "The tile has no program to stop. Enter its process name in the editor."),
        {"Unknown key logic trigger: ",
         [](const std::string &trigger) { return "This tile does not know the gesture \"" + trigger + "\"."; }},
    };
    return texts;
}

} // namespace

// Takes the first entry whose prefix starts the message and hands it the remainder. "Linked action
// not found: a7" matches the 25-character prefix, so the function gets "a7" and puts it into its
// sentence.
std::string plainActionFailure(std::string_view message)
{
    for (const PlainText &text : plainTexts()) {
        if (!message.starts_with(text.prefix))
            continue;
        std::string plain = text.rest(std::string(message.substr(text.prefix.size())));
        if (!plain.empty())
            return plain;
    }
    return std::string(message);
}

std::string loggedActionFailure(const std::exception &error)
{
    // Stays empty for an exception of another type, which is then logged by its what() alone.
    std::string detail;
    if (const auto *own = dynamic_cast<const ActionError *>(&error))
        detail = "Exception: " + own->message();
    else if (const auto *platform = dynamic_cast<const PlatformActionError *>(&error))
        detail = platform->detail();
    const std::string plain = error.what();
    // The parentheses appear only where they add something. ActionError("Unknown action") gives
    // "This tile is no longer on the computer. (Exception: Unknown action)", while a platform
    // error without detail, or with a detail equal to its plain text, gives the plain text once.
    return detail.empty() || detail == plain ? plain : plain + " (" + detail + ")";
}

} // namespace bruneld
