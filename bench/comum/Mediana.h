#pragma once
#include <algorithm>
#include <utility>
#include <vector>

// The middle of the timings (the mean of the two middle ones for an even
// count): a shared machine's slow spells move it less than the mean.
inline double Mediana(std::vector<double> AValores)
{
    if (AValores.empty())
        return 0;
    std::sort(AValores.begin(), AValores.end());
    const size_t meio = AValores.size() / 2;
    return AValores.size() % 2 ? AValores[meio] : (AValores[meio - 1] + AValores[meio]) / 2;
}

// The median of the ratios of timings taken in pairs, ANumeradores[i] over
// ADenominadores[i]: a shared machine's slow and fast spells move both
// timings of a pair alike, but can put the medians of the two lists in
// different spells.
inline double MedianaDasRazoes(const std::vector<double>& ANumeradores, const std::vector<double>& ADenominadores)
{
    std::vector<double> razoes;
    for (size_t i = 0; i < ANumeradores.size() && i < ADenominadores.size(); ++i)
        razoes.push_back(ANumeradores[i] / ADenominadores[i]);
    return Mediana(std::move(razoes));
}
