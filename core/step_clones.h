#pragma once

// Marks a function of the time step to be built for AVX2 as well, picked at load time where the
// processor has it; the results are the same either way. Clang 14 (the fuzz build) leaves the
// plain name of a cloned member undefined, so it builds the one default version.
#if defined(__clang__)
#define QUELMO_STEP_CLONES
#else
#define QUELMO_STEP_CLONES [[gnu::target_clones("avx2", "default")]]
#endif
