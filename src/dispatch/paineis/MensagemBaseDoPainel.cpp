/*
 * Builds a panel's base-message menu and opens the editor behind each item. Each item's lambda
 * captures its own option and the channel's send callback by value, so it still has them after the
 * list passed in is gone. The editor lives in the global frmTelaEditarMensagemBase only while its
 * modal loop runs.
 */
#include "dispatch/paineis/MensagemBaseDoPainel.h"

#include "platform/Dialogos.h"

#include <QMenu>
#include <QScopeGuard>

QMenu* CriarOptionsMensagemBase(QWidget* APainel, const QString& ANome, const QString& ALegenda,
                                const QList<TOpcaoMensagemBase>& AOpcoes, const TEnvioDoCanal& AEnvio)
{
    auto* menu = new QMenu(APainel);
    menu->setObjectName(QStringLiteral("OptionsMensagemBase"));
    QMenu* canal = menu->addMenu(ALegenda);
    canal->menuAction()->setObjectName(ANome);
    canal->setToolTipsVisible(true);
    for (const TOpcaoMensagemBase& opcao : AOpcoes) {
        QAction* item = canal->addAction(opcao.Legenda);
        item->setObjectName(opcao.Nome);
        item->setVisible(opcao.Visivel);
        if (opcao.ComDica)
            item->setToolTip(QStringLiteral("Clique para personalizar o texto da mensagem"));
        LigarProtegido(item, &QAction::triggered, APainel,
                       [opcao, AEnvio] { AbrirEditorDeMensagemBase(opcao, AEnvio); });
    }
    return menu;
}

void AbrirEditorDeMensagemBase(const TOpcaoMensagemBase& AOpcao, const TEnvioDoCanal& AEnvio)
{
    // The guard runs on every way out of this function, an exception from the constructor or from
    // exec included, so the global is null again once it returns.
    const auto liberar = qScopeGuard([] {
        delete frmTelaEditarMensagemBase;
        frmTelaEditarMensagemBase = nullptr;
    });
    frmTelaEditarMensagemBase = new TfrmTelaEditarMensagemBase(AEnvio);
    frmTelaEditarMensagemBase->GTipoDaCobranca = AOpcao.TipoDaCobranca;
    frmTelaEditarMensagemBase->GTabela = AOpcao.Tabela;
    frmTelaEditarMensagemBase->exec();
}
