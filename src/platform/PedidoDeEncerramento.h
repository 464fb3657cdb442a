#pragma once
#include <functional>

// The system asking the program to end: SIGTERM at a logout or a shutdown,
// SIGINT from a terminal. The Firebird client catches both to shut its
// engine down, and the program would then go on with every statement failing.
// Once installed, the engine refuses that shutdown and AAoPedido runs on the
// main thread instead, so the program ends as when the operator closes it.
void InstalarPedidoDeEncerramento(std::function<void()> AAoPedido);
