#include "platform/BancoDeDados.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"

#include <QAtomicInteger>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

QString ValorDoParam(const QStringList& params, const QString& nome)
{
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& p : params)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return p.mid(prefixo.size());
    return {};
}

// Makes the texts of fetched rows on a thread of its own, batch by batch in
// the order they were sent: for a long read, making texts costs about as
// much as fetching, so the two go side by side.
class TConversaoAParte {
public:
    explicit TConversaoAParte(TConversorDeLinhas conversor)
        : m_conversor(std::move(conversor)), m_thread([this] { Converter(); })
    {
    }
    ~TConversaoAParte()
    {
        Encerrar();
        m_thread.join();
    }
    TConversaoAParte(const TConversaoAParte&) = delete;
    TConversaoAParte& operator=(const TConversaoAParte&) = delete;

    void Enviar(TLinhasGuardadas linhas)
    {
        std::lock_guard lock(m_mutex);
        m_entrada.push_back(std::move(linhas));
        m_mudou.notify_all();
    }
    // No batch follows.
    void Encerrar()
    {
        std::lock_guard lock(m_mutex);
        m_fim = true;
        m_mudou.notify_all();
    }
    // The next batch's texts when they are made; with AEsperar, waits for
    // them. None once every batch sent after Encerrar has been taken.
    std::optional<QList<QStringList>> Proximo(bool AEsperar)
    {
        std::unique_lock lock(m_mutex);
        if (AEsperar)
            m_mudou.wait(lock, [&] { return !m_saida.empty() || !m_convertendo; });
        if (m_saida.empty())
            return std::nullopt;
        QList<QStringList> textos = std::move(m_saida.front());
        m_saida.pop_front();
        return textos;
    }

private:
    void Converter()
    {
        for (;;) {
            TLinhasGuardadas linhas;
            {
                std::unique_lock lock(m_mutex);
                m_mudou.wait(lock, [&] { return !m_entrada.empty() || m_fim; });
                if (m_entrada.empty())
                    break;
                linhas = std::move(m_entrada.front());
                m_entrada.pop_front();
            }
            QList<QStringList> textos = m_conversor.Textos(linhas);
            std::lock_guard lock(m_mutex);
            m_saida.push_back(std::move(textos));
            m_mudou.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_convertendo = false;
        m_mudou.notify_all();
    }

    const TConversorDeLinhas m_conversor;
    std::mutex m_mutex;
    std::condition_variable m_mudou;
    std::deque<TLinhasGuardadas> m_entrada;
    std::deque<QList<QStringList>> m_saida;
    bool m_fim = false;
    bool m_convertendo = true;
    // Last: it starts once everything it uses exists.
    std::thread m_thread;
};

using TEntregarLinhas = std::function<void(QList<QStringList>&&)>;

// Fetches here and makes the texts on a thread of its own. What was fetched
// before a failing fetch is still handed over, then the failure is raised.
void LerConvertendoAParte(TCursorFirebird& cursor, qsizetype tamanhoDoLote, const TEntregarLinhas& entregar,
                          const std::atomic<bool>& cancelar)
{
    TConversaoAParte conversao(cursor.Conversor());
    std::optional<QList<QStringList>> textos;
    std::exception_ptr erroDaBusca;
    const auto buscar = [&] {
        try {
            return cursor.Buscar();
        } catch (...) {
            erroDaBusca = std::current_exception();
            return false;
        }
    };
    TLinhasGuardadas lote;
    while (!cancelar && buscar()) {
        cursor.GuardarLinha(lote);
        if (lote.Quantas < tamanhoDoLote)
            continue;
        conversao.Enviar(std::exchange(lote, {}));
        while (!cancelar && (textos = conversao.Proximo(false)))
            entregar(std::move(*textos));
    }
    // A batch cut short by a failing fetch is not handed over.
    if (lote.Quantas > 0 && !erroDaBusca)
        conversao.Enviar(std::move(lote));
    conversao.Encerrar();
    while (!cancelar && (textos = conversao.Proximo(true)))
        entregar(std::move(*textos));
    if (erroDaBusca)
        std::rethrow_exception(erroDaBusca);
}

// A BLOB's text is read through the attachment, so all is made here.
void LerConvertendoAqui(TCursorFirebird& cursor, qsizetype tamanhoDoLote, const TEntregarLinhas& entregar,
                        const std::atomic<bool>& cancelar)
{
    QList<QStringList> lote;
    QStringList linha;
    while (!cancelar && cursor.Proxima(linha)) {
        lote.append(std::move(linha));
        if (lote.size() == tamanhoDoLote)
            entregar(std::exchange(lote, {}));
    }
    if (!lote.isEmpty() && !cancelar)
        entregar(std::move(lote));
}

} // namespace

