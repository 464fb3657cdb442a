/*
 * Draws delays from one Mersenne Twister shared by the whole program, seeded from the system's
 * random device on first use. The mutex serialises draws and reseeding, so callers on several
 * threads can share the generator.
 */
#include "collection/AtrasoDeEnvio.h"

#include "platform/FormatoBrasileiro.h"

#include <cmath>
#include <mutex>
#include <random>

namespace {

std::mutex g_mutex;

std::mt19937& Gerador()
{
    static std::mt19937 gerador{std::random_device{}()};
    return gerador;
}

// A whole number from 0 to AQuantos - 1; 0 when there is nothing to choose.
int Sortear(int AQuantos)
{
    if (AQuantos <= 1)
        return 0;
    std::lock_guard lock(g_mutex);
    return std::uniform_int_distribution<int>(0, AQuantos - 1)(Gerador());
}

} // namespace

int SortearAtraso(const QString& AInicio, const QString& AFim)
{
    const int a = StrToInt(AInicio);
    // The + 1 makes AFim inclusive: "5" and "10" give a = 5 and b = 11, so the result is 5 plus a
    // draw from 0 to 5.
    const int b = StrToInt(AFim) + 1;
    if (b >= a)
        return a + Sortear(b - a);
    return b + Sortear(a - b);
}

int MetadeDoAtraso(int ASegundos)
{
    return int(std::nearbyint(ASegundos / 2.0));
}

void SemearGeradorDeAtraso(std::uint32_t ASemente)
{
    std::lock_guard lock(g_mutex);
    Gerador().seed(ASemente);
}
