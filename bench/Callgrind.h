#pragma once
// Marks a timed loop body for callgrind: run under `valgrind --tool=callgrind --collect-atstart=no`,
// only the bodies so marked are counted (instructions per document, free of set-up and of the
// machine's load). Outside valgrind, and where its header is missing, it does nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_COUNT_TOGGLE CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_COUNT_TOGGLE
#endif
