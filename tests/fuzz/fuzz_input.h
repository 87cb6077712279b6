#pragma once

// Shared by the fuzz targets that read outside text: a short input can stand for a long one, and
// no input may keep a handler busy for long.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bruneld::fuzz {

// Whatever "@*N:F@" expands to, in bytes at most; a longer expansion is cut to whole copies.
constexpr std::size_t maxExpandedSize = 1024 * 1024;

// Each "@*N:F@" in the input becomes N copies of F (F holds no "@"), so a few bytes reach deep
// nesting, huge strings and long numbers: {"x":@*100000:[@@*100000:]@}. Anything else is kept.
std::string expandRepeats(std::string_view input);

// How deep arrays and objects nest in a JSON text (brackets inside strings do not count).
std::size_t nestingDepth(std::string_view json);

// How long one input may keep a handler busy: beyond it the host has stopped answering.
constexpr std::chrono::milliseconds inputTimeLimit{2000};
// And for each MiB that expandRepeats adds while the bound is held.
constexpr std::chrono::milliseconds perMiBTimeAllowance{5000};

// Held while one input is handled on the calling thread. A watchdog thread aborts the process
// (so libFuzzer keeps the input) once that thread has spent more CPU time on it than the limit,
// and so does the end of a slower input.
class InputTimeBound
{
public:
    explicit InputTimeBound(std::chrono::milliseconds limit = inputTimeLimit);
    ~InputTimeBound();

    InputTimeBound(const InputTimeBound &) = delete;
    InputTimeBound &operator=(const InputTimeBound &) = delete;

private:
    std::int64_t m_startNs = 0;
};

} // namespace bruneld::fuzz
