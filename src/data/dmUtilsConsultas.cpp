#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/TextoSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype ClientesPorConsulta = 1000; // the engine takes at most 1500 values in one IN list

struct TCampo {
    const char* coluna;
    QString TQueryBase::*campo;
};

// Which column of a queue statement fills which field. The required
// columns must all be there; each optional group is read in order and left
// at its first column the statement does not have.
struct TCamposDaFila {
    QList<TCampo> obrigatorios;
    QList<QList<TCampo>> grupos;
};

const QList<TCampo> CamposDasVersoes{{"VERSAO", &TQueryBase::Versao},
                                     {"VERSAO_DO_CLIENTE", &TQueryBase::VersaoDoCliente}};

const TCamposDaFila CamposZap{{{"ID", &TQueryBase::Id},
                               {"CODCLI", &TQueryBase::Codcli},
                               {"NOMCLI", &TQueryBase::Nomcli},
                               {"TEMPO", &TQueryBase::Tempo}},
                              {{{"ENVIADO", &TQueryBase::Enviado}, {"N_DOCUMENTO", &TQueryBase::NumeroDocumento}},
                               {{"TENTATIVA_DE_ENVIO", &TQueryBase::TentativaDeEnvio}},
                               {{"LOG_ERRO", &TQueryBase::LogDeFalha},
                                {"LOG_ERRO2", &TQueryBase::LogDeFalha2},
                                {"STATUS_TELCEL1", &TQueryBase::StatusTelcel1},
                                {"STATUS_TELCEL2", &TQueryBase::StatusTelcel2}},
                               CamposDasVersoes}};

const TCamposDaFila CamposEmail{
    {{"ID", &TQueryBase::Id}, {"CODCLI", &TQueryBase::Codcli}, {"NOMCLI", &TQueryBase::Nomcli}},
    {{{"ENVIADO", &TQueryBase::Enviado}, {"N_DOCUMENTO", &TQueryBase::NumeroDocumento}},
     {{"TENTATIVA_DE_ENVIO", &TQueryBase::TentativaDeEnvio}},
     CamposDasVersoes}};

// The positions of a batch's columns, found once per batch rather than once
// per field of every row.
class TMapaDaFila {
public:
    TMapaDaFila(const TResultado& AR, const TCamposDaFila& ACampos)
    {
        for (const TCampo& c : ACampos.obrigatorios)
            m_campos.append({AR.Coluna(QLatin1String(c.coluna)), c.campo});
        for (const auto& grupo : ACampos.grupos)
            for (const TCampo& c : grupo) {
                if (!AR.TemCampo(QLatin1String(c.coluna)))
                    break;
                m_campos.append({AR.Coluna(QLatin1String(c.coluna)), c.campo});
            }
    }

    TQueryBase Ler(const QStringList& ALinha) const
    {
        TQueryBase fila;
        for (const auto& [coluna, campo] : m_campos)
            fila.*campo = ALinha[coluna];
        return fila;
    }

private:
    QList<std::pair<int, QString TQueryBase::*>> m_campos;
};

// How a queue reader finds its recipients: the customer columns it reads
// (as a statement names them, in upper case), and the recipient they give.
struct TBuscaDeDestinatarios {
    QStringList Colunas;
    std::function<QString(const QStringList&)> Destinatario;
};

// The recipients of a batch's rows, in row order. The customers a read has
// not met before (AConhecidos, by code) are looked up a batch of customers
// per statement: a long queue repeats its customers, and a statement per
// customer would cost more than the read itself. A code that is no whole
// number, or that no customer has, gets none.
QStringList DestinatariosDoLote(const TResultado& ALote, const TBuscaDeDestinatarios& ABusca,
                                QHash<qlonglong, QString>& AConhecidos)
{
    const int coluna = ALote.Coluna(QStringLiteral("CODCLI"));
    QList<std::optional<qlonglong>> codigosDasLinhas;
    codigosDasLinhas.reserve(ALote.RecordCount());
    QSet<qlonglong> novos;
    for (const QStringList& linha : ALote.Linhas()) {
        codigosDasLinhas.append(InteiroSql(linha[coluna]));
        if (codigosDasLinhas.last() && !AConhecidos.contains(*codigosDasLinhas.last()))
            novos.insert(*codigosDasLinhas.last());
    }
    const auto buscar = [&](const QString& ACondicao) {
        const TResultado r = frmTelaConexao->QryResultAlt(QStringLiteral("select id, %1 from clientes where id %2")
                                                              .arg(ABusca.Colunas.join(QStringLiteral(", ")),
                                                                   ACondicao));
        for (const QStringList& linha : r.Linhas()) {
            const qlonglong codigo = linha[0].toLongLong();
            // A code the ERP repeats counts by its first row, as a single
            // look-up does; a code in the range that was not asked for, not at all.
            if (novos.remove(codigo))
                AConhecidos.insert(codigo, ABusca.Destinatario(linha.mid(1)));
        }
    };
    QList<qlonglong> codigos(novos.cbegin(), novos.cend());
    std::sort(codigos.begin(), codigos.end());
    // Customer codes are mostly given in sequence: a range costs the engine
    // far less than a list of the same codes.
    if (!codigos.isEmpty() && codigos.last() - codigos.first() < 4 * codigos.size()) {
        buscar(QStringLiteral("between %1 and %2").arg(codigos.first()).arg(codigos.last()));
    } else {
        for (qsizetype i = 0; i < codigos.size(); i += ClientesPorConsulta) {
            QStringList parte;
            for (qlonglong codigo : codigos.mid(i, ClientesPorConsulta))
                parte.append(QString::number(codigo));
            buscar(QStringLiteral("in (%1)").arg(parte.join(QLatin1Char(','))));
        }
    }
    // Codes no customer has are known too: they are not asked for again.
    for (qlonglong codigo : std::as_const(novos))
        AConhecidos.insert(codigo, QString());

    QStringList destinatarios;
    destinatarios.reserve(codigosDasLinhas.size());
    for (const std::optional<qlonglong>& codigo : std::as_const(codigosDasLinhas))
        destinatarios.append(codigo ? AConhecidos.value(*codigo) : QString());
    return destinatarios;
}

