/*
 * Fills Pascal's triangle once, on the first call, and answers C(n, k) by lookup; arguments
 * outside 0 ≤ k ≤ n ≤ 30 throw std::out_of_range.
 */
#include "core/binomial_table.h"

#include <array>
#include <stdexcept>

namespace quelmo {

namespace {
using Table = std::array<std::array<double, kBinomialRows>, kBinomialRows>;

Table BuildTable() {
    Table t{};
    for (int i = 0; i < kBinomialRows; ++i) {
        t[i][0] = 1.0;
        for (int k = 1; k <= i; ++k)
            t[i][k] = t[i - 1][k - 1] + (k < i ? t[i - 1][k] : 0.0);
    }
    return t;
}
} // namespace

double Binomial(int n, int k) {
    static const Table table = BuildTable();
    if (n < 0 || n >= kBinomialRows || k < 0 || k > n)
        throw std::out_of_range("Binomialtabelle");
    return table[n][k];
}

} // namespace quelmo
