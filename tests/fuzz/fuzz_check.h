/*
 * Reports a false condition on stderr with its place and text, then aborts; NDEBUG does not switch
 * it off as it does assert.
 */
#pragma once

// A broken invariant found while fuzzing: say which and stop, so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

// The do/while makes a use one statement that fits under an unbraced if. The condition is
// evaluated once, so it may itself run the event loop.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