// The texts of the customer of the rows a statement joins its customer to,
// shared among the rows that show the same customer: a long queue repeats
// its customers, and a copy per row would cost the views that show them.
class TClientesDaLeitura {
public:
    TClientesDaLeitura(const TResultado& AR, const TBuscaDeDestinatarios& ABusca) : m_busca(ABusca)
    {
        for (const QString& coluna : ABusca.Colunas)
            m_colunas.append(AR.Coluna(coluna));
    }

    void Preencher(TQueryBase& AFila, const QStringList& ALinha)
    {
        TCliente& cliente = m_clientes[AFila.Codcli];
        if (cliente.Codcli.isNull() || cliente.Nomcli != AFila.Nomcli || !MesmaOrigem(cliente, ALinha)) {
            QStringList origem;
            for (int coluna : std::as_const(m_colunas))
                origem.append(ALinha[coluna]);
            cliente = {AFila.Codcli, AFila.Nomcli, origem, m_busca.Destinatario(origem)};
        }
        AFila.Codcli = cliente.Codcli;
        AFila.Nomcli = cliente.Nomcli;
        AFila.Destinatario = cliente.Destinatario;
    }

private:
    struct TCliente {
        QString Codcli;
        QString Nomcli;
        QStringList Origem;
        QString Destinatario;
    };
    bool MesmaOrigem(const TCliente& ACliente, const QStringList& ALinha) const
    {
        for (qsizetype i = 0; i < m_colunas.size(); ++i)
            if (ACliente.Origem.value(i) != ALinha[m_colunas[i]])
                return false;
        return true;
    }

    const TBuscaDeDestinatarios& m_busca;
    QList<int> m_colunas;
    QHash<QString, TCliente> m_clientes;
};

// Reads a queue statement a batch at a time. The customers of a batch are
// looked up, unless the statement brings their columns, and its rows made
// records with the statement still open, on the reading side: the calling
// thread only takes the records, and a long queue's caller has enough of
// its own to do with them.
void LerFila(const QString& AConsulta, const TCamposDaFila& ACampos, const TBuscaDeDestinatarios& ABusca,
             const TdtmUtils::TLoteDaFila& ALote, const TdtmUtils::TEtapasDaLeitura& AEtapas)
{
    QHash<qlonglong, QString> conhecidos;
    std::optional<TClientesDaLeitura> clientes;
    frmTelaConexao->Banco.LerEmLotes(
        AConsulta,
        [&](TResultado&& ALido) -> TBancoDeDados::TEntrega {
            const bool juntos = std::all_of(ABusca.Colunas.cbegin(), ABusca.Colunas.cend(),
                                            [&](const QString& AC) { return ALido.TemCampo(AC); });
            if (juntos && !clientes)
                clientes.emplace(ALido, ABusca);
            const QStringList destinatarios = juntos ? QStringList() : DestinatariosDoLote(ALido, ABusca, conhecidos);
            const TMapaDaFila mapa(ALido, ACampos);
            QList<TQueryBase> filas;
            filas.reserve(ALido.RecordCount());
            for (qsizetype i = 0; i < ALido.RecordCount(); ++i) {
                filas.append(mapa.Ler(ALido.Linhas()[i]));
                if (juntos)
                    clientes->Preencher(filas.last(), ALido.Linhas()[i]);
                else
                    filas.last().Destinatario = destinatarios[i];
            }
            return [&ALote, filas = std::move(filas)]() mutable { ALote(std::move(filas)); };
        },
        AEtapas.EnquantoEspera, AEtapas.AoLerTudo, AEtapas.AoEsperar);
}

