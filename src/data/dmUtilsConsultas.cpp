#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/TextoSql.h"

#include <QHash>
#include <functional>
#include <initializer_list>

namespace {

struct CampoOpcional {
    const char* coluna;
    QString TQueryBase::*campo;
};

// Optional columns come in groups: a group is read in order and left at its
// first column the statement does not have.
void LerGrupo(const TResultado& r, TQueryBase& fila, std::initializer_list<CampoOpcional> grupo)
{
    for (const CampoOpcional& c : grupo) {
        const QString coluna = QLatin1String(c.coluna);
        if (!r.TemCampo(coluna))
            return;
        fila.*(c.campo) = r.FieldByName(coluna);
    }
}

// The columns both queues share: the first three are required.
TQueryBase LerFilaComum(const TResultado& r)
{
    TQueryBase fila;
    fila.Id = r.FieldByName(QStringLiteral("ID"));
    fila.Codcli = r.FieldByName(QStringLiteral("CODCLI"));
    fila.Nomcli = r.FieldByName(QStringLiteral("NOMCLI"));
    LerGrupo(r, fila, {{"ENVIADO", &TQueryBase::Enviado}, {"N_DOCUMENTO", &TQueryBase::NumeroDocumento}});
    LerGrupo(r, fila, {{"TENTATIVA_DE_ENVIO", &TQueryBase::TentativaDeEnvio}});
    return fila;
}

// The recipient of a customer, looked up once per read: a long queue repeats
// its customers.
class TDestinatarios {
public:
    explicit TDestinatarios(std::function<QString(const QString&)> AConsultar) : m_consultar(std::move(AConsultar)) {}
    QString De(const QString& ACodcli)
    {
        auto conhecido = m_conhecidos.constFind(ACodcli);
        if (conhecido == m_conhecidos.cend())
            conhecido = m_conhecidos.insert(ACodcli, m_consultar(ACodcli));
        return *conhecido;
    }

private:
    std::function<QString(const QString&)> m_consultar;
    QHash<QString, QString> m_conhecidos;
};

bool TamanhoDeTelefone(const QString& telefone)
{
    return telefone.size() == 10 || telefone.size() == 11;
}

} // namespace

QList<TQueryBase> TdtmUtils::GetQueryResults(const QString& AConsultaSQL) const
{
    QList<TQueryBase> filas;
    TDestinatarios telefones([this](const QString& c) { return GetNumeroDeTelefoneEnvio(c); });
    for (TResultado r = frmTelaConexao->QryResult(AConsultaSQL); !r.Eof(); r.Next()) {
        TQueryBase fila = LerFilaComum(r);
        fila.Tempo = r.FieldByName(QStringLiteral("TEMPO"));
        LerGrupo(r, fila,
                 {{"LOG_ERRO", &TQueryBase::LogDeFalha},
                  {"LOG_ERRO2", &TQueryBase::LogDeFalha2},
                  {"STATUS_TELCEL1", &TQueryBase::StatusTelcel1},
                  {"STATUS_TELCEL2", &TQueryBase::StatusTelcel2}});
        fila.Destinatario = telefones.De(fila.Codcli);
        filas.append(fila);
    }
    return filas;
}

QList<TQueryBase> TdtmUtils::GetQueryResultEmail(const QString& AConsultaSql) const
{
    QList<TQueryBase> filas;
    TDestinatarios enderecos([this](const QString& c) { return GetEmailEnvio(c); });
    for (TResultado r = frmTelaConexao->QryResult(AConsultaSql); !r.Eof(); r.Next()) {
        TQueryBase fila = LerFilaComum(r);
        fila.Destinatario = enderecos.De(fila.Codcli);
        filas.append(fila);
    }
    return filas;
}

TQueryCheckagem TdtmUtils::GetCheckagem(const QString& AConsultaSQL) const
{
    TQueryCheckagem checagem;
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    if (r.IsEmpty())
        return checagem;
    checagem.Enviado = r.FieldByName(QStringLiteral("ENVIADO"));
    if (r.TemCampo(QStringLiteral("DESTINATARIO")))
        checagem.Destinatario = r.FieldByName(QStringLiteral("DESTINATARIO"));
    return checagem;
}

