#include "platform/BancoDeDados.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"
#include "platform/PercursoEmLotes.h"
#include "platform/ReservaDeTabela.h"

#include <QAtomicInteger>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

QString ValorDoParam(const QStringList& AParams, const QString& ANome)
{
    const QString prefixo = ANome + QLatin1Char('=');
    for (const QString& p : AParams)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return p.mid(prefixo.size());
    return {};
}

TDadosDeConexaoFirebird DadosDeConexao(const QStringList& AParams, std::chrono::milliseconds ALimiteDeResposta)
{
    const QString caminho = ValorDoParam(AParams, QStringLiteral("Database"));
    if (caminho.isEmpty())
        throw TErroBanco(QStringLiteral("Nenhum banco de dados configurado."));
    return {.Servidor = ValorDoParam(AParams, QStringLiteral("Server")),
            .Porta = ValorDoParam(AParams, QStringLiteral("Port")),
            .Banco = caminho,
            .Usuario = ValorDoParam(AParams, QStringLiteral("User_Name")),
            .Senha = ValorDoParam(AParams, QStringLiteral("Password")),
            .ConjuntoDeCaracteres = ValorDoParam(AParams, QStringLiteral("CharacterSet")),
            .LimiteDeResposta = ALimiteDeResposta};
}

} // namespace

struct TBancoDeDados::TImpl {
    mutable std::mutex mutexParams;
    QStringList params{QStringLiteral("CharacterSet=WIN1252"), QStringLiteral("Protocol="),
                       QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=masterkey"),
                       QStringLiteral("DriverID=FB")};
    std::chrono::milliseconds limiteDeResposta = LimiteDeRespostaDoServidor;
    bool paramsMudaram = true;

    TDadosDeConexaoFirebird Dados() const
    {
        std::lock_guard lock(mutexParams);
        return DadosDeConexao(params, limiteDeResposta);
    }

    // The tables this program holds reserved, by name in upper case.
    std::mutex mutexReservas;
    QHash<QString, std::weak_ptr<TReservaDeTabela>> reservas;

    // Owned by the database thread only.
    std::shared_ptr<TConexaoFirebird> conexao;
    QAtomicInteger<bool> aberto = false;

    // Last: it ends first, while everything it uses still exists.
    TTrabalhador thread;

    // Runs AFn, called on the database thread; a lost connection is closed,
    // so that the next statement opens it again.
    template <typename Fn>
    void NaConexao(Fn&& AFn)
    {
        try {
            AFn();
        } catch (const TErroConexaoPerdida&) {
            FecharNaThread();
            throw;
        }
    }

    // A cursor still open keeps its attachment until it closes.
    void FecharNaThread()
    {
        conexao.reset();
        aberto = false;
    }

    std::shared_ptr<TConexaoFirebird> AbrirNaThread()
    {
        {
            std::lock_guard lock(mutexParams);
            if (paramsMudaram) {
                paramsMudaram = false;
                FecharNaThread();
            }
        }
        if (conexao)
            return conexao;
        conexao = std::make_shared<TConexaoFirebird>(Dados());
        aberto = true;
        return conexao;
    }
};

TBancoDeDados::TBancoDeDados() : d(std::make_unique<TImpl>()) {}

TBancoDeDados::~TBancoDeDados()
{
    Fechar();
}

QStringList TBancoDeDados::Params() const
{
    std::lock_guard lock(d->mutexParams);
    return d->params;
}

QString TBancoDeDados::Param(const QString& ANome) const
{
    std::lock_guard lock(d->mutexParams);
    return ValorDoParam(d->params, ANome);
}

bool TBancoDeDados::TemParam(const QString& ANome) const
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = ANome + QLatin1Char('=');
    for (const QString& p : d->params)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return true;
    return false;
}

void TBancoDeDados::SetLimiteDeResposta(std::chrono::milliseconds ALimite)
{
    std::lock_guard lock(d->mutexParams);
    d->limiteDeResposta = ALimite;
    d->paramsMudaram = true;
}

void TBancoDeDados::SetParam(const QString& ANome, const QString& AValor)
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = ANome + QLatin1Char('=');
    for (QString& p : d->params) {
        if (p.startsWith(prefixo, Qt::CaseInsensitive)) {
            if (p != prefixo + AValor) {
                p = prefixo + AValor;
                d->paramsMudaram = true;
            }
            return;
        }
    }
    d->params.append(prefixo + AValor);
    d->paramsMudaram = true;
}

