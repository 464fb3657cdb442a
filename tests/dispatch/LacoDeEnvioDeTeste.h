#pragma once
#include "data/dmUtils.h"
#include "dispatch/PaineisAbertos.h"
#include "dispatch/PainelDeTeste.h"
#include "platform/Tarefas.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/RelogioVirtual.h"

#include <QApplication>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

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
        APainel = new TPainel();
        APainel->resize(1008, 646);
        APainel->show();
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

    QString Coluna(int AId, const QString& AColuna)
    {
        return db.Valor(QString("select %1 from %2 where id = %3").arg(AColuna, TabelaDaFila()).arg(AId));
    }
    // Runs fn on the main thread from the task's script.
    static void NaJanela(const std::function<void()>& AFn) { Sincronizar(AFn); }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TRelogioVirtual relogio;
    TFilaDeTeste fila{db};
};