bool TamanhoDeTelefone(const QString& ATelefone)
{
    return ATelefone.size() == 10 || ATelefone.size() == 11;
}

} // namespace

QList<TQueryBase> TdtmUtils::GetQueryResults(const QString& AConsultaSQL) const
{
    QList<TQueryBase> filas;
    LerQueryResults(AConsultaSQL, [&](QList<TQueryBase>&& ALote) { filas.append(std::move(ALote)); });
    return filas;
}

QList<TQueryBase> TdtmUtils::GetQueryResultEmail(const QString& AConsultaSql) const
{
    QList<TQueryBase> filas;
    LerQueryResultEmail(AConsultaSql, [&](QList<TQueryBase>&& ALote) { filas.append(std::move(ALote)); });
    return filas;
}

void TdtmUtils::LerQueryResults(const QString& AConsultaSQL, const TLoteDaFila& ALote,
                                const TEtapasDaLeitura& AEtapas) const
{
    LerFila(AConsultaSQL, CamposZap,
            {{QStringLiteral("TELCEL"), QStringLiteral("TELCEL2")},
             [](const QStringList& AC) { return TelefonesDeEnvio(AC[0], AC[1]); }},
            ALote, AEtapas);
}

void TdtmUtils::LerQueryResultEmail(const QString& AConsultaSql, const TLoteDaFila& ALote,
                                    const TEtapasDaLeitura& AEtapas) const
{
    LerFila(AConsultaSql, CamposEmail, {{QStringLiteral("EMAIL")}, [](const QStringList& AC) { return AC[0]; }}, ALote,
            AEtapas);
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
    const TResultado r = frmTelaConexao->QryResultAlt(
        QStringLiteral("select email from clientes where id = %1").arg(*id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("EMAIL"));
}

QString TdtmUtils::GetNumeroDaPromissoria(const QString& AId, const QString& ATabela) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select n_documento from %1 where id = %2").arg(NomeSql(ATabela), *id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("N_DOCUMENTO"));
}

std::optional<TTituloDaFila> TdtmUtils::TituloDaFila(const QString& AId, const QString& ATabela) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return std::nullopt;
    const TResultado fila = frmTelaConexao->QryResult(
        QStringLiteral("select codcli, n_documento, cobranca from %1 where id = %2").arg(NomeSql(ATabela), *id));
    if (fila.IsEmpty())
        return std::nullopt;
    return TTituloDaFila{fila.FieldByName(QStringLiteral("CODCLI")), fila.FieldByName(QStringLiteral("N_DOCUMENTO")),
                         fila.FieldByName(QStringLiteral("COBRANCA")).section(QLatin1Char('|'), 0, 0)};
}

std::optional<QString> TdtmUtils::LinhaDaFila(const QString& AId, const QString& ATabela) const
{
    const std::optional<TTituloDaFila> titulo = TituloDaFila(AId, ATabela);
    const std::optional<QString> condicao = titulo ? titulo->CondicaoSql() : std::nullopt;
    if (!condicao)
        return std::nullopt;
    TResultado titulos = frmTelaConexao->QryResult(
        QStringLiteral("select np.linhadigitavel, np.datvenc from np where %1 order by np.parcela").arg(*condicao));
    if (titulos.IsEmpty())
        return std::nullopt;
    titulo->EscolherParcela(titulos);
    return titulos.FieldByName(QStringLiteral("LINHADIGITAVEL"));
}

TQueryLinhaDigitavel TdtmUtils::GetLinhaDigitavel(const QString& ANumeroDaPromissoria, const QString& AId,
                                                  const QString& ATabela) const
{
    TQueryLinhaDigitavel linha;
    if (!AId.isEmpty()) {
        linha.LinhaDigitavel = LinhaDaFila(AId, ATabela).value_or(QString());
        return linha;
    }
    const TResultado titulos = frmTelaConexao->QryResult(
        QStringLiteral("select linhadigitavel from np where numero = %1").arg(QuotedStr(ANumeroDaPromissoria)));
    if (!titulos.IsEmpty())
        linha.LinhaDigitavel = titulos.FieldByName(QStringLiteral("LINHADIGITAVEL"));
    return linha;
}

QString TdtmUtils::GetNumeroDeTelefoneEnvio(const QString& AId) const
{
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r = frmTelaConexao->QryResultAlt(
        QStringLiteral("select telcel, telcel2 from clientes where id = %1").arg(*id));
    return TelefonesDeEnvio(r.FieldByName(QStringLiteral("TELCEL")), r.FieldByName(QStringLiteral("TELCEL2")));
}

QString TdtmUtils::TelefonesDeEnvio(QString ATelcel, QString ATelcel2)
{
    const QString t1 = ATelcel.remove(QLatin1Char(' '));
    const QString t2 = ATelcel2.remove(QLatin1Char(' '));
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
