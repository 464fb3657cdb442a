#include "platform/BancoDeDados.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {

QString TextoDoValor(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return FormatarData(v.toDate());
    case QMetaType::QDateTime:
        return FormatarDataHora(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatarNumero(v.toDouble());
    default:
        return v.toString();
    }
}

QString ValorDoParam(const QStringList& params, const QString& nome)
{
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& p : params)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return p.mid(prefixo.size());
    return {};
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
    QString nomeConexao = QStringLiteral("molvarin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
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

    void NaThread(std::function<void()> fn)
    {
        if (std::this_thread::get_id() == trabalhador.get_id()) {
            fn();
            return;
        }
        std::packaged_task<void()> tarefa(std::move(fn));
        auto futuro = tarefa.get_future();
        {
            std::lock_guard lock(mutexFila);
            fila.push_back(std::move(tarefa));
        }
        temTrabalho.notify_one();
        futuro.get();
    }

    void FecharNaThread()
    {
        if (QSqlDatabase::contains(nomeConexao)) {
            {
                QSqlDatabase db = QSqlDatabase::database(nomeConexao, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(nomeConexao);
        }
        aberto = false;
    }

    QSqlDatabase AbrirNaThread()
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
        if (QSqlDatabase::contains(nomeConexao)) {
            QSqlDatabase db = QSqlDatabase::database(nomeConexao, false);
            if (db.isOpen())
                return db;
        }
        const QString caminho = ValorDoParam(atuais, QStringLiteral("Database"));
        if (caminho.isEmpty())
            throw ErroBanco(QStringLiteral("Nenhum banco de dados configurado."));

        QSqlDatabase db = QSqlDatabase::contains(nomeConexao)
                              ? QSqlDatabase::database(nomeConexao, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
        db.setDatabaseName(caminho);
        db.setUserName(ValorDoParam(atuais, QStringLiteral("User_Name")));
        db.setPassword(ValorDoParam(atuais, QStringLiteral("Password")));
        const QString servidor = ValorDoParam(atuais, QStringLiteral("Server"));
        db.setHostName(servidor);
        db.setPort(servidor.isEmpty() ? -1 : ValorDoParam(atuais, QStringLiteral("Port")).toInt());
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") +
                             ValorDoParam(atuais, QStringLiteral("CharacterSet")));
        if (!db.open()) {
            QString texto = db.lastError().text().trimmed();
            if (texto.isEmpty())
                texto = QStringLiteral("o arquivo pode estar em uso por outro programa");
            db.close();
            throw ErroBanco(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2")
                                .arg(caminho, texto));
        }
        aberto = true;
        return db;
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
        QSqlDatabase db = d->AbrirNaThread();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw ErroBanco(q.lastError().text());
        const QSqlRecord rec = q.record();
        QStringList colunas;
        for (int i = 0; i < rec.count(); ++i)
            colunas << rec.fieldName(i);
        QList<QStringList> linhas;
        while (q.next()) {
            QStringList linha;
            linha.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                linha << TextoDoValor(q.value(i));
            linhas << std::move(linha);
        }
        if (q.lastError().isValid())
            throw ErroBanco(q.lastError().text());
        q.finish();
        resultado = TResultado(std::move(colunas), std::move(linhas));
    });
    return resultado;
}

void BancoDeDados::Executar(const QString& sql)
{
    d->NaThread([&] {
        QSqlDatabase db = d->AbrirNaThread();
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw ErroBanco(q.lastError().text());
        q.finish();
    });
}

void BancoDeDados::Fechar()
{
    d->NaThread([&] { d->FecharNaThread(); });
}

bool BancoDeDados::Aberto() const
{
    return d->aberto;
}
