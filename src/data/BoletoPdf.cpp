/*
 * Turns one queued title into a boleto PDF held in memory. GetDadosPdf reads the title, joined
 * with its customer, its boleto operation and its bank account, into a TCamposPdf.
 * MontarBoletoImpresso computes the Sicoob nosso número, bar code and typeable line from those
 * fields and lays out what the page shows. GerarPdf chains the two and turns their conversion and
 * boleto errors into TErroBoleto. It then logs when the stored typeable line differs from the
 * computed one, and draws the PDF under a file name made from the payer's name.
 */
#include "data/BoletoPdf.h"
#include "data/NomeParaEnvio.h"
#include "data/TelaConexao.h"
#include "data/boleto/BoletoImpresso.h"
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "platform/FormatoBrasileiro.h"

#include <QRegularExpression>
#include <QtDebug>

namespace {

// An amount the title may leave empty (fine, daily interest, discount): zero then.
double ValorOuZero(const QString& ATexto)
{
    // Text of only blanks counts as empty too. Any other text goes through StrToFloat, so a
    // non-numeric amount is still a conversion failure.
    return ATexto.trimmed().isEmpty() ? 0.0 : StrToFloat(ATexto);
}

// An ERP title may lack its issue date: the boleto then leaves it blank
// rather than holding up every notice queued after it.
QDate DataOuNenhuma(const QString& ATexto)
{
    // The null QDate stands for the missing date. Text of only blanks counts as missing.
    return ATexto.trimmed().isEmpty() ? QDate() : StrToDate(ATexto);
}

QString SoDigitos(QString ATexto)
{
    // Keeps the ASCII digits only, e.g. "75691.23 4" gives "75691234", so a stored line's dots and
    // blanks don't count as a difference.
    return ATexto.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

QString Endereco(const TSacado& AS)
{
    // The payer's street arrives from GetDadosPdf already ending in ",", so "Rua A," and "12" give
    // "Rua A, 12".
    QString endereco = AS.Logradouro + QLatin1Char(' ') + AS.NumeroRes;
    // With city "Goiânia" and UF "GO" this appends " - Goiânia/GO". With only one of them the
    // slash still shows; with neither the suffix is dropped, and trimmed removes the blank left by
    // an empty number.
    if (!AS.Cidade.isEmpty() || !AS.Uf.isEmpty())
        endereco += QStringLiteral(" - ") + AS.Cidade + QLatin1Char('/') + AS.Uf;
    return endereco.trimmed();
}

QString Endereco(const TCedente& AC)
{
    // The city/state part is never empty, being at least "/". With an empty number and complement,
    // "Rua B", "Centro", "X/GO" and "74000-000" join as "Rua B, Centro, X/GO, 74000-000".
    QStringList partes{AC.Logradouro, AC.NumeroRes, AC.Complemento, AC.Bairro, AC.Cidade + QLatin1Char('/') + AC.Estado,
                       AC.Cep};
    // Drops the empty parts, so no ", ," appears.
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

QStringList Mensagem(const TCamposPdf& AD)
{
    QString texto = AD.MsgProtesto;
    texto.replace(QStringLiteral("[Multa]"), FormatarDuasCasas(ValorOuZero(AD.Multa)));
    texto.replace(QStringLiteral("[JurosDia]"), FormatarDuasCasas(ValorOuZero(AD.JurosDiario)));
    // CRLF is turned into LF before lone CRs are, so one Windows line break yields one line and
    // not an empty extra one.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One printed line per text line, empty lines included.
    return texto.split(QLatin1Char('\n'));
}

// The customer also gets the stored line as text: a line that differs from
// the one printed must not go unnoticed.
void AvisarSeLinhaDiferente(const TCamposPdf& AD, const QString& ACalculada)
{
    // Only the stored line is stripped to digits; the computed one is compared as given. The
    // warning is only logged: the PDF carries the computed line either way.
    if (SoDigitos(AD.LinhaDigitavel) == ACalculada)
        return;
    qWarning().noquote() << QStringLiteral("Linha digitável do título %1 gravada no banco (%2) difere da calculada "
                                           "para o boleto (%3); o PDF leva a calculada.")
                                .arg(AD.NumeroPromissoria,
                                     AD.LinhaDigitavel.isEmpty() ? QStringLiteral("vazia") : AD.LinhaDigitavel,
                                     FormatarLinhaDigitavel(ACalculada));
}

} // namespace

TCamposPdf TBoletoPdf::GetDadosPdf(const TTituloDaFila& ATitulo) const
{
    TCamposPdf d;
    // Without a condition the empty record goes back, which GerarPdf reports as a title not found.
    const std::optional<QString> condicao = ATitulo.CondicaoSql();
    if (!condicao)
        return d;
    // The inner joins mean a title lacking its customer, boleto operation or bank account yields
    // no row, the same as a missing title.
    const QString sql =
        QStringLiteral(
            "select np.linhadigitavel, np.codcli, np.datemi, np.parcela, np.parcelat, np.vr_desc_venc as desconto, "
            "np.datvenc, np.valor, np.numero as numero_da_promissoria, np.nomcli, np.nossonumero,  np.nossonumero_dig, "
            "np.vr_multa as multa, np.vrjurosdia as juros_diario, c.logradouro, c.numero, c.cpf_cnpj, c.cidade, "
            "c.estado, "
            "ob.msgprotesto as msg_protesto, ob.codcedente, ob.codcedente_dig, ob.numcarteira, ob.aceite, ob.especie, "
            "ob.locpagto, ob.variacao, cb.agencia, cb.agencia_dig, cb.titular, cb.cpfcnpj, cb.tit_logradouro, "
            "cb.tit_numero, cb.tit_complemento, cb.tit_setor, cb.tit_cidade, cb.tit_cep, cb.tit_estado from np "
            "join clientes as c on np.codcli = c.id join operacaobol as ob on np.id_operacao = ob.id "
            "join contasbanco as cb on np.id_contasbanco = cb.id where %1 order by np.parcela;")
            .arg(*condicao);
    TResultado r = frmTelaConexao->QryResult(sql);
    if (r.IsEmpty())
        return d;
    // Every field below is read from the row r stands on once EscolherParcela has run, so it must
    // come before the first campo call.
    ATitulo.EscolherParcela(r);
    auto campo = [&r](const char* ANome) { return r.FieldByName(QLatin1String(ANome)); };
    d.Aceite = campo("ACEITE");
    d.LocalPagamento = campo("LOCPAGTO");
    d.EspecieDoc = campo("ESPECIE");
    d.Carteira = campo("NUMCARTEIRA");
    // StrToInt, StrToDate and StrToFloat raise TErroConversao on text they cannot convert;
    // GerarPdf turns that into TErroBoleto.
    d.Parcela = StrToInt(campo("PARCELA"));
    d.Agencia = campo("AGENCIA");
    d.AgenciaDig = campo("AGENCIA_DIG");
    d.Cedente.Codigo = campo("CODCEDENTE");
    d.Cedente.CodigoDig = campo("CODCEDENTE_DIG");
    d.Parcelat = StrToInt(campo("PARCELAT"));
    d.Cedente.Nome = campo("TITULAR");
    d.Cedente.CpfCnpj = campo("CPFCNPJ");
    d.Cedente.Logradouro = campo("TIT_LOGRADOURO");
    d.Cedente.NumeroRes = campo("TIT_NUMERO");
    d.Cedente.Complemento = campo("TIT_COMPLEMENTO");
    d.Cedente.Bairro = campo("TIT_SETOR");
    d.Cedente.Cidade = campo("TIT_CIDADE");
    d.Cedente.Cep = campo("TIT_CEP");
    d.Cedente.Estado = campo("TIT_ESTADO");
    d.Cedente.Modalidade = campo("VARIACAO");
    d.Vencimento = StrToDate(campo("DATVENC"));
    d.Valor = StrToFloat(campo("VALOR"));
    // NomeParaEnvio turns each run of control or line-separator characters into one blank and
    // drops format characters, so the name stays on one line.
    d.Pagador = NomeParaEnvio(campo("NOMCLI"));
    d.DatadeEmissao = DataOuNenhuma(campo("DATEMI"));
    // Fine and daily interest stay as text; they become numbers only in Mensagem, where empty
    // means zero.
    d.Multa = campo("MULTA");
    d.JurosDiario = campo("JUROS_DIARIO");
    d.Desconto = ValorOuZero(campo("DESCONTO"));
    d.Sacado.Logradouro = campo("LOGRADOURO") + QLatin1Char(',');
    d.Sacado.NumeroRes = campo("NUMERO");
    d.Sacado.Uf = campo("ESTADO");
    d.Sacado.Cidade = campo("CIDADE");
    d.NossoNumero = campo("NOSSONUMERO");
    d.NumeroPromissoria = campo("NUMERO_DA_PROMISSORIA");
    d.Sacado.CpfCnpj = campo("CPF_CNPJ");
    d.CodCli = campo("CODCLI");
    d.LinhaDigitavel = campo("LINHADIGITAVEL");
    d.MsgProtesto = campo("MSG_PROTESTO");
    return d;
}

TBoletoImpresso MontarBoletoImpresso(const TCamposPdf& AD)
{
    TDadosBoletoSicoob dados;
    dados.Carteira = AD.Carteira;
    dados.Cooperativa = AD.Agencia;
    dados.Modalidade = AD.Cedente.Modalidade;
    // Code and check digit are joined, and that joined value also prints beside the agency.
    dados.CodigoBeneficiario = AD.Cedente.Codigo + AD.Cedente.CodigoDig;
    dados.NossoNumero = AD.NossoNumero;
    dados.Parcela = AD.Parcela;
    dados.Vencimento = AD.Vencimento;
    dados.Valor = AD.Valor;
    // Raises TErro when the fields do not make a Sicoob boleto; GerarPdf rewraps it as
    // TErroBoleto.
    const TBoletoSicoob calculado = CalcularBoletoSicoob(dados);

    TBoletoImpresso b;
    b.Beneficiario = AD.Cedente.Nome;
    b.BeneficiarioCpfCnpj = AD.Cedente.CpfCnpj;
    b.BeneficiarioEndereco = Endereco(AD.Cedente);
    b.AgenciaCodigoBeneficiario = AD.Agencia + QStringLiteral(" / ") + dados.CodigoBeneficiario;
    b.Pagador = AD.Pagador + QStringLiteral(" (") + AD.CodCli + QLatin1Char(')');
    b.PagadorCpfCnpj = AD.Sacado.CpfCnpj;
    b.PagadorEndereco = Endereco(AD.Sacado);
    b.LocalPagamento = AD.LocalPagamento;
    b.Vencimento = AD.Vencimento;
    b.DataDocumento = AD.DatadeEmissao;
    // Both dates are the issue date, so both print blank when DATEMI is empty.
    b.DataProcessamento = AD.DatadeEmissao;
    b.NumeroDocumento = AD.NumeroPromissoria;
    b.EspecieDoc = AD.EspecieDoc;
    // Only exactly "N" means not accepted; "n", an empty value or anything else prints as
    // accepted.
    b.Aceite = AD.Aceite != QLatin1String("N");
    b.Carteira = AD.Carteira;
    // The computed nosso número is printed, not the stored NOSSONUMERO.
    b.NossoNumero = calculado.NossoNumero;
    b.Parcela = AD.Parcela;
    b.TotalParcelas = AD.Parcelat;
    b.Valor = AD.Valor;
    b.Desconto = AD.Desconto;
    b.Mensagem = Mensagem(AD);
    b.CodigoDeBarras = calculado.CodigoDeBarras;
    b.LinhaDigitavel = calculado.LinhaDigitavel;
    return b;
}

TBoletoEmPdf TBoletoPdf::GerarPdf(const TTituloDaFila& ATitulo) const
{
    TCamposPdf d;
    try {
        d = GetDadosPdf(ATitulo);
    } catch (const TErroConversao& e) {
        throw TErroBoleto(e.Texto());
    }
    // The document number is empty only in the record GetDadosPdf returns for no condition or no
    // row.
    if (d.NumeroPromissoria.isEmpty())
        throw TErroBoleto(QStringLiteral("Boleto do título %1 do cliente %2 não encontrado: verifique o título, sua "
                                         "operação de boleto e sua conta bancária.")
                              .arg(ATitulo.Numero, ATitulo.CodCli));
    TBoletoImpresso b;
    try {
        b = MontarBoletoImpresso(d);
    } catch (const TErro& e) {
        throw TErroBoleto(e.Texto());
    }
    // Runs only once the boleto was built, comparing the stored line with the one the PDF carries.
    AvisarSeLinhaDiferente(d, b.LinhaDigitavel);
    // NomeDeArquivoParaEnvio falls back to "boleto" when nothing of the name survives, giving
    // "boleto.pdf".
    return {NomeDeArquivoParaEnvio(d.Pagador) + QStringLiteral(".pdf"), DesenharBoletoPdf(b)};
}
