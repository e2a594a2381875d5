// The benchmarks' statistics: a median, and the median of paired ratios.
//   median({3, 1, 2})                     -> 2
//   medianRatio({2, 9, 4}, {1, 3, 4})     -> 2   (the ratios 2, 3, 1)
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The middle value; of an even count, the upper of the two middle ones.
inline double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The median of a[r] / b[r] over the rounds r: each round's ratio is taken
// first, so that what sways a whole round sways both of its sides alike.
inline double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) ratios.push_back(a[r] / b[r]);
    return median(ratios);
}