TQueryCobranca TdtmUtils::GetCobranca(const QString& AConsultaSQL) const
{
    TQueryCobranca cobranca;
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    if (r.IsEmpty())
        return cobranca;
    cobranca.Cobranca = r.FieldByName(QStringLiteral("COBRANCA"));
    cobranca.TipoDaCobranca = r.FieldByName(QStringLiteral("TIPO_DA_COBRANCA"));
    return cobranca;
}

QString TdtmUtils::GetEmailEnvio(const QString& AId) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r = frmTelaConexao->QryResultAlt(QStringLiteral("select email from clientes where id = %1").arg(*id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("EMAIL"));
}

QString TdtmUtils::GetNumeroDaPromissoria(const QString& AId, const QString& ATabela) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r =
        frmTelaConexao->QryResult(QStringLiteral("select n_documento from %1 where id = %2").arg(NomeSql(ATabela), *id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("N_DOCUMENTO"));
}

TdtmUtils::TTituloDaFila TdtmUtils::TituloDaFila(const QString& AId, const QString& ATabela) const
{
    TTituloDaFila titulo;
    if (const std::optional<QString> id = NumeroSql(AId)) {
        const TResultado fila = frmTelaConexao->QryResult(
            QStringLiteral("select n_documento, cobranca from %1 where id = %2").arg(NomeSql(ATabela), *id));
        if (!fila.IsEmpty()) {
            titulo.Numero = fila.FieldByName(QStringLiteral("N_DOCUMENTO"));
            titulo.Vencimento = fila.FieldByName(QStringLiteral("COBRANCA")).section(QLatin1Char('|'), 0, 0);
        }
    }
    return titulo;
}

TQueryLinhaDigitavel TdtmUtils::GetLinhaDigitavel(const QString& ANumeroDaPromissoria, const QString& AId,
                                                  const QString& ATabela) const
{
    QString numero = ANumeroDaPromissoria;
    // Installments of one document share its number; the queue row's due
    // date tells which of them the row was queued for.
    QString vencimento;
    if (!AId.isEmpty()) {
        const TTituloDaFila titulo = TituloDaFila(AId, ATabela);
        numero = titulo.Numero;
        vencimento = titulo.Vencimento;
    }

    TQueryLinhaDigitavel linha;
    TResultado titulos =
        frmTelaConexao->QryResult(QStringLiteral("select linhadigitavel, datvenc from np where numero = %1").arg(QuotedStr(numero)));
    if (titulos.IsEmpty())
        return linha;
    linha.LinhaDigitavel = titulos.FieldByName(QStringLiteral("LINHADIGITAVEL"));
    if (vencimento.isEmpty())
        return linha;
    for (; !titulos.Eof(); titulos.Next())
        if (titulos.FieldByName(QStringLiteral("DATVENC")) == vencimento) {
            linha.LinhaDigitavel = titulos.FieldByName(QStringLiteral("LINHADIGITAVEL"));
            break;
        }
    return linha;
}

QString TdtmUtils::GetNumeroDeTelefoneEnvio(const QString& AId) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r =
        frmTelaConexao->QryResultAlt(QStringLiteral("select telcel, telcel2 from clientes where id = %1").arg(*id));
    QString t1, t2;
    if (!r.IsEmpty()) {
        t1 = r.FieldByName(QStringLiteral("TELCEL")).remove(QLatin1Char(' '));
        t2 = r.FieldByName(QStringLiteral("TELCEL2")).remove(QLatin1Char(' '));
    }

    if (!TamanhoDeTelefone(t1))
        return TamanhoDeTelefone(t2) ? ConvertNumber(t2) : QString();

    QString telefones = ConvertNumber(t1);
    if (!telefones.isEmpty() && t2.size() == 11) {
        // A second phone that does not convert is no second recipient.
        const QString segundo = ConvertNumber(t2);
        if (!segundo.isEmpty())
            telefones += QLatin1Char(';') + segundo;
    }
    return telefones;
}
