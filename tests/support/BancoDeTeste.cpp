/*
 * Gives each test a throwaway database. A template is made once, or taken from the environment,
 * and each TBancoDeTeste copies it into its own temporary folder. The shared frmTelaConexao then
 * points at a connection container aimed at that copy, until destruction clears it. The helpers
 * run statements or read the first column of the first row.
 */
#include "support/BancoDeTeste.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <mutex>

QString ModeloDoBancoDeTeste()
{
    // Under ctest it is made once for the whole run.
    if (const QString feito = qEnvironmentVariable("MOLVARIN_MODELO_DO_BANCO"); !feito.isEmpty())
        return feito;
    static std::once_flag once;
    static QTemporaryDir pasta;
    static QString caminho;
    // Only the first caller runs the script; if it throws, std::call_once leaves the flag unset,
    // so the next call tries again.
    std::call_once(once, [] {
        caminho = pasta.filePath(QStringLiteral("modelo.fdb"));
        QProcess p;
        p.start(QStringLiteral(MOLVARIN_FIXTURES_DIR "/make-database.sh"), {caminho});
        // It waits at most 60000 ms, and success is judged by the exit code and by the file
        // existing.
        p.waitForFinished(60000);
        if (p.exitCode() != 0 || !QFile::exists(caminho))
            throw std::runtime_error("could not make the fixture database: " + p.readAllStandardError().toStdString());
    });
    return caminho;
}

TBancoDeTeste::TBancoDeTeste()
{
    m_caminho = m_pasta.filePath(QStringLiteral("teste.fdb"));
    if (!QFile::copy(ModeloDoBancoDeTeste(), m_caminho))
        throw std::runtime_error("could not copy the fixture database");
    // Whatever permissions the template had, the copy is made readable and writable by owner and
    // others.
    QFile::setPermissions(m_caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    DefinirPastaDoExecutavel(m_pasta.path());
    m_conexao = std::make_unique<TfrmTelaConexao>();
    // The program's global container points at this one while it lives.
    frmTelaConexao = m_conexao.get();
    m_conexao->Banco.SetParam(QStringLiteral("Database"), m_caminho);
    m_conexao->Banco.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
}

TBancoDeTeste::~TBancoDeTeste()
{
    // It is cleared only when it still points here, so a pointer set by another object stays.
    if (frmTelaConexao == m_conexao.get())
        frmTelaConexao = nullptr;
    m_conexao.reset();
}

void TBancoDeTeste::Executar(const QString& ASql)
{
    m_conexao->ExecutarComando(ASql);
}

void TBancoDeTeste::ContaIlegivel(const QString& AMotivo)
{
    Executar(QStringLiteral("drop table numero_zap"));
    // Doubling each quote keeps the reason a single literal. The table numero_zap is dropped and
    // replaced by a procedure of the same name that raises this exception on every run.
    Executar(QStringLiteral("create exception conta_ilegivel '%1'").arg(QString(AMotivo).replace("'", "''")));
    Executar(QStringLiteral("create procedure numero_zap returns (numero_de_telefone varchar(20), senha varchar(60)) "
                            "as begin exception conta_ilegivel; suspend; end"));
}

QString LinhaDigitavelDaAmostra(const QString& ANumero, int AParcela)
{
    // It reads through the global frmTelaConexao, so a TBancoDeTeste must be alive. ANumero is
    // placed between quotes as given.
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select linhadigitavel from np where numero = '%1' and parcela = %2")
            .arg(ANumero)
            .arg(AParcela));
    if (r.IsEmpty())
        throw std::runtime_error("no sample title " + ANumero.toStdString());
    return r.Linhas().first().value(0);
}

QString TBancoDeTeste::Valor(const QString& ASql)
{
    TResultado r = m_conexao->QryResult(ASql);
    // An empty result gives a null QString.
    return r.IsEmpty() ? QString() : r.Linhas().first().value(0);
}
