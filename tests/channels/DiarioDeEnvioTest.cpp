#include "channels/DiarioDeEnvio.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class DiarioDeEnvioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id : {1, 2})
            db.Executar(QString("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                                "tipo_da_cobranca, n_documento) values (%1, 1, '01/01/2030', 0, 0, 'False', "
                                "'uma_por_vez', '1001')")
                            .arg(id));
        db.Executar("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                    "values (1, 1, '01/01/2030', 'False', 'uma_por_vez', '1001')");
        // While a row of recusar exists, the database refuses every change of the queues.
        db.Executar("create exception registro_recusado 'registro recusado'");
        db.Executar("create table recusar (x integer)");
        for (const char* fila : {"mensagens_zap", "mensagens_email"})
            db.Executar(QString("create trigger recusar_%1 for %1 before update as begin "
                                "if (exists (select 1 from recusar)) then exception registro_recusado; end")
                            .arg(fila));
    }

    void Recusar(bool ARecusar) { db.Executar(ARecusar ? "insert into recusar values (1)" : "delete from recusar"); }
    QString Zap(int AId)
    {
        return db.Valor(QString("select enviado || ' ' || coalesce(status_telcel1, '-') || ' ' || "
                                "coalesce(log_erro, '-') from mensagens_zap where id = %1")
                            .arg(AId));
    }
    QString Email() { return db.Valor("select enviado from mensagens_email where id = 1"); }

    TBancoDeTeste db;
    TDiarioDeEnvio whatsapp{"whatsapp"};
    TDiarioDeEnvio email{"email"};
};

} // namespace

TEST_F(DiarioDeEnvioTest, WhatTheDatabaseMissedIsWrittenInOrderOnceItTakesIt)
{
    // Taken at once: written, and nothing is kept.
    whatsapp.Registrar("mensagens_zap", "1", {{"status_telcel1", "Texto"}});
    EXPECT_EQ(Zap(1), "False Texto -");
    EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo("whatsapp")));

    // Refused: each record raises and is kept, after those before it.
    Recusar(true);
    EXPECT_THROW(whatsapp.Registrar("mensagens_zap", "1", {{"status_telcel1", "Linha"}}), TErroEnvioInterrompido);
    EXPECT_THROW(whatsapp.Registrar("mensagens_zap", "1",
                                    {{"log_erro", "linha 'recusada'"}, {"status_telcel1", "Sucesso"}}),
                 TErroEnvioInterrompido);
    EXPECT_THROW(whatsapp.Registrar("mensagens_zap", "2", {{"status_telcel1", "Texto"}}), TErroEnvioInterrompido);
    EXPECT_THROW(email.Registrar("mensagens_email", "1", {{"enviado", "True"}}), TErroEnvioInterrompido);
    EXPECT_THROW(whatsapp.Aplicar(), TErroEnvioInterrompido);
    EXPECT_EQ(Zap(1), "False Texto -") << "none of them, not some";
    EXPECT_EQ(Zap(2), "False - -");

    // The database takes them again: in the order they came, each channel's
    // own, even for a journal made anew (a program started again).
    Recusar(false);
    TDiarioDeEnvio("whatsapp").Aplicar();
    EXPECT_EQ(Zap(1), "False Sucesso linha 'recusada'");
    EXPECT_EQ(Zap(2), "False Texto -");
    EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo("whatsapp")));
    EXPECT_EQ(Email(), "False") << "the e-mail journal is apart";
    email.Aplicar();
    EXPECT_EQ(Email(), "True");
    EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo("email")));
    email.Aplicar();
    EXPECT_EQ(Email(), "True");
}

TEST_F(DiarioDeEnvioTest, OnlyTheSendsOwnColumnsOfTheQueuesAreEverWritten)
{
    // Refused before anything is kept: such a record could never be written.
    struct TCaso {
        const char* nome;
        QString tabela;
        QString id;
        TDiarioDeEnvio::TColunas colunas;
    };
    for (const TCaso& caso : {TCaso{"another table", "clientes", "1", {{"nomcli", "X"}}},
                              TCaso{"another column", "mensagens_zap", "1", {{"codcli", "2"}}},
                              TCaso{"an id that is not a number", "mensagens_zap", "1 or 1=1", {{"enviado", "True"}}},
                              TCaso{"no column", "mensagens_zap", "1", {}}}) {
        SCOPED_TRACE(caso.nome);
        EXPECT_THROW(whatsapp.Registrar(caso.tabela, caso.id, caso.colunas), TErro);
        EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo("whatsapp")));
    }

    // A file that holds more than records of ours (a line cut short by a
    // crash, a line put there by hand): only the records are written.
    QFile arquivo(TDiarioDeEnvio::Arquivo("whatsapp"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(R"({"tabela":"clientes","id":"1","colunas":{"nomcli":"X"}})"
                  "\n"
                  R"({"tabela":"mensagens_zap","id":"2","colunas":{"status_telcel1":"Linha"}})"
                  "\n"
                  R"({"tabela":"mensagens_zap","id":"1","colunas":{"status_te)");
    arquivo.close();
    whatsapp.Aplicar();
    EXPECT_EQ(Zap(2), "False Linha -");
    EXPECT_EQ(Zap(1), "False - -");
    EXPECT_NE(db.Valor("select nomcli from clientes where id = 1"), "X");
    EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo("whatsapp")));
}
