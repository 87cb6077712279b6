#pragma once

// Quoting of values spliced into commands the host builds, so that they reach the shell as
// data and never as code. Standard C++ only; text is UTF-8.

#include <string>
#include <string_view>

namespace bruneld {

// One single-quoted PowerShell literal: every single quotation mark PowerShell accepts (the
// apostrophe and U+2018, U+2019, U+201A, U+201B) is written twice.
std::string powerShellLiteral(std::string_view value);

// One POSIX shell word in single quotes; each ' becomes '\''.
std::string posixSingleQuoted(std::string_view value);

// Base64 of the text's UTF-16LE bytes: the form PowerShell's -EncodedCommand takes, which no
// command-line parsing can alter. Invalid UTF-8 bytes become U+FFFD.
std::string powerShellEncodedCommand(std::string_view command);

} // namespace bruneld
