// What the operator reads when the database fails under the work: first, in
// Portuguese, what happened and what to do; then the client library's own
// text, in English, for whoever looks further.
#include "platform/BancoDeDados.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/EncaminhadorTcp.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <QProcess>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

TEST(ErrosDoBanco, EachFailureSaysInPortugueseWhatHappenedBeforeTheDriversText)
{
    TServidorFirebird servidor;
    // Relays a local port to 3050, so Cortar can break the network under an open connection.
    TEncaminhadorTcp rede(3050);
    TBancoDeTeste local;
    // Another copy of the program, as the engine sees it: another process
    // holding the file open.
    QProcess outraCopia;
    // Starts isql-fb on the same database file and waits for its reply, so another process holds
    // the file open before the case's connection tries.
    const auto abrirNaOutraCopia = [&] {
        outraCopia.start(QStringLiteral("isql-fb"),
                         {QStringLiteral("-user"), QStringLiteral("SYSDBA"), local.Caminho()});
        ASSERT_TRUE(outraCopia.waitForStarted());
        outraCopia.write("select 1 from rdb$database;\n");
        ASSERT_TRUE(outraCopia.waitForReadyRead(20000)) << "isql-fb did not open the database";
    };
    struct TCaso {
        const char* nome;
        bool precisaDoServidor;
        // Points the connection somewhere and breaks it.
        std::function<void(TBancoDeDados& ABanco)> preparar;
        QString frase;
        QStringList textosDoDriver;
    };
    const TCaso casos[] = {
        {"connection lost during the work",
         true,
         [&](TBancoDeDados& ABanco) {
             servidor.Apontar(ABanco, servidor.NovoBanco(), rede.Porta());
             // A first query opens the attachment through the relay, so the cut falls on an
             // attachment that is already open.
             ABanco.Consultar(QStringLiteral("select 1 from rdb$database"));
             rede.Cortar();
         },
         QStringLiteral("A conexão com o banco de dados caiu e a operação não foi concluída. Verifique a rede e o "
                        "servidor do banco de dados e tente de novo"),
         {QStringLiteral("Error reading data from the connection"),
          QStringLiteral("Error writing data to the connection")}},
        {"database file open in another copy of the program",
         false,
         [&](TBancoDeDados& ABanco) {
             abrirNaOutraCopia();
             ABanco.SetParam(QStringLiteral("Database"), local.Caminho());
         },
         QStringLiteral("O banco de dados \"%1\" já está aberto por outro programa neste computador: outra cópia "
                        "deste programa ou o servidor Firebird. Feche a outra cópia")
             .arg(local.Caminho()),
         {QStringLiteral("Database already opened with engine instance, incompatible with current")}},
    };
    // A case that needs a missing server is printed and skipped here, not with GTEST_SKIP, so the
    // other case still runs.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.precisaDoServidor && !servidor.Disponivel()) {
            std::cout << "skipped: " << servidor.Motivo().toStdString() << '\n';
            continue;
        }
        TBancoDeDados banco;
        caso.preparar(banco);
        try {
            banco.Consultar(QStringLiteral("select count(*) from clientes"));
            ADD_FAILURE() << "the statement did not fail";
        } catch (const TErroBanco& e) {
            EXPECT_TRUE(e.Texto().startsWith(caso.frase)) << e.what();
            // The driver's text may read either way, because a lost connection can surface on a
            // read or on a write.
            const QString depois = e.Texto().mid(caso.frase.size());
            EXPECT_TRUE(std::any_of(caso.textosDoDriver.cbegin(), caso.textosDoDriver.cend(),
                                    [&](const QString& ATexto) { return depois.contains(ATexto); }))
                << "the driver's text follows: " << e.what();
        }
    }
    // Closing isql-fb's input lets it exit, and the wait keeps the process from outliving the
    // test.
    outraCopia.closeWriteChannel();
    outraCopia.waitForFinished();
}
