/*
 * Classifies a customer's reply from a chat's records and maps each class to its stored word. The
 * helpers read a record or a member of one, and raise TErro with a Portuguese message when the
 * shape is not what is read.
 */
#include "dispatch/respostas/RespostaDoCliente.h"
#include "platform/Erros.h"

#include <QJsonObject>
#include <QLocale>

namespace {

QJsonObject Registro(const QJsonArray& ARegistros, qsizetype AIndice)
{
    // An index past the end reads as undefined, which is not an object, so it raises too.
    const QJsonValue registro = ARegistros.at(AIndice);
    if (!registro.isObject())
        throw TErro(QStringLiteral("O registro %1 da conversa não é um objeto JSON.").arg(AIndice));
    return registro.toObject();
}

// A member read as text: null reads as empty, a missing one or one that is
// not a text cannot be read.
QString Texto(const QJsonObject& AObjeto, const QString& ANome)
{
    if (!AObjeto.contains(ANome))
        throw TErro(QStringLiteral("Um registro da conversa não tem o campo \"%1\".").arg(ANome));
    const QJsonValue valor = AObjeto.value(ANome);
    if (valor.isNull())
        return {};
    if (!valor.isString())
        throw TErro(QStringLiteral("O campo \"%1\" de um registro da conversa não é um texto.").arg(ANome));
    return valor.toString();
}

QJsonObject Objeto(const QJsonObject& AObjeto, const QString& ANome)
{
    // A missing member reads as undefined and so raises the same error as one of the wrong type.
    const QJsonValue valor = AObjeto.value(ANome);
    if (!valor.isObject())
        throw TErro(QStringLiteral("Um registro da conversa não tem o objeto \"%1\".").arg(ANome));
    return valor.toObject();
}

} // namespace

QString PalavraDaResposta(TRespostaDoCliente AResposta)
{
    switch (AResposta) {
    case TRespostaDoCliente::SemResposta: return QStringLiteral("SemResposta");
    case TRespostaDoCliente::RespostaInvalida: return QStringLiteral("RespostaInvalida");
    // Recusou is stored as the word "False".
    case TRespostaDoCliente::Recusou: return QStringLiteral("False");
    }
    // A value outside the enum gets an empty word.
    return {};
}

std::optional<TRespostaDoCliente> ClassificarResposta(const QJsonArray& ARegistros)
{
    qsizetype documento = -1;
    // The loop stops at the first documentMessage, which is the newest boleto.
    for (qsizetype i = 0; i < ARegistros.size() && documento < 0; ++i)
        if (Texto(Registro(ARegistros, i), QStringLiteral("messageType")) == QLatin1String("documentMessage"))
            documento = i;

    // The survey text lies just before the boleto, the reply just before it.
    const qsizetype resposta = documento - 2;
    if (documento < 0 || resposta == -1)
        return TRespostaDoCliente::SemResposta;
    if (resposta < 0)
        return std::nullopt;

    const QJsonObject registro = Registro(ARegistros, resposta);
    if (Texto(registro, QStringLiteral("messageType")) != QLatin1String("conversation"))
        return TRespostaDoCliente::RespostaInvalida;
    // The text is lowered with the locale and then all spaces are removed. For example, " 0 "
    // becomes "0" and means Recusou, while "00" is invalid.
    QString texto = QLocale().toLower(Texto(Objeto(registro, QStringLiteral("message")),
                                            QStringLiteral("conversation")));
    texto.remove(QLatin1Char(' '));
    return texto == QLatin1String("0") ? TRespostaDoCliente::Recusou : TRespostaDoCliente::RespostaInvalida;
}
