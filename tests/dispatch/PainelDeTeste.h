#pragma once
#include "data/dmUtils.h"
#include "support/BancoDeTeste.h"

#include <QApplication>
#include <QString>
#include <QTreeWidget>

// Serves the main-thread steps of a panel's send task until the task has
// ended (or the panel's form variable is cleared), then lets the posted work run.
template <typename TPainel>
void AguardarFimDoEnvio(TPainel* const& APainel)
{
    while (APainel && APainel->TarefasAtivas() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Queue rows for the panel tests, written straight into the fixture database.
struct FilaDeTeste {
    BancoDeTeste& db;

    void Zap(int id, int codcli, const QString& enviado, int tempo = 0, int base = 0)
    {
        db.Executar(QStringLiteral("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, "
                                   "enviado, tipo_da_cobranca, n_documento) values (%1, %2, '01/01/2030', %3, %4, "
                                   "'%5', 'uma_por_vez', '%6')")
                        .arg(id).arg(codcli).arg(tempo).arg(base).arg(enviado, Documento(codcli)));
    }
    void Email(int id, int codcli, const QString& enviado)
    {
        db.Executar(QStringLiteral("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, "
                                   "n_documento) values (%1, %2, '01/01/2030', '%3', 'uma_por_vez', '%4')")
                        .arg(id).arg(codcli).arg(enviado).arg(Documento(codcli)));
    }
    static QString Documento(int codcli) { return QString::number(codcli * 1000 + 1); }
};

// The captions of a view, top to bottom.
inline QStringList Legendas(const QTreeWidget* vista)
{
    QStringList l;
    for (int i = 0; i < vista->topLevelItemCount(); ++i)
        l << vista->topLevelItem(i)->text(0);
    return l;
}
