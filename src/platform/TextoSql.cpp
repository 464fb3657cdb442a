/*
 * Builds the pieces of SQL text a statement is put together from: quoted text literals, integers
 * rewritten from their parsed value, names limited to a plain identifier alphabet, and row filters
 * over many ids. The throwing forms raise TErro with a message for the operator, while the
 * optional forms return none instead. TextoGravavel and ExigirTextoGravavel rely on
 * CaracteresForaDoWin1252, an empty result meaning every character can be stored.
 */
#include "platform/TextoSql.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"

#include <algorithm>

namespace {

// An optional sign followed by at least one ASCII digit, nothing else.
bool InteiroEscrito(const QString& ATexto)
{
    // Skips one leading sign. A lone "+" or an empty text leaves i equal to the size and is
    // refused just below, so at least one digit is required.
    qsizetype i = (ATexto.startsWith(QLatin1Char('+')) || ATexto.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i == ATexto.size())
        return false;
    for (; i < ATexto.size(); ++i)
        if (ATexto[i] < QLatin1Char('0') || ATexto[i] > QLatin1Char('9'))
            return false;
    return true;
}

bool NomeSimples(const QString& ANome)
{
    if (ANome.isEmpty())
        return false;
    for (qsizetype i = 0; i < ANome.size(); ++i) {
        // The first character must be a letter or "_". Digits and "$" pass only from the second
        // on, so "a$1" is accepted and "1a" or "" is not.
        const char16_t c = ANome[i].unicode();
        const bool letra = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digito = (c >= u'0' && c <= u'9') || c == u'$';
        if (!letra && !(i > 0 && digito))
            return false;
    }
    return true;
}

// Terms of one condition: a value or a range each.
constexpr qsizetype TermosPorCondicao = 1000;
// A run this long is written as a range.
constexpr qsizetype MenorFaixa = 3;

} // namespace

QString QuotedStr(const QString& ATexto)
{
    QString r = ATexto;
    // Doubling each quote keeps the text inside the literal: O'Neil becomes 'O''Neil'.
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

bool TextoGravavel(const QString& ATexto)
{
    return CaracteresForaDoWin1252(ATexto).isEmpty();
}

void ExigirTextoGravavel(const QString& ATexto, const QString& ANaoGravado)
{
    const QStringList fora = CaracteresForaDoWin1252(ATexto);
    if (fora.isEmpty())
        return;
    // Each character is quoted and the list is comma-joined, so two characters a and b read "a",
    // "b" and choose the plural message.
    const QString lista = QLatin1Char('"') + fora.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    throw TErro(fora.size() == 1
                    ? QStringLiteral("%1: o banco de dados não guarda o caractere %2. Troque-o ou apague-o e tente "
                                     "novamente.")
                          .arg(ANaoGravado, lista)
                    : QStringLiteral("%1: o banco de dados não guarda os caracteres %2. Troque-os ou apague-os e "
                                     "tente novamente.")
                          .arg(ANaoGravado, lista));
}

std::optional<qlonglong> InteiroSql(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    if (!InteiroEscrito(texto))
        return std::nullopt;
    bool ok = false;
    // The form was already checked, so toLongLong fails here only on overflow:
    // "9223372036854775808" gives none, one past the 64-bit maximum.
    const qlonglong valor = texto.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return valor;
}

std::optional<QString> NumeroSql(const QString& ATexto)
{
    if (const std::optional<qlonglong> valor = InteiroSql(ATexto))
        return QString::number(*valor);
    return std::nullopt;
}

QString NumeroSql(const QString& ATexto, const QString& AQue)
{
    const std::optional<QString> numero = NumeroSql(ATexto);
    if (!numero)
        throw TErro(QStringLiteral("%1 inválido: %2").arg(AQue, ATexto));
    return *numero;
}

QString NomeSql(const QString& ANome)
{
    if (!NomeSimples(ANome))
        throw TErro(QStringLiteral("Nome de tabela ou coluna inválido: \"%1\"").arg(ANome));
    return ANome;
}

QStringList CondicoesEmSql(const QString& AColuna, QList<qint64> AValores)
{
    // Sorting and dropping duplicates lets consecutive values be found side by side. An empty list
    // yields no condition at all.
    std::sort(AValores.begin(), AValores.end());
    AValores.erase(std::unique(AValores.begin(), AValores.end()), AValores.end());
    QStringList condicoes;
    QStringList faixas;
    QStringList soltos;
    // Joins the ranges and one in-list of the loose values into one condition with "or", then
    // starts the next condition empty.
    const auto fechar = [&] {
        QStringList termos = faixas;
        if (!soltos.isEmpty())
            termos.append(QStringLiteral("%1 in (%2)").arg(AColuna, soltos.join(QLatin1Char(','))));
        if (!termos.isEmpty())
            condicoes.append(termos.join(QStringLiteral(" or ")));
        faixas.clear();
        soltos.clear();
    };
    for (qsizetype i = 0; i < AValores.size();) {
        qsizetype fim = i + 1;
        // Extends the run while each value is one more than the one before it.
        while (fim < AValores.size() && AValores[fim] == AValores[fim - 1] + 1)
            ++fim;
        // With MenorFaixa 3, the values 1,2,3,5,7,8 give "c between 1 and 3" plus the loose values
        // 5, 7 and 8, and the whole condition is "c between 1 and 3 or c in (5,7,8)".
        if (fim - i >= MenorFaixa) {
            faixas.append(QStringLiteral("%1 between %2 and %3").arg(AColuna).arg(AValores[i]).arg(AValores[fim - 1]));
        } else {
            for (qsizetype j = i; j < fim; ++j)
                soltos.append(QString::number(AValores[j]));
        }
        i = fim;
        // Checked after each whole run. A range counts as one term however many values it spans.
        if (faixas.size() + soltos.size() >= TermosPorCondicao)
            fechar();
    }
    // Closes what is left after the last run.
    fechar();
    return condicoes;
}
