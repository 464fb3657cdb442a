/*
 * Registers, once, a Firebird shutdown callback. The callback refuses a shutdown caused by a
 * signal and posts the stored handler to the main thread instead. Later calls only replace that
 * handler, under a mutex the callback shares.
 */
#include "platform/PedidoDeEncerramento.h"
#include "platform/Erros.h"
#include "platform/Tarefas.h"

#include <ibase.h>
#include <mutex>

namespace {

// What a shutdown callback answers: anything but 0 refuses the shutdown.
constexpr int Aceitar = 0;
constexpr int Recusar = 1;

std::mutex g_mutex;
std::function<void()> g_aoPedido;

int AoEncerrarOMotor(const int AMotivo, const int, void*)
{
    // Shutdowns for any other reason go ahead.
    if (AMotivo != fb_shutrsn_signal)
        return Aceitar;
    std::lock_guard trava(g_mutex);
    NaThreadPrincipal(g_aoPedido);
    return Recusar;
}

} // namespace

void InstalarPedidoDeEncerramento(std::function<void()> AAoPedido)
{
    {
        std::lock_guard trava(g_mutex);
        g_aoPedido = std::move(AAoPedido);
    }
    static std::once_flag registrado;
    std::call_once(registrado, [] {
        ISC_STATUS_ARRAY status{};
        // If registration throws, call_once leaves its flag unset, so a later call tries again.
        if (fb_shutdown_callback(status, AoEncerrarOMotor, fb_shut_confirmation, nullptr))
            throw TErro(QStringLiteral("Não foi possível registrar o encerramento do programa pelo sistema."));
    });
}
