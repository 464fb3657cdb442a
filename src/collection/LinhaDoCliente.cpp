#include "collection/LinhaDoCliente.h"

namespace {

// "Contato(s)": the first phone, and the second after ";" when there is one.
QString Contatos(const QueryDadosCliente& ADados)
{
    if (ADados.Telcel2.isEmpty())
        return ADados.Telcel1;
    return ADados.Telcel1 + QLatin1Char(';') + ADados.Telcel2;
}

} // namespace

TLinhaDoCliente::TLinhaDoCliente(const QueryDadosCliente& ADados)
    : QTreeWidgetItem({ADados.CodCli, ADados.Nomcli, ADados.NumeroPromissoria, Contatos(ADados), ADados.Email}),
      Dados(ADados)
{
}