struct BancoDeDados::Impl {
    mutable std::mutex mutexParams;
    QStringList params{QStringLiteral("CharacterSet=WIN1252"), QStringLiteral("Protocol="),
                       QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=masterkey"),
                       QStringLiteral("DriverID=FB")};
    bool paramsMudaram = true;

    std::mutex mutexFila;
    std::condition_variable temTrabalho;
    std::deque<std::packaged_task<void()>> fila;
    bool encerrar = false;
    std::thread trabalhador;

    // Owned by the worker thread only.
    std::shared_ptr<TConexaoFirebird> conexao;
    QAtomicInteger<bool> aberto = false;

    void Trabalhar()
    {
        for (;;) {
            std::packaged_task<void()> tarefa;
            {
                std::unique_lock lock(mutexFila);
                temTrabalho.wait(lock, [&] { return encerrar || !fila.empty(); });
                if (fila.empty())
                    break;
                tarefa = std::move(fila.front());
                fila.pop_front();
            }
            tarefa();
        }
        FecharNaThread();
    }

    // Runs fn on the database thread and waits for it.
    void NaThread(std::function<void()> fn)
    {
        if (std::this_thread::get_id() == trabalhador.get_id()) {
            fn();
            return;
        }
        std::packaged_task<void()> tarefa(std::move(fn));
        auto futuro = tarefa.get_future();
        Enfileirar(std::move(tarefa));
        futuro.get();
    }

    // Runs fn on the database thread without waiting for it (at once when
    // already there).
    void SemEsperar(std::function<void()> fn)
    {
        if (std::this_thread::get_id() == trabalhador.get_id())
            fn();
        else
            Enfileirar(std::packaged_task<void()>(std::move(fn)));
    }

    void Enfileirar(std::packaged_task<void()> tarefa)
    {
        {
            std::lock_guard lock(mutexFila);
            fila.push_back(std::move(tarefa));
        }
        temTrabalho.notify_one();
    }

    // A cursor still open keeps its attachment until it closes.
    void FecharNaThread()
    {
        conexao.reset();
        aberto = false;
    }

    std::shared_ptr<TConexaoFirebird> AbrirNaThread()
    {
        QStringList atuais;
        {
            std::lock_guard lock(mutexParams);
            if (paramsMudaram) {
                paramsMudaram = false;
                FecharNaThread();
            }
            atuais = params;
        }
        if (conexao)
            return conexao;
        const QString caminho = ValorDoParam(atuais, QStringLiteral("Database"));
        if (caminho.isEmpty())
            throw ErroBanco(QStringLiteral("Nenhum banco de dados configurado."));
        conexao = std::make_shared<TConexaoFirebird>(TDadosDeConexaoFirebird{
            .Servidor = ValorDoParam(atuais, QStringLiteral("Server")),
            .Porta = ValorDoParam(atuais, QStringLiteral("Port")),
            .Banco = caminho,
            .Usuario = ValorDoParam(atuais, QStringLiteral("User_Name")),
            .Senha = ValorDoParam(atuais, QStringLiteral("Password")),
            .ConjuntoDeCaracteres = ValorDoParam(atuais, QStringLiteral("CharacterSet"))});
        aberto = true;
        return conexao;
    }
};

BancoDeDados::BancoDeDados() : d(std::make_unique<Impl>())
{
    d->trabalhador = std::thread([this] { d->Trabalhar(); });
}

BancoDeDados::~BancoDeDados()
{
    {
        std::lock_guard lock(d->mutexFila);
        d->encerrar = true;
    }
    d->temTrabalho.notify_one();
    d->trabalhador.join();
}

QStringList BancoDeDados::Params() const
{
    std::lock_guard lock(d->mutexParams);
    return d->params;
}

QString BancoDeDados::Param(const QString& nome) const
{
    std::lock_guard lock(d->mutexParams);
    return ValorDoParam(d->params, nome);
}

