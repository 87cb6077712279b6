#pragma once

// The one include of <windows.h> for the Win32 backend, with the definitions older SDK headers
// (mingw-w64) lack, and the UTF-8/UTF-16 conversions at its boundary.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>

#include <string>
#include <string_view>

#ifndef PROCESS_QUERY_LIMITED_INFORMATION
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#endif
#ifndef MOUSEEVENTF_HWHEEL
#define MOUSEEVENTF_HWHEEL 0x1000
#endif

namespace bruneld::win32 {

std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view utf16);
// The system's text for an error code, without the trailing line break.
std::string errorMessage(DWORD code);
// "C:\Windows\System32" (no trailing separator), never looked up on the search path.
std::wstring systemDirectory();

} // namespace bruneld::win32
