#include "data/BoletoPdf.h"
#include "data/TelaConexao.h"
#include "data/boleto/BoletoImpresso.h"
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/TextoSql.h"

#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

namespace {

// An amount the title may leave empty (fine, daily interest, discount): zero then.
double ValorOuZero(const QString& texto)
{
    return texto.trimmed().isEmpty() ? 0.0 : StrToFloat(texto);
}

// An ERP title may lack its issue date: the boleto then leaves it blank
// rather than holding up every notice queued after it.
QDate DataOuNenhuma(const QString& texto)
{
    return texto.trimmed().isEmpty() ? QDate() : StrToDate(texto);
}

QString SoDigitos(QString texto)
{
    return texto.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

QString Endereco(const TSacado& s)
{
    QString endereco = s.Logradouro + QLatin1Char(' ') + s.NumeroRes;
    if (!s.Cidade.isEmpty() || !s.Uf.isEmpty())
        endereco += QStringLiteral(" - ") + s.Cidade + QLatin1Char('/') + s.Uf;
    return endereco.trimmed();
}

QString Endereco(const TCedente& c)
{
    QStringList partes{c.Logradouro, c.NumeroRes, c.Complemento, c.Bairro, c.Cidade + QLatin1Char('/') + c.Estado, c.Cep};
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

QStringList Mensagem(const TCamposPdf& d)
{
    QString texto = d.MsgProtesto;
    texto.replace(QStringLiteral("[Multa]"), FormatarDuasCasas(ValorOuZero(d.Multa)));
    texto.replace(QStringLiteral("[JurosDia]"), FormatarDuasCasas(ValorOuZero(d.JurosDiario)));
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto.split(QLatin1Char('\n'));
}

// The customer also gets the stored line as text: a line that differs from
// the one printed must not go unnoticed.
void AvisarSeLinhaDiferente(const TCamposPdf& d, const QString& calculada)
{
    if (SoDigitos(d.LinhaDigitavel) == calculada)
        return;
    qWarning().noquote() << QStringLiteral(
        "Linha digitável do título %1 gravada no banco (%2) difere da calculada para o boleto (%3); o PDF leva a calculada.")
        .arg(d.NumeroPromissoria, d.LinhaDigitavel.isEmpty() ? QStringLiteral("vazia") : d.LinhaDigitavel,
             FormatarLinhaDigitavel(calculada));
}

}  // namespace

TCamposPdf TBoletoPdf::GetDadosPdf(const QString& ANumeroPromissoria, const QString& AVencimento) const
{
    const QString sql = QStringLiteral(
        "select np.linhadigitavel, np.codcli, np.datemi, np.parcela, np.parcelat, np.vr_desc_venc as desconto, "
        "np.datvenc, np.valor, np.numero as numero_da_promissoria, np.nomcli, np.nossonumero,  np.nossonumero_dig, "
        "np.vr_multa as multa, np.vrjurosdia as juros_diario, c.logradouro, c.numero, c.cpf_cnpj, c.cidade, c.estado, "
        "ob.msgprotesto as msg_protesto, ob.codcedente, ob.codcedente_dig, ob.numcarteira, ob.aceite, ob.especie, "
        "ob.locpagto, ob.variacao, cb.agencia, cb.agencia_dig, cb.titular, cb.cpfcnpj, cb.tit_logradouro, "
        "cb.tit_numero, cb.tit_complemento, cb.tit_setor, cb.tit_cidade, cb.tit_cep, cb.tit_estado from np "
        "join clientes as c on np.codcli = c.id join operacaobol as ob on np.id_operacao = ob.id "
        "join contasbanco as cb on np.id_contasbanco = cb.id where np.numero = %1 "
        "order by np.nomcli, np.numero, np.parcela;").arg(QuotedStr(ANumeroPromissoria));
    TResultado r = frmTelaConexao->QryResult(sql);
    TCamposPdf d;
    if (r.IsEmpty())
        return d;
    if (!AVencimento.isEmpty()) {
        while (!r.Eof() && r.FieldByName(QStringLiteral("DATVENC")) != AVencimento)
            r.Next();
        if (r.Eof())
            r.First();
    }
    auto campo = [&r](const char* nome) { return r.FieldByName(QLatin1String(nome)); };
    d.Aceite = campo("ACEITE");
    d.LocalPagamento = campo("LOCPAGTO");
    d.EspecieDoc = campo("ESPECIE");
    d.Carteira = campo("NUMCARTEIRA");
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
    d.Pagador = campo("NOMCLI");
    d.DatadeEmissao = DataOuNenhuma(campo("DATEMI"));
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

TBoletoImpresso MontarBoletoImpresso(const TCamposPdf& d)
{
    TDadosBoletoSicoob dados;
    dados.Carteira = d.Carteira;
    dados.Cooperativa = d.Agencia;
    dados.Modalidade = d.Cedente.Modalidade;
    dados.CodigoBeneficiario = d.Cedente.Codigo + d.Cedente.CodigoDig;
    dados.NossoNumero = d.NossoNumero;
    dados.Parcela = d.Parcela;
    dados.Vencimento = d.Vencimento;
    dados.Valor = d.Valor;
    const TBoletoSicoob calculado = CalcularBoletoSicoob(dados);

    TBoletoImpresso b;
    b.Beneficiario = d.Cedente.Nome;
    b.BeneficiarioCpfCnpj = d.Cedente.CpfCnpj;
    b.BeneficiarioEndereco = Endereco(d.Cedente);
    b.AgenciaCodigoBeneficiario = d.Agencia + QStringLiteral(" / ") + dados.CodigoBeneficiario;
    b.Pagador = d.Pagador + QStringLiteral(" (") + d.CodCli + QLatin1Char(')');
    b.PagadorCpfCnpj = d.Sacado.CpfCnpj;
    b.PagadorEndereco = Endereco(d.Sacado);
    b.LocalPagamento = d.LocalPagamento;
    b.Vencimento = d.Vencimento;
    b.DataDocumento = d.DatadeEmissao;
    b.DataProcessamento = d.DatadeEmissao;
    b.NumeroDocumento = d.NumeroPromissoria;
    b.EspecieDoc = d.EspecieDoc;
    b.Aceite = d.Aceite != QLatin1String("N");
    b.Carteira = d.Carteira;
    b.NossoNumero = calculado.NossoNumero;
    b.Parcela = d.Parcela;
    b.TotalParcelas = d.Parcelat;
    b.Valor = d.Valor;
    b.Desconto = d.Desconto;
    b.Mensagem = Mensagem(d);
    b.CodigoDeBarras = calculado.CodigoDeBarras;
    b.LinhaDigitavel = calculado.LinhaDigitavel;
    return b;
}

QString TBoletoPdf::GerarPdf(const QString& ANumeroPromissoria, const QString& ANomeArquivo,
                            const QString& AVencimento) const
{
    const QString caminho = CaminhoNaPastaDoExecutavel(ANomeArquivo);
    // A file left by an earlier call must never pass for this title's boleto.
    if (QFile::exists(caminho) && !QFile::remove(caminho))
        throw TErro(QStringLiteral("Não foi possível substituir o arquivo %1.").arg(caminho));

    const TCamposPdf d = GetDadosPdf(ANumeroPromissoria, AVencimento);
    if (d.NumeroPromissoria.isEmpty())
        throw TErro(QStringLiteral("Boleto do título %1 não encontrado: verifique o título, sua operação de "
                                  "boleto e sua conta bancária.").arg(ANumeroPromissoria));
    const TBoletoImpresso b = MontarBoletoImpresso(d);
    AvisarSeLinhaDiferente(d, b.LinhaDigitavel);
    GravarBoletoPdf(b, caminho);
    return d.Pagador + QStringLiteral(".pdf");
}
