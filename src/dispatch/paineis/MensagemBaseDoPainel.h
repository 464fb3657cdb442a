#pragma once
#include "data/TelaEditarMensagemBase.h"

#include <QList>
#include <QString>

class QMenu;
class QWidget;

// One item of a panel's base-message menu: the text it opens in the editor.
struct TOpcaoMensagemBase {
    QString Nome; // the item's object name
    QString Legenda;
    bool Visivel;
    bool ComDica;           // "Clique para personalizar o texto da mensagem"
    QString TipoDaCobranca; // the column edited
    QString Tabela;         // the one-row table edited
};

// A panel's menu "Personalizar Mensagem", made under APainel: one item
// (ANome, ALegenda) naming the channel, whose sub-items each open the editor
// on their text. A save while the channel sends stops the send and starts it
// again through AEnvio, which the panel supplies.
QMenu* CriarOptionsMensagemBase(QWidget* APainel, const QString& ANome, const QString& ALegenda,
                                const QList<TOpcaoMensagemBase>& AOpcoes, const TEnvioDoCanal& AEnvio);

// Opens the editor on one text, modally, in frmTelaEditarMensagemBase, and
// frees it when its loop ends, whatever happened inside.
void AbrirEditorDeMensagemBase(const TOpcaoMensagemBase& AOpcao, const TEnvioDoCanal& AEnvio);
