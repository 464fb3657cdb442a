/*
 * Takes a send channel for this program in two steps: first a QLockFile beside the executable,
 * then a database reservation of the channel's account table. Both are kept together in one
 * TPosseDoCanal. If either step is refused, Tomar returns null and sets ARecusa to say where the
 * holder is.
 */
#include "channels/PosseDoCanal.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/ClienteFirebird.h"
#include "platform/ReservaDeTabela.h"

#include <QLockFile>

const TCanalDeEnvio CanalWhatsapp{QStringLiteral("whatsapp"), QStringLiteral("numero_zap"),
                                  QStringLiteral("as mensagens do Whatsapp")};
const TCanalDeEnvio CanalEmail{QStringLiteral("email"), QStringLiteral("email_zap"), QStringLiteral("os E-mails")};

QString TPosseDoCanal::ArquivoDeTrava(const QString& ANomeDoCanal)
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("envio-%1.lock").arg(ANomeDoCanal));
}

std::unique_ptr<TPosseDoCanal> TPosseDoCanal::Tomar(const TCanalDeEnvio& ACanal, TRecusa& ARecusa)
{
    auto trava = std::make_unique<QLockFile>(ArquivoDeTrava(ACanal.Nome));
    // Stale only when the copy that took it is gone, however long it holds it.
    trava->setStaleLockTime(0);
    // A timeout of 0 makes tryLock return at once instead of waiting for the other copy.
    if (!trava->tryLock(0)) {
        ARecusa = TRecusa::NesteComputador;
        return nullptr;
    }
    std::shared_ptr<TReservaDeTabela> reserva;
    try {
        reserva = frmTelaConexao->Banco.Reservar(ACanal.TabelaDaConta);
    } catch (const TErroTabelaReservada&) {
        ARecusa = TRecusa::EmOutroComputador;
        return nullptr;
    }
    return std::unique_ptr<TPosseDoCanal>(new TPosseDoCanal(std::move(trava), std::move(reserva)));
}

TPosseDoCanal::TPosseDoCanal(std::unique_ptr<QLockFile> ATrava, std::shared_ptr<TReservaDeTabela> AReserva)
    : m_trava(std::move(ATrava)), m_reserva(std::move(AReserva))
{
}

TPosseDoCanal::~TPosseDoCanal() = default;

bool TPosseDoCanal::Mantida() const
{
    // On a file opened here no other process can reach the database.
    return !m_reserva || m_reserva->Mantida();
}

bool TPosseDoCanal::Confirmar()
{
    return !m_reserva || m_reserva->Confirmar();
}
