#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

// Median of a set of timings (the mean of the two middle ones for an even count).
template <typename Contenedor> double mediana(Contenedor tiempos) {
    std::vector<double> v(std::begin(tiempos), std::end(tiempos));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
