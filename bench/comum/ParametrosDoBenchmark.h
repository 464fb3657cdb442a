#pragma once
#include "data/TelaConexao.h"
#include "support/BancoDeTeste.h"
#include "support/ServidorFirebird.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <stdexcept>

// What a run is given besides Google Benchmark's own flags:
//   --tamanhos=1000,10000  the sizes to measure (queue rows, titles);
//   --servidor=HOST:PORT   the database is reached through that Firebird
//                          server, which must reach the files the run makes
//                          (this machine's); without it, embedded.
struct TParametrosDoBenchmark {
    QList<int> Tamanhos;
    QString Servidor;
    QString Porta;

    bool PeloServidor() const { return !Servidor.isEmpty(); }
    // How isql-fb names a database file the run made.
    QString AlvoDoIsql(const QString& ACaminho) const
    {
        return PeloServidor() ? QStringLiteral("%1/%2:%3").arg(Servidor, Porta, ACaminho) : ACaminho;
    }
};

// Takes the run's own flags out of argv, leaving Google Benchmark's.
inline TParametrosDoBenchmark LerParametros(int& AArgc, char** AArgv, const QList<int>& ATamanhosPadrao)
{
    TParametrosDoBenchmark p;
    p.Tamanhos = ATamanhosPadrao;
    int restantes = 1;
    for (int i = 1; i < AArgc; ++i) {
        const QString arg = QString::fromLocal8Bit(AArgv[i]);
        if (arg.startsWith(QLatin1String("--tamanhos="))) {
            p.Tamanhos.clear();
            for (const QString& t : arg.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.Tamanhos.append(t.toInt());
        } else if (arg.startsWith(QLatin1String("--servidor="))) {
            const QString endereco = arg.section(QLatin1Char('='), 1);
            p.Servidor = endereco.section(QLatin1Char(':'), 0, 0);
            p.Porta = endereco.contains(QLatin1Char(':')) ? endereco.section(QLatin1Char(':'), 1)
                                                          : QStringLiteral("3050");
        } else {
            AArgv[restantes++] = AArgv[i];
        }
    }
    AArgc = restantes;
    return p;
}

// A fresh test database for a run, opened embedded or through the run's
// server. The connection is pointed at the server before its first statement,
// so the file is never open through both.
class TBancoDoBenchmark {
public:
    explicit TBancoDoBenchmark(const TParametrosDoBenchmark& AParametros)
    {
        if (!AParametros.PeloServidor())
            return;
        m_servidor = std::make_unique<TServidorFirebird>();
        if (!m_servidor->Disponivel())
            throw std::runtime_error(m_servidor->Motivo().toStdString());
        // The server runs as another user.
        QFile::setPermissions(m_banco.Pasta(), QFileDevice::Permissions(0x7777));
        TBancoDeDados& banco = m_banco.Conexao().Banco;
        banco.SetParam(QStringLiteral("Server"), AParametros.Servidor);
        banco.SetParam(QStringLiteral("Port"), AParametros.Porta);
        banco.SetParam(QStringLiteral("Password"), m_servidor->SenhaSysdba());
    }

    TBancoDeTeste& Banco() { return m_banco; }
    // What isql-fb needs after USER 'SYSDBA': the password, when there is a server.
    QString SenhaDoIsql() const
    {
        return m_servidor ? QStringLiteral(" PASSWORD '%1'").arg(m_servidor->SenhaSysdba()) : QString();
    }

private:
    std::unique_ptr<TServidorFirebird> m_servidor;
    TBancoDeTeste m_banco;
};
