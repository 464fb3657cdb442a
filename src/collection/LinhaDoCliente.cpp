/*
 * Builds the rows of the title lists from a customer record. The five cells are derived through
 * TextoDeExibicao, and the whole record is kept in the row, where DadosDe reads it back.
 */
#include "collection/LinhaDoCliente.h"

#include "platform/FormatoBrasileiro.h"

namespace {

// "Contato(s)": the first phone, and the second after ";" when there is one.
QString Contatos(const QueryDadosCliente& ADados)
{
    if (ADados.Telcel2.isEmpty())
        return ADados.Telcel1;
    return ADados.Telcel1 + QLatin1Char(';') + ADados.Telcel2;
}

QStringList Celulas(const QueryDadosCliente& ADados)
{
    QStringList textos{ADados.CodCli, ADados.Nomcli, ADados.NumeroPromissoria, Contatos(ADados), ADados.Email};
    for (QString& texto : textos)
        texto = TextoDeExibicao(texto);
    return textos;
}

} // namespace

TLinhaDoCliente::TLinhaDoCliente(const QueryDadosCliente& ADados) : QTreeWidgetItem(Celulas(ADados)), Dados(ADados) {}

const QueryDadosCliente& TLinhaDoCliente::DadosDe(const QTreeWidgetItem* AItem)
{
    // Precondition: AItem was created as a TLinhaDoCliente. The cast is not checked.
    return static_cast<const TLinhaDoCliente*>(AItem)->Dados;
}
