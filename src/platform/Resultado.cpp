/*
 * Holds a query result as upper-cased column names and rows of text, so column lookups ignore
 * case. FieldByName reads the current row and gives an empty QString once Eof holds or the row is
 * too short.
 */
#include "platform/Resultado.h"
#include "platform/Erros.h"

TResultado::TResultado(QStringList AColunas, QList<QStringList> ALinhas)
    : m_colunas(std::move(AColunas)), m_linhas(std::move(ALinhas))
{
    for (QString& c : m_colunas)
        c = c.toUpper();
}

int TResultado::Indice(const QString& ANome) const
{
    return int(m_colunas.indexOf(ANome.toUpper()));
}

int TResultado::Coluna(const QString& ANome) const
{
    const int i = Indice(ANome);
    if (i < 0)
        throw TErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(ANome));
    return i;
}

QString TResultado::FieldByName(const QString& ANome) const
{
    const int i = Coluna(ANome);
    return Eof() ? QString() : m_linhas[m_atual].value(i);
}
