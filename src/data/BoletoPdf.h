#pragma once
#include "data/boleto/BoletoImpresso.h"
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

// What the PDF of the title shows, its bar code and typeable line computed
// from the title's data; raises TErro when they do not make a Sicoob boleto.
// Empty fine and daily interest print as "0,00".
TBoletoImpresso MontarBoletoImpresso(const TCamposPdf& AD);

// The boleto PDF of one title (bank 756, Sicoob). Runs on the main thread;
// each call stands alone, so a failed call leaves nothing for the next.
class TBoletoPdf {
public:
    // Reads the title, its customer, its boleto operation and its bank
    // account. Installments share a document number: AVencimento (the due
    // date as the database gives it) picks the installment; without it, or
    // when none has that date, the first one is taken. With no row every field
    // is empty or zero. A conversion that fails raises TErroConversao; an empty
    // discount is zero.
    TCamposPdf GetDadosPdf(const QString& ANumeroPromissoria, const QString& AVencimento = QString()) const;

    // Writes the title's boleto to ANomeArquivo in the executable's folder and
    // returns the payer's name followed by ".pdf". Raises TErro when the title
    // is missing or its data do not make a boleto; the file then does not
    // exist, not even one of an earlier title.
    QString GerarPdf(const QString& ANumeroPromissoria, const QString& ANomeArquivo,
                     const QString& AVencimento = QString()) const;
};
