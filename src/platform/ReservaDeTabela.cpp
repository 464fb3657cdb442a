#include "platform/ReservaDeTabela.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

struct TReservaDeTabela::TImpl {
    const QString tabela;
    const std::chrono::milliseconds intervalo;
    std::atomic<bool> mantida = true;

    std::mutex mutex;
    std::condition_variable temTrabalho;
    std::deque<std::packaged_task<void()>> fila;
    bool encerrar = false;
    std::thread trabalhador;

    // Owned by the worker thread only.
    std::unique_ptr<TConexaoFirebird> conexao;
    std::unique_ptr<TTransacaoFirebird> transacao;

    TImpl(const QString& ATabela, std::chrono::milliseconds AIntervalo) : tabela(ATabela), intervalo(AIntervalo) {}

    void Trabalhar(const TDadosDeConexaoFirebird& ADados, std::promise<void>& AReservada)
    {
        try {
            conexao = std::make_unique<TConexaoFirebird>(ADados);
            transacao = std::make_unique<TTransacaoFirebird>(conexao->Interface(), tabela);
        } catch (...) {
            transacao.reset();
            conexao.reset();
            AReservada.set_exception(std::current_exception());
            return;
        }
        AReservada.set_value();
        for (;;) {
            std::packaged_task<void()> tarefa;
            {
                std::unique_lock lock(mutex);
                if (!temTrabalho.wait_for(lock, intervalo, [&] { return encerrar || !fila.empty(); })) {
                    lock.unlock();
                    Verificar();
                    continue;
                }
                if (fila.empty())
                    break;
                tarefa = std::move(fila.front());
                fila.pop_front();
            }
            tarefa();
        }
        // The rollback ends the reservation; the detach closes the connection.
        transacao.reset();
        conexao.reset();
    }

    // Runs AFazer on the worker thread and waits for it.
    void NaThread(std::function<void()> AFazer)
    {
        std::packaged_task<void()> tarefa(std::move(AFazer));
        std::future<void> feito = tarefa.get_future();
        {
            std::lock_guard lock(mutex);
            fila.push_back(std::move(tarefa));
        }
        temTrabalho.notify_one();
        feito.get();
    }

    void Verificar()
    {
        if (!mantida)
            return;
        try {
            conexao->Verificar();
        } catch (const TErroConexaoPerdida&) {
            mantida = false;
        } catch (const TErroBanco&) {
            // Anything else the server says means it still has the attachment.
        }
    }
};

TReservaDeTabela::TReservaDeTabela(const TDadosDeConexaoFirebird& ADados, const QString& ATabela,
                                   std::chrono::milliseconds AIntervaloDeVerificacao)
    : d(std::make_unique<TImpl>(ATabela, AIntervaloDeVerificacao))
{
    std::promise<void> reservada;
    std::future<void> resultado = reservada.get_future();
    d->trabalhador = std::thread([this, ADados, &reservada] { d->Trabalhar(ADados, reservada); });
    try {
        resultado.get();
    } catch (...) {
        d->trabalhador.join();
        throw;
    }
}

TReservaDeTabela::~TReservaDeTabela()
{
    {
        std::lock_guard lock(d->mutex);
        d->encerrar = true;
    }
    d->temTrabalho.notify_one();
    d->trabalhador.join();
}

const QString& TReservaDeTabela::Tabela() const
{
    return d->tabela;
}

void TReservaDeTabela::Executar(const QString& ASql)
{
    d->NaThread([this, &ASql] {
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
    d->NaThread([this] { d->Verificar(); });
    return d->mantida;
}
