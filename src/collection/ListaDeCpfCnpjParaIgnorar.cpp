#include "collection/ListaDeCpfCnpjParaIgnorar.h"

#include "platform/Caminhos.h"
#include "platform/TextoSql.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kTodosOsClientes = QStringLiteral("(SELECT cpf_cnpj FROM clientes)");

// Firebird refuses an IN list of more than 1,500 values.
constexpr qsizetype kValoresPorTupla = 1500;

// Trims both ends of every character up to the blank, control characters included.
QString Aparar(const QString& ATexto)
{
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    while (inicio < fim && ATexto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && ATexto.at(fim - 1).unicode() <= 32)
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

// The entries of the file in file order. A line of blanks between two
// entries stands for an empty CPF/CNPJ; empty lines stand for nothing.
QStringList EntradasDaLista()
{
    const QString texto = LerListaDeCpfCnpj();
    QStringList entradas;
    if (texto.isEmpty())
        return entradas;
    static const QRegularExpression quebra(QStringLiteral("[\r\n]"));
    for (const QString& pedaco : Aparar(texto).split(quebra))
        if (!pedaco.isEmpty())
            entradas << Aparar(pedaco);
    return entradas;
}

} // namespace

QString LerListaDeCpfCnpj()
{
    QFile arquivo(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    QString conteudo = QString::fromUtf8(arquivo.readAll());
    if (arquivo.error() != QFileDevice::NoError)
        return QString();
    if (conteudo.startsWith(QChar(0xFEFF)))
        conteudo.remove(0, 1);
    if (conteudo.isEmpty())
        return QString();

    static const QRegularExpression fimDeLinha(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = conteudo.split(fimDeLinha);
    // A final line break ends the last line; it does not start another one.
    if (linhas.last().isEmpty())
        linhas.removeLast();
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

QStringList GetTuplasCpfCnpj()
{
    const QStringList entradas = EntradasDaLista();
    if (entradas.isEmpty())
        return {kTodosOsClientes};
    QStringList tuplas;
    for (qsizetype inicio = 0; inicio < entradas.size(); inicio += kValoresPorTupla) {
        QStringList quotadas;
        for (const QString& entrada : entradas.mid(inicio, kValoresPorTupla))
            quotadas << QuotedStr(entrada);
        tuplas << QLatin1Char('(') + quotadas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return tuplas;
}

QString CondicaoCpfCnpj()
{
    const QStringList tuplas = GetTuplasCpfCnpj();
    if (tuplas.first() == kTodosOsClientes)
        return QStringLiteral("(c.cpf_cnpj in %1 or c.cpf_cnpj is null)").arg(kTodosOsClientes);
    QStringList condicoes;
    for (const QString& tupla : tuplas)
        condicoes << QStringLiteral("c.cpf_cnpj in ") + tupla;
    if (condicoes.size() == 1)
        return condicoes.first();
    return QLatin1Char('(') + condicoes.join(QStringLiteral(" or ")) + QLatin1Char(')');
}
