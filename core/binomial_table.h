#pragma once

namespace quelmo {

inline constexpr int kBinomialRows = 31;

// C(n, k) for 0 <= k <= n <= 30, from a Pascal triangle built once.
double Binomial(int n, int k);

} // namespace quelmo
