/*
 * Keeps a table reservation whose connection and transaction live only on a worker thread.
 * Building, commands, checks and teardown all go through the thread's Executar, and the thread's
 * periodic tick calls Verificar. Other threads read only the atomic mantida flag, and once it
 * turns false it stays false.
 */
#include "platform/ReservaDeTabela.h"
#include "platform/Tarefas.h"

#include <atomic>

struct TReservaDeTabela::TImpl {
    const QString tabela;
    std::atomic<bool> mantida = true;

    // Owned by the reservation's thread only.
    std::unique_ptr<TConexaoFirebird> conexao;
    std::unique_ptr<TTransacaoFirebird> transacao;

    // Last: it ends first, while everything it uses still exists.
    TTrabalhador thread;

    TImpl(const QString& ATabela, std::chrono::milliseconds AIntervalo)
        : tabela(ATabela), thread([this] { Verificar(); }, AIntervalo)
    {
    }

    void Verificar()
    {
        // A lost reservation is not checked again, and there is nothing to check until the
        // constructor's job has made a connection.
        if (!mantida || !conexao)
            return;
        try {
            conexao->Verificar();
        } catch (const TErroConexaoPerdida&) {
            mantida = false;
        } catch (const TErroBanco&) {
            // Anything else the server says means it still has the attachment.
        }
    }

    // The rollback ends the reservation; the detach closes the connection.
    void Soltar()
    {
        // The transaction goes before the connection it belongs to.
        transacao.reset();
        conexao.reset();
    }
};

TReservaDeTabela::TReservaDeTabela(const TDadosDeConexaoFirebird& ADados, const QString& ATabela,
                                   std::chrono::milliseconds AIntervaloDeVerificacao)
    : d(std::make_unique<TImpl>(ATabela, AIntervaloDeVerificacao))
{
    d->thread.Executar([&] {
        try {
            d->conexao = std::make_unique<TConexaoFirebird>(ADados);
            d->transacao = std::make_unique<TTransacaoFirebird>(*d->conexao, d->tabela);
        } catch (...) {
            // Whatever was built is released here on the worker thread before the error leaves, so
            // it is not torn down elsewhere when d is destroyed.
            d->Soltar();
            throw;
        }
    });
}

TReservaDeTabela::~TReservaDeTabela()
{
    d->thread.Executar([this] { d->Soltar(); });
}

const QString& TReservaDeTabela::Tabela() const
{
    return d->tabela;
}

void TReservaDeTabela::Executar(const QString& ASql)
{
    d->thread.Executar([&] {
        try {
            d->conexao->ExecutarEm(*d->transacao, {ASql});
            d->transacao->ConfirmarMantendo();
        } catch (const TErroConexaoPerdida&) {
            d->mantida = false;
            throw;
        }
    });
}

bool TReservaDeTabela::Mantida() const
{
    return d->mantida;
}

bool TReservaDeTabela::Confirmar()
{
    d->thread.Executar([this] { d->Verificar(); });
    // The flag is read after the round trip, so the answer includes this check.
    return d->mantida;
}
