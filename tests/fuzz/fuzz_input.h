#pragma once

// Shared by the fuzz targets that read outside text: a short input can stand for a long one, and
// no input may keep a handler busy for long.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bruneld::fuzz {

// Whatever the repeats expand to, in bytes at most (unless a target names its own bound); a
// longer expansion is cut to whole copies.
constexpr std::size_t maxExpandedSize = 1024 * 1024;

// Each "@*N:F@" in the input becomes N copies of F (F holds no "@"), so a few bytes reach deep
// nesting, huge strings and long numbers: {"x":@*100000:[@@*100000:]@}. "@#N:F@" numbers its
// copies: each "#" in the i-th copy of F becomes i (from 0), so distinct keys and long arrays of
// distinct values are reached too: {@#90000:"k#":#,@"z":0}. Anything else is kept.
std::string expandRepeats(std::string_view input, std::size_t limit = maxExpandedSize);

// How deep arrays and objects nest in a JSON text and how many keys it holds in all (brackets
// and colons inside strings do not count).
struct JsonShape
{
    std::size_t depth = 0;
    std::size_t keys = 0;
};
JsonShape jsonShape(std::string_view json);

// How long one input may keep a handler busy on the CPU: beyond it the host has stopped
// answering. Generous, because a sanitizer build on a loaded machine is many times slower than
// the product; what it catches are loops that run for minutes.
constexpr std::chrono::milliseconds inputTimeLimit{10000};
// And for each MiB that expandRepeats adds while the bound is held.
constexpr std::chrono::milliseconds perMiBTimeAllowance{10000};
// How long the desktop may be kept busy by what one input asks of it (wheel clicks are counted,
// not made, so this is the product's own time, not the sanitizer's).
constexpr std::chrono::milliseconds desktopBlockLimit{2000};

// The most lines a line-driven target acts on in one input: each line costs its harness a round
// trip (a loopback socket, the library's thread), so tens of thousands of tiny lines are the
// harness's time, not the product's; what a hostile peer does is said in far fewer.
constexpr std::size_t maxInputLines = 256;

// The longest log line a target accepts: lines quote at most a short prefix of what a peer sends.
constexpr std::size_t maxLogLineBytes = 4096;

// From now on every log line is checked (at most maxLogLineBytes, no line break: one line each,
// whatever a peer put into it); a line that fails aborts the process with the line's start.
// `also` is handed each line after the check. InputTimeBound installs the check alone when no
// target did so before.
void checkLogLines(std::function<void(std::string_view line)> also = {});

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
