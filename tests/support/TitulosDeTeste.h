#pragma once
#include "support/BancoDeTeste.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Customers and titles the fixture lacks, each for a fault it once showed.

// Customers 10 and 11 both have a document 8001 due on the same day:
// customer 10's for 15,00, customer 11's for 16,00, each with its own stored
// line. Customer 10's title comes first in np and by name.
inline const QString LinhaDoCliente10 = QStringLiteral("75691432730100123456700000008018100000001500");
inline const QString LinhaDoCliente11 = QStringLiteral("75691432730100123456700000008026100000001600");

// A customer with phone ATelefone and e-mail AEmail, and a title ANumero of
// theirs due in three days for AValor, nosso número ANosso.
inline void InserirClienteComTitulo(TBancoDeTeste& ADb, int ACodcli, const QString& ANomeSql, const QString& ATelefone,
                                    const QString& AEmail, const QString& ANumero, const QString& AValor,
                                    const QString& ANosso, const QString& ALinha)
{
    ADb.Executar(QStringLiteral("INSERT INTO clientes VALUES (%1, %2, '%3', NULL, NULL, NULL, '%4', "
                                "'111.111.111-11', '1', 'Rua A', '1', 'Goiânia', 'GO')")
                     .arg(ACodcli)
                     .arg(ANomeSql, ATelefone, AEmail));
    ADb.Executar(QStringLiteral("INSERT INTO np VALUES ('%1', %2, %3, CURRENT_DATE + 3, CURRENT_DATE - 5, %4, 1, 1, "
                                "'A', '%5', '%6', NULL, 1.00, 0.10, NULL, 1, 1)")
                     .arg(ANumero)
                     .arg(ACodcli)
                     .arg(ANomeSql, AValor, ALinha, ANosso));
}

inline void InserirDocumentoDeDoisClientes(TBancoDeTeste& ADb)
{
    InserirClienteComTitulo(ADb, 10, QStringLiteral("'ANTÔNIO PRIMEIRO'"), QStringLiteral("62981110010"),
                            QStringLiteral("antonio@example.com"), QStringLiteral("8001"), QStringLiteral("15.00"),
                            QStringLiteral("1300"), LinhaDoCliente10);
    InserirClienteComTitulo(ADb, 11, QStringLiteral("'BEATRIZ SEGUNDA'"), QStringLiteral("62981110011"),
                            QStringLiteral("beatriz@example.com"), QStringLiteral("8001"), QStringLiteral("16.00"),
                            QStringLiteral("1301"), LinhaDoCliente11);
}

// Customer 12's name holds a line break, a tab and a bell (document 8101);
// customer 13's a backslash, a percent sign and the euro (document 8201).
inline void InserirNomesQueNaoSeEnviamComoEstao(TBancoDeTeste& ADb)
{
    InserirClienteComTitulo(ADb, 12,
                            QStringLiteral("'LINHA1' || ASCII_CHAR(10) || 'LINHA2' || ASCII_CHAR(9) || 'TAB' || "
                                           "ASCII_CHAR(7) || 'BEL'"),
                            QStringLiteral("62981110012"), QStringLiteral("linhas@example.com"), QStringLiteral("8101"),
                            QStringLiteral("20.00"), QStringLiteral("1302"),
                            QStringLiteral("75691432730100123456700000008101100000002000"));
    InserirClienteComTitulo(ADb, 13, QStringLiteral("'ZÉ D''ÁGUA \\ 100% €_X'"), QStringLiteral("62981110013"),
                            QStringLiteral("ze@example.com"), QStringLiteral("8201"), QStringLiteral("21.00"),
                            QStringLiteral("1303"), QStringLiteral("75691432730100123456700000008201100000002100"));
}

// Customer 14's document 8301 has the nosso número "X": it makes no boleto.
inline void InserirTituloSemBoletoPossivel(TBancoDeTeste& ADb)
{
    InserirClienteComTitulo(ADb, 14, QStringLiteral("'NOSSO NUMERO INVALIDO'"), QStringLiteral("62981110014"),
                            QStringLiteral("invalido@example.com"), QStringLiteral("8301"), QStringLiteral("22.00"),
                            QStringLiteral("X"), QStringLiteral("75691432730100123456700000008301100000002200"));
}

// Queues customer ACodcli's title ANumero in ATabela as the queuing does,
// with its due date as the database gives it; returns the row's id.
inline QString EnfileirarTitulo(TBancoDeTeste& ADb, const QString& ATabela, int ACodcli, const QString& ANumero)
{
    const QString vencimento = ADb.Valor(
        QStringLiteral("SELECT datvenc FROM np WHERE numero = '%1' AND codcli = %2").arg(ANumero).arg(ACodcli));
    const QString colunasDoZap = ATabela == QLatin1String("mensagens_zap")
                                     ? QStringLiteral(", tempo, tempo_mensagem_base")
                                     : QString();
    const QString valoresDoZap = colunasDoZap.isEmpty() ? QString() : QStringLiteral(", 0, 0");
    ADb.Executar(QStringLiteral("INSERT INTO %1 (codcli, cobranca, enviado, tipo_da_cobranca, n_documento%2) "
                                "VALUES (%3, '%4', 'False', 'uma_por_vez', '%5'%6)")
                     .arg(ATabela, colunasDoZap)
                     .arg(ACodcli)
                     .arg(vencimento, ANumero, valoresDoZap));
    return ADb.Valor(QStringLiteral("SELECT max(id) FROM %1").arg(ATabela));
}

// The text of a PDF as pdftotext reads it, from a folder of the test's own.
inline QString TextoDoPdf(const QByteArray& APdf)
{
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("lido.pdf"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(APdf) != APdf.size()) {
        ADD_FAILURE() << "could not write the PDF to read it";
        return {};
    }
    arquivo.close();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {caminho, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        ADD_FAILURE() << "pdftotext did not read the PDF";
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
