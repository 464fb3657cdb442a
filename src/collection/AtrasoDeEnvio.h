#pragma once
#include <QString>
#include <cstdint>

// The random wait before each queued WhatsApp message, drawn from the
// configured range. One generator serves the whole program, seeded once, so
// that titles queued in the same instant get independent delays.

// Seconds drawn from the range: every whole number from AInicio to AFim, both
// included. A reversed range (AInicio > AFim) draws from AFim + 1 to
// AInicio - 1, and gives AInicio when AInicio is AFim + 1. The texts must be
// whole numbers, else TErroConversao.
int SortearAtraso(const QString& AInicio, const QString& AFim);

// Half of the drawn delay, halves rounded to the even neighbour: the value of
// both tempo and tempo_mensagem_base.
int MetadeDoAtraso(int ASegundos);

// Restarts the generator from a known seed (tests and benchmarks).
void SemearGeradorDeAtraso(std::uint32_t ASemente);
