#pragma once
#include <algorithm>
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
