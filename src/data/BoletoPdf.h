#pragma once
#include "data/TituloDaFila.h"
#include "data/boleto/BoletoImpresso.h"
#include "platform/Erros.h"
#include <QByteArray>
#include <QDate>
#include <QString>

// The beneficiary of a title's boleto (its bank account's holder).
struct TCedente {
    QString Codigo;
    QString Nome;
    QString CodigoDig;
    QString CpfCnpj;
    QString Logradouro;
    QString NumeroRes;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Cep;
    QString Estado;
    QString Modalidade;
};

// The payer's address and document.
struct TSacado {
    QString Logradouro;
    QString NumeroRes;
    QString Uf;
    QString Cidade;
    QString CpfCnpj;
};

// The boleto data of one title as the ERP tables hold it.
struct TCamposPdf {
    QString Aceite;
    QString EspecieDoc;
    QString Carteira;
    QString Agencia;
    QString AgenciaDig;
    TCedente Cedente;
    TSacado Sacado;
    int Parcela = 0;
    int Parcelat = 0;
    QDate Vencimento;
    double Valor = 0;
    QString Pagador;
    QDate DatadeEmissao;
    QString Multa;
    QString JurosDiario;
    double Desconto = 0;
    QString Estado;
    QString NossoNumero;
    QString NumeroPromissoria;
    QString CodCli;
    QString LinhaDigitavel;
    QString MsgProtesto;
    QString LocalPagamento;
};

// The title's data do not make a boleto, or the title is not there: a fault
// of that title alone, which the next title does not share.
class TErroBoleto : public TErro {
public:
    using TErro::TErro;
};

// What the PDF of the title shows, its bar code and typeable line computed
// from the title's data; raises TErro when they do not make a Sicoob boleto.
// Empty fine and daily interest print as "0,00".
TBoletoImpresso MontarBoletoImpresso(const TCamposPdf& AD);

// A boleto ready to go: the PDF, and the name of the file the customer
// receives it as.
struct TBoletoEmPdf {
    QString NomeDoArquivo;
    QByteArray Conteudo;
};

// The boleto PDF of one title (bank 756, Sicoob), made in memory: nothing of
// a customer's boleto is ever left on disk. Runs on the main thread; each
// call stands alone, so a failed call leaves nothing for the next.
class TBoletoPdf {
public:
    // Reads the title, its customer, its boleto operation and its bank
    // account. With no row every field is empty or zero. A conversion that
    // fails raises TErroConversao; an empty discount is zero.
    TCamposPdf GetDadosPdf(const TTituloDaFila& ATitulo) const;

    // The title's boleto, sent as the payer's name followed by ".pdf", that
    // name made safe for a file. Raises TErroBoleto when the title is
    // missing or its data do not make a boleto; a database failure raises as
    // it came.
    TBoletoEmPdf GerarPdf(const TTituloDaFila& ATitulo) const;
};
