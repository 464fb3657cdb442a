#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Everything printed on the PDF of one Sicoob title, already worked out.
struct TBoletoImpresso {
    QString Beneficiario;
    QString BeneficiarioCpfCnpj;
    QString BeneficiarioEndereco;
    QString AgenciaCodigoBeneficiario;
    QString Pagador; // name followed by " (" + customer code + ")"
    QString PagadorCpfCnpj;
    QString PagadorEndereco;
    QString LocalPagamento;
    QDate Vencimento;
    QDate DataDocumento;
    QDate DataProcessamento;
    QString NumeroDocumento;
    QString EspecieDoc;
    bool Aceite = true;
    QString Carteira;
    QString NossoNumero;
    int Parcela = 0;
    int TotalParcelas = 0;
    double Valor = 0;
    double Desconto = 0; // above zero: a discount valid until the due date
    QStringList Mensagem;
    QString CodigoDeBarras; // 44 digits
    QString LinhaDigitavel; // 47 digits
};

// The carnê-style PDF (receipt stub and payment slip with its Interleaved 2
// of 5 bar code), made in memory. Raises TErro when it cannot be drawn. The
// bank logo is "img/756.png", else "img/756.bmp", beside the executable;
// without one the bank's name is printed in its place.
QByteArray DesenharBoletoPdf(const TBoletoImpresso& ABoleto);