bool BancoDeDados::TemParam(const QString& nome) const
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& p : d->params)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return true;
    return false;
}

void BancoDeDados::SetParam(const QString& nome, const QString& valor)
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = nome + QLatin1Char('=');
    for (QString& p : d->params) {
        if (p.startsWith(prefixo, Qt::CaseInsensitive)) {
            if (p != prefixo + valor) {
                p = prefixo + valor;
                d->paramsMudaram = true;
            }
            return;
        }
    }
    d->params.append(prefixo + valor);
    d->paramsMudaram = true;
}

void BancoDeDados::AddParam(const QString& nome, const QString& valor)
{
    std::lock_guard lock(d->mutexParams);
    d->params.append(nome + QLatin1Char('=') + valor);
    d->paramsMudaram = true;
}

void BancoDeDados::RemoverParam(const QString& nome)
{
    std::lock_guard lock(d->mutexParams);
    const QString prefixo = nome + QLatin1Char('=');
    for (qsizetype i = 0; i < d->params.size(); ++i) {
        if (d->params[i].startsWith(prefixo, Qt::CaseInsensitive)) {
            d->params.removeAt(i);
            d->paramsMudaram = true;
            return;
        }
    }
}

TResultado BancoDeDados::Consultar(const QString& sql)
{
    TResultado resultado;
    d->NaThread([&] {
        TCursorFirebird cursor(d->AbrirNaThread(), sql);
        QList<QStringList> linhas;
        QStringList linha;
        while (cursor.Proxima(linha))
            linhas.append(std::move(linha));
        resultado = TResultado(cursor.Colunas(), std::move(linhas));
    });
    return resultado;
}

void BancoDeDados::LerEmLotes(const QString& sql, const std::function<TEntrega(TResultado&&)>& APreparar)
{
    // Small enough that the reader starts early; a batch costs one lock.
    constexpr qsizetype TamanhoDoLote = 256;

    // Shared with the database thread, which may still signal after the
    // reader has seen the end.
    struct TCanal {
        std::mutex mutex;
        std::condition_variable mudou;
        std::deque<TEntrega> entregas;
        bool fim = false;
        std::exception_ptr erro;
        std::atomic<bool> cancelar = false;
    };
    const auto canal = std::make_shared<TCanal>();

    d->SemEsperar([this, canal, &sql, &APreparar] {
        try {
            TCursorFirebird cursor(d->AbrirNaThread(), sql);
            const std::function<void(QList<QStringList>&&)> entregar = [&](QList<QStringList>&& linhas) {
                TEntrega entrega = APreparar(TResultado(cursor.Colunas(), std::move(linhas)));
                std::lock_guard lock(canal->mutex);
                canal->entregas.push_back(std::move(entrega));
                canal->mudou.notify_all();
            };
            if (cursor.Conversor().ConverteSozinho())
                LerConvertendoAParte(cursor, TamanhoDoLote, entregar, canal->cancelar);
            else
                LerConvertendoAqui(cursor, TamanhoDoLote, entregar, canal->cancelar);
        } catch (...) {
            canal->erro = std::current_exception();
        }
        // From here on the reader may return: sql and APreparar are gone.
        std::lock_guard lock(canal->mutex);
        canal->fim = true;
        canal->mudou.notify_all();
    });

    for (;;) {
        TEntrega entrega;
        {
            std::unique_lock lock(canal->mutex);
            canal->mudou.wait(lock, [&] { return !canal->entregas.empty() || canal->fim; });
            if (canal->entregas.empty())
                break;
            entrega = std::move(canal->entregas.front());
            canal->entregas.pop_front();
        }
        try {
            if (entrega)
                entrega();
        } catch (...) {
            // The database thread stops at its next row; nothing it holds
            // may outlive this call.
            canal->cancelar = true;
            std::unique_lock lock(canal->mutex);
            canal->mudou.wait(lock, [&] { return canal->fim; });
            throw;
        }
    }
    if (canal->erro)
        std::rethrow_exception(canal->erro);
}

void BancoDeDados::Executar(const QString& sql)
{
    d->NaThread([&] { d->AbrirNaThread()->Executar(sql); });
}

void BancoDeDados::Fechar()
{
    d->NaThread([&] { d->FecharNaThread(); });
}

bool BancoDeDados::Aberto() const
{
    return d->aberto;
}
