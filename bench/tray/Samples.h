#pragma once

#include <cstddef>
#include <vector>

// Repeated measurements of one figure; the median speaks for them on a noisy machine.
class Samples {
public:
    void add(double value) { values_.push_back(value); }
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    double median() const { return quantile(0.5); }
    // Linear interpolation between the nearest ranks; q in [0, 1].
    double quantile(double q) const;

private:
    std::vector<double> values_;
};
