#include "platform/Resultado.h"
#include "platform/Erros.h"

TResultado::TResultado(QStringList colunas, QList<QStringList> linhas)
    : m_colunas(std::move(colunas)), m_linhas(std::move(linhas))
{
    for (QString& c : m_colunas)
        c = c.toUpper();
}

int TResultado::Indice(const QString& nome) const
{
    return int(m_colunas.indexOf(nome.toUpper()));
}

int TResultado::Coluna(const QString& nome) const
{
    const int i = Indice(nome);
    if (i < 0)
        throw TErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return i;
}

QString TResultado::FieldByName(const QString& nome) const
{
    const int i = Coluna(nome);
    return Eof() ? QString() : m_linhas[m_atual].value(i);
}
