/*
 * Computes quantiles from a sorted copy, so the samples keep the order they were added in; without
 * samples the result is NaN.
 */
#include "Samples.h"

#include <algorithm>
#include <cmath>

double Samples::quantile(double q) const
{
    if (values_.empty())
        return NAN;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    // For 1, 2, 4, 8 and q = 0.5 the position is 1.5, which gives 2 + (4 - 2) * 0.5 = 3.
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    // At q = 1 below is already the last index; the clamp keeps above inside the vector.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}