void TBancoDeDados::AddParam(const QString& ANome, const QString& AValor)
{
    std::lock_guard lock(d->mutexParams);
    d->params.append(ANome + QLatin1Char('=') + AValor);
    d->paramsMudaram = true;
}

void TBancoDeDados::RemoverParam(const QString& ANome)
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = ANome + QLatin1Char('=');
    for (qsizetype i = 0; i < d->params.size(); ++i) {
        if (d->params[i].startsWith(prefixo, Qt::CaseInsensitive)) {
            d->params.removeAt(i);
            d->paramsMudaram = true;
            return;
        }
    }
}

TResultado TBancoDeDados::Consultar(const QString& ASql)
{
    TResultado resultado;
    d->thread.Executar([&] {
        d->NaConexao([&] {
            TCursorFirebird cursor(d->AbrirNaThread(), ASql);
            QList<QStringList> linhas;
            QStringList linha;
            while (cursor.Proxima(linha))
                linhas.append(std::move(linha));
            resultado = TResultado(cursor.Colunas(), std::move(linhas));
        });
    });
    return resultado;
}

void TBancoDeDados::LerEmLotes(const QString& ASql, const std::function<TEntrega(TResultado&&)>& APreparar,
                               const TEntrega& AEnquantoEspera, const TEntrega& AAoLerTudo,
                               const std::function<bool()>& AAoEsperar)
{
    // Small enough that the reader starts early; a batch costs one lock.
    constexpr qsizetype TamanhoDoLote = 256;
    // Enough to keep the cursor, the texts and the reader busy side by side
    // through their uneven paces; 4,096 rows cost about a megabyte.
    constexpr int LotesACaminho = 16;

    // Shared with the database thread, which may still signal after the
    // reader has seen the end.
    struct TCanal {
        std::mutex mutex;
        std::condition_variable mudou;
        std::deque<TEntrega> entregas;
        bool fim = false;
        std::exception_ptr erro;
        std::atomic<bool> cancelar = false;
        TLotesACaminho lotes;

        TCanal(int ALotesACaminho, TTrabalhador& AThreadDoCursor) : lotes(ALotesACaminho, AThreadDoCursor) {}

        // Hands AEntrega to the calling thread, after those before it.
        void Passar(TEntrega AEntrega)
        {
            std::lock_guard lock(mutex);
            entregas.push_back(std::move(AEntrega));
            mudou.notify_all();
        }
    };
    // A read started on the database thread itself runs whole before its
    // reader takes anything: it holds nothing back.
    const auto canal = std::make_shared<TCanal>(d->thread.NestaThread() ? 0 : LotesACaminho, d->thread);
    // Runs as the first batch would, also when it fails.
    canal->entregas.push_back(AEnquantoEspera);

    d->thread.Enfileirar([this, canal, &ASql, &APreparar, &AAoLerTudo] {
        try {
            d->NaConexao([&] {
                TCursorFirebird cursor(d->AbrirNaThread(), ASql);
                const TEntregarLinhas entregar = [&](QList<QStringList>&& ALinhas) {
                    TEntrega entrega = APreparar(TResultado(cursor.Colunas(), std::move(ALinhas)));
                    canal->Passar([lotes = &canal->lotes, entrega = std::move(entrega)] {
                        lotes->Tomado();
                        if (entrega)
                            entrega();
                    });
                };
                PercorrerEmLotes(cursor, TamanhoDoLote, entregar, d->thread, canal->lotes, canal->cancelar);
                // Closing the statement and its transaction takes a round
                // trip to a server: the caller goes on meanwhile.
                if (AAoLerTudo && !canal->cancelar)
                    canal->Passar(AAoLerTudo);
            });
        } catch (...) {
            canal->erro = std::current_exception();
        }
        // From here on the reader may return: sql and APreparar are gone.
        std::lock_guard lock(canal->mutex);
        canal->fim = true;
        canal->mudou.notify_all();
    });

    // Whether the caller's step may have something to do.
    bool temPasso = bool(AAoEsperar);
    for (;;) {
        TEntrega entrega;
        bool passo = false;
        {
            std::unique_lock lock(canal->mutex);
            if (!temPasso)
                canal->mudou.wait(lock, [&] { return !canal->entregas.empty() || canal->fim; });
            if (!canal->entregas.empty()) {
                entrega = std::move(canal->entregas.front());
                canal->entregas.pop_front();
                temPasso = bool(AAoEsperar);
            } else if (canal->fim) {
                break;
            } else {
                passo = true;
            }
        }
        try {
            if (passo)
                temPasso = AAoEsperar();
            else if (entrega)
                entrega();
        } catch (...) {
            // The database thread stops at its next row, or where it holds
            // the fetch for a place; nothing it holds may outlive this call.
            canal->cancelar = true;
            d->thread.Acordar();
            std::unique_lock lock(canal->mutex);
            canal->mudou.wait(lock, [&] { return canal->fim; });
            throw;
        }
    }
    if (canal->erro)
        std::rethrow_exception(canal->erro);
}

