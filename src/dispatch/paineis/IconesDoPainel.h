#pragma once
#include <QIcon>

// The state icons of the message panels' rows, drawn here so that no image
// file has to ship. The order is the panels' image index.
namespace IconesDoPainel {
enum TIndice { Enviado = 0, DataInvalida = 1, Deletado = 2, Falha = 3, Promissoria = 4 };
constexpr int SemIcone = -1;
// A 16 x 16 icon (drawn at twice the size for sharp high-DPI screens); a
// transparent one for SemIcone.
QIcon Icone(int AIndice);
} // namespace IconesDoPainel
