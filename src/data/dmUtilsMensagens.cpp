/*
 * Builds the text of a billing message from database templates and the customer's name.
 * PegarMensagemDeCobranca reads the charge row, chooses the template query, fetches the template
 * through GetMensagemBase and fills its placeholders. GetNameFormated cuts the customer name down
 * to the short form used for {nome_do_cliente}. The anonymous helpers decide how many words of
 * that name are kept.
 */
#include "data/NomeParaEnvio.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/TextoSql.h"

namespace {

const QString kNomeDoCliente = QStringLiteral("{nome_do_cliente}");
const QString kDataDeVencimento = QStringLiteral("{data_de_vencimento}");
const QString kLinhaDigitavel = QStringLiteral("{linha_digitavel}");
const QString kCobrancaDoSistema = QStringLiteral("{cobranca_do_sistema}");

// Checks the word against a fixed list of upper-case connector words, so that the word after "DA"
// in "MARIA DA SILVA" is kept.
bool Preposicao(const QString& APalavra)
{
    static const QStringList preposicoes{QStringLiteral("DE"),  QStringLiteral("DA"),  QStringLiteral("DO"),
                                         QStringLiteral("DAS"), QStringLiteral("DOS"), QStringLiteral("E"),
                                         QStringLiteral("EM"),  QStringLiteral("A"),   QStringLiteral("PARA"),
                                         QStringLiteral("O")};
    return TdtmUtils::MyContains(APalavra, preposicoes);
}

// Two words from position i on, and a third when the second is a preposition.
QString DuasPalavras(const QString& APrimeira, const QStringList& APalavras, qsizetype AI)
{
    // AI must be a valid index, and both callers check the list size first. Example: first "MARIA"
    // with "DA", "SILVA" from AI on gives "MARIA DA SILVA"; with "SOUZA" at AI it gives "MARIA
    // SOUZA"; a trailing "DE" with nothing after it gives "MARIA DE".
    QString nome = APrimeira + QLatin1Char(' ') + APalavras[AI];
    if (Preposicao(APalavras[AI]) && APalavras.size() > AI + 1)
        nome += QLatin1Char(' ') + APalavras[AI + 1];
    return nome;
}

} // namespace

TQueryMensagemBase TdtmUtils::GetMensagemBase(const QString& AConsultaSQL) const
{
    // An empty result returns the default-built base, so the caller gets an empty template.
    TQueryMensagemBase base;
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    if (r.IsEmpty())
        return base;
    // The columns are tried in this order and each match overwrites the one before, so MENSAGEM
    // wins over the two per-type columns when several are present.
    for (const QString& coluna :
         {QStringLiteral("UMA_POR_VEZ"), QStringLiteral("TODAS_DE_UMA_VEZ"), QStringLiteral("MENSAGEM")})
        if (r.TemCampo(coluna))
            base.MensagemBase = r.FieldByName(coluna);
    // PESQUISA is used only when there is no MENSAGEM column, and it then also overrides
    // UMA_POR_VEZ or TODAS_DE_UMA_VEZ.
    if (!r.TemCampo(QStringLiteral("MENSAGEM")) && r.TemCampo(QStringLiteral("PESQUISA")))
        base.MensagemBase = r.FieldByName(QStringLiteral("PESQUISA"));
    return base;
}

QString TdtmUtils::PegarMensagemDeCobranca(const QString& AId, const QString& ALinhaDigitavel,
                                           const QString& ATabelaCobranca, const QString& ATabelaMensagemBase,
                                           const QString& ATabelaMensagemBasePromissoria, const QString& ANomCli) const
{
    TQueryCobranca cobranca;
    // The charge is read only from the two known queue tables, and only when the id passes
    // NumeroSql. Otherwise cobranca stays default-built.
    if (ATabelaCobranca == QLatin1String("mensagens_zap") || ATabelaCobranca == QLatin1String("mensagens_email"))
        if (const std::optional<QString> id = NumeroSql(AId))
            cobranca = GetCobranca(QStringLiteral("select cobranca, tipo_da_cobranca from %1 where id = %2")
                                       .arg(NomeSql(ATabelaCobranca), *id));

    const bool promissoria = ATabelaMensagemBasePromissoria == QLatin1String("mensagem_base_promissoria_zap") ||
                             ATabelaMensagemBasePromissoria == QLatin1String("mensagem_base_promissoria_email");
    // A promissory table has a single mensagem column. Otherwise the charge type itself names the
    // template column to read, for example uma_por_vez.
    const QString consulta =
        promissoria
            ? QStringLiteral("select mensagem from %1").arg(NomeSql(ATabelaMensagemBasePromissoria))
            : QStringLiteral("select %1 from %2").arg(NomeSql(cobranca.TipoDaCobranca), NomeSql(ATabelaMensagemBase));
    QString texto = GetMensagemBase(consulta).MensagemBase;

    const QString nome = GetNameFormated(NomeParaEnvio(ANomCli).split(QLatin1Char(' ')));
    // Only the part before the first '|' is taken: "A|B|C" gives "A", and text without a '|' is
    // kept whole.
    const QString vencimento = cobranca.Cobranca.section(QLatin1Char('|'), 0, 0);
    // Each kind fills only its own placeholders; any other placeholder stays in the text as
    // written.
    if (promissoria) {
        texto.replace(kNomeDoCliente, nome);
        texto.replace(kDataDeVencimento, vencimento);
    } else if (cobranca.TipoDaCobranca == QLatin1String("todas_de_uma_vez")) {
        texto.replace(kNomeDoCliente, nome);
        texto.replace(kCobrancaDoSistema, cobranca.Cobranca);
    } else if (cobranca.TipoDaCobranca == QLatin1String("uma_por_vez")) {
        texto.replace(kNomeDoCliente, nome);
        texto.replace(kDataDeVencimento, vencimento);
        texto.replace(kLinhaDigitavel, ALinhaDigitavel);
    } else {
        // An unknown charge type yields an empty message rather than an unfilled template.
        return {};
    }
    return texto;
}

// Returns the first name plus one more word, or two more when the middle one is a preposition.
// Example: ["123","MARIA","DA","SILVA"] drops the leading code and gives "MARIA DA SILVA";
// ["12JOSE","SOUZA"] strips the glued digits and gives "JOSE SOUZA".
QString TdtmUtils::GetNameFormated(const QStringList& AName)
{
    if (AName.isEmpty())
        return {};

    // A first word that is a number is the customer code written before the name.
    if (IsNumber(AName[0])) {
        // A code alone, with no name after it, gives an empty name.
        if (AName.size() == 1)
            return {};
        if (AName.size() == 2)
            return AName[1];
        return DuasPalavras(AName[1], AName, 2);
    }

    // Digits glued to the front of the name are a code too.
    const QString& palavra = AName[0];
    qsizetype k = 0;
    while (k < palavra.size() && IsNumber(palavra.mid(k, 1)))
        ++k;
    // When every character passes IsNumber, the word is kept whole rather than emptied.
    if (k == palavra.size())
        k = 0;
    const QString primeira = palavra.mid(k);
    if (AName.size() == 1)
        return primeira;
    return DuasPalavras(primeira, AName, 1);
}