void TBancoDeDados::Executar(const QString& ASql)
{
    ExecutarJuntos({ASql});
}

void TBancoDeDados::ExecutarJuntos(const QStringList& AComandos)
{
    d->thread.Executar([&] { d->NaConexao([&] { d->AbrirNaThread()->Executar(AComandos); }); });
}

std::shared_ptr<TReservaDeTabela> TBancoDeDados::Reservar(const QString& ATabela)
{
    const TDadosDeConexaoFirebird dados = d->Dados();
    if (dados.Servidor.isEmpty())
        return nullptr;
    auto reserva = std::make_shared<TReservaDeTabela>(dados, ATabela);
    std::lock_guard lock(d->mutexReservas);
    d->reservas.insert(ATabela.toUpper(), reserva);
    return reserva;
}

void TBancoDeDados::ExecutarNaTabela(const QString& ATabela, const QString& ASql)
{
    std::shared_ptr<TReservaDeTabela> reserva;
    {
        std::lock_guard lock(d->mutexReservas);
        reserva = d->reservas.value(ATabela.toUpper()).lock();
    }
    if (reserva && reserva->Mantida()) {
        reserva->Executar(ASql);
        return;
    }
    try {
        d->thread.Executar([&] {
            d->NaConexao([&] { d->AbrirNaThread()->Executar({ASql}, TTransacaoFirebird::TModo::EscritaSemEspera); });
        });
    } catch (const TErroTabelaReservada&) {
        throw TErroTabelaReservada(
            QStringLiteral("Estes dados estão reservados por um envio de mensagens em andamento em outro computador "
                           "(ou em outra cópia do programa) e só poderão ser alterados quando aquele envio terminar."));
    }
}

void TBancoDeDados::Fechar()
{
    d->thread.Executar([&] { d->FecharNaThread(); });
}

bool TBancoDeDados::Aberto() const
{
    return d->aberto;
}

struct TComandosPreparados::TImpl {
    TBancoDeDados::TImpl& banco;
    // Used and let go on the database thread only.
    std::shared_ptr<TConexaoFirebird> conexao;
    std::vector<std::unique_ptr<TComandoFirebird>> comandos;
};

TComandosPreparados::TComandosPreparados(TBancoDeDados& ABanco) : d(std::make_unique<TImpl>(TImpl{*ABanco.d, {}, {}}))
{
}

TComandosPreparados::TComandosPreparados(TComandosPreparados&&) noexcept = default;
TComandosPreparados& TComandosPreparados::operator=(TComandosPreparados&&) noexcept = default;

TComandosPreparados::~TComandosPreparados()
{
    if (!d)
        return;
    // Not waited for: the statements go, and the attachment with them if the
    // connection has moved on meanwhile, before anything queued after them.
    auto preparados = std::make_shared<TImpl>(std::move(*d));
    d->banco.thread.Enfileirar([preparados] {
        preparados->comandos.clear();
        preparados->conexao.reset();
    });
}

void TComandosPreparados::ExecutarJuntos(const QList<TExecucao>& AExecucoes)
{
    d->banco.thread.Executar([&] {
        d->banco.NaConexao([&] {
            TTransacaoFirebird transacao(*d->conexao, TTransacaoFirebird::TModo::Escrita);
            for (const TExecucao& execucao : AExecucoes)
                d->comandos.at(std::size_t(execucao.Comando))->Executar(transacao, execucao.Valores);
            transacao.Confirmar();
        });
    });
}

TComandosPreparados TBancoDeDados::Preparar(const QStringList& AComandos)
{
    TComandosPreparados preparados(*this);
    d->thread.Executar([&] {
        d->NaConexao([&] {
            preparados.d->conexao = d->AbrirNaThread();
            for (const QString& sql : AComandos)
                preparados.d->comandos.push_back(std::make_unique<TComandoFirebird>(preparados.d->conexao, sql));
        });
    });
    return preparados;
}
