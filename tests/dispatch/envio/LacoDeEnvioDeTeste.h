#pragma once
#include "data/dmUtils.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Smtp.h"
#include "platform/Tarefas.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/GatewayDeTeste.h"
#include "support/RelogioVirtual.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

// The statements that give each channel its account.
inline const QString ContaWhatsappDeTeste = QStringLiteral("insert into numero_zap values ('62999990000', '1234')");
inline const QString ContaDeEmailDeTeste = QStringLiteral(
    "insert into email_zap (email, senha, titulo, sub_titulo) values "
    "('cobranca@empresa.com.br', 'senha secreta', 'Comércio Molvarin', 'Seu boleto')");

// The WhatsApp number the loop sends from, connected on a gateway that
// accepts every request.
inline void PrepararContaWhatsapp(TBancoDeTeste& ADb, TFakeGateway& AGateway)
{
    ADb.Executar(ContaWhatsappDeTeste);
    GatewayAceitaTudo(AGateway);
}

// The e-mail account the loop logs in with, and the template its e-mails
// are written from (AModelo).
inline void PrepararContaDeEmail(TBancoDeTeste& ADb, const QByteArray& AModelo = "<p>{Msg1}</p>\n<p>{Msg3}</p>\n")
{
    ADb.Executar(ContaDeEmailDeTeste);
    QDir(ADb.Pasta()).mkpath("templates");
    QFile modelo(QDir(ADb.Pasta()).filePath("templates/Email.html"));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    modelo.write(AModelo);
}

// Both channels ready to send from a fresh database: the WhatsApp number
// on a gateway that accepts everything, the e-mail account on the local
// SMTP server, and the main window as the WhatsApp loop sees it.
template <typename TBase = ::testing::Test>
class TCanaisDeTeste : public TBase {
protected:
    void SetUp() override
    {
        dtmUtils = &utils;
        InstalarJanelaDoEnvio(&janela);
        PrepararContaWhatsapp(db, gateway);
        servidorAnterior = ServidorSmtp();
        DefinirServidorSmtp(servidor.Endereco());
        PrepararContaDeEmail(db);
    }
    void TearDown() override
    {
        // Boxes posted without waiting must reach the recorder.
        QApplication::processEvents();
        DefinirServidorSmtp(servidorAnterior);
        InstalarJanelaDoEnvio(nullptr);
        dtmUtils = nullptr;
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TRelogioVirtual relogio;
    TFilaDeTeste fila{db};
    TGatewayDeTeste gateway;
    TJanelaDeTeste janela;
    TServidorSmtpDeTeste servidor;
    TServidorSmtp servidorAnterior;
};

// Runs AFn on the main thread from the task's script.
inline void NaJanela(const std::function<void()>& AFn)
{
    Sincronizar(AFn);
}

// The phones that received a boleto, in order.
inline QStringList NumerosComBoleto(const TFakeGateway& AGateway)
{
    QStringList r;
    for (const auto& req : AGateway.Requisicoes("POST", "/message/sendMedia/.*"))
        r << req.Json["number"].toString();
    return r;
}

// The envelope recipients of each e-mail the server received, in order.
inline QStringList DestinatariosDosEmails(const TServidorSmtpDeTeste& AServidor)
{
    QStringList r;
    for (const TMensagemRecebida& m : AServidor.Recebidas())
        r << m.DestinatariosEnvelope.join(",");
    return r;
}

// What the tests of the two send loops share: a fresh database with its
// queue rows, the boxes recorded, the seconds counted by a virtual clock,
// and the channel's panel open over the database as the main window embeds
// it, in its form variable APainel. Each channel names its queue table and
// says how its panel reloads and how its send starts.
template <typename TPainel, TPainel*& APainel>
class TLacoDeEnvioDeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtmUtils = &utils;
        AbrirPainel();
    }
    void TearDown() override
    {
        EncerrarPaineis();
        // Boxes posted without waiting must reach the recorder.
        QApplication::processEvents();
        dtmUtils = nullptr;
    }

    virtual QString TabelaDaFila() const = 0;
    virtual void Recarregar() = 0;
    // Presses "Iniciar o Envio".
    virtual void Iniciar() = 0;

    void AbrirPainel()
    {
        AbrirPainelDeTeste(APainel);
        Recarregar();
    }
    // Presses "Iniciar o Envio" and serves the task's main-thread steps
    // until it has ended.
    void EnviarTudo()
    {
        Iniciar();
        AguardarFim();
    }
    void AguardarFim() { AguardarFimDoEnvio(APainel); }

    QString Coluna(int AId, const QString& AColuna) { return ColunaDaFila(db, TabelaDaFila(), AId, AColuna); }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TRelogioVirtual relogio;
    TFilaDeTeste fila{db};
};
