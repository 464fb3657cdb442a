#pragma once
#include <QDate>
#include <QString>

// The data of one Sicoob (bank 756) title that its bar code is made of, as
// the ERP keeps them (texts of digits, padded here to the bank's widths).
struct TDadosBoletoSicoob {
    QString Carteira;           // 1 digit
    QString Cooperativa;        // the agency: 4 digits
    QString Modalidade;         // 2 digits
    QString CodigoBeneficiario; // the beneficiary code with its digit: 7 digits
    QString NossoNumero;        // up to 8 characters; its value must fit 7 digits
    int Parcela = 0;            // 3 digits
    QDate Vencimento;
    double Valor = 0;
};

struct TBoletoSicoob {
    QString NossoNumero;    // 7 digits, "-" and its check digit
    QString CampoLivre;     // 25 digits
    QString CodigoDeBarras; // 44 digits
    QString LinhaDigitavel; // 47 digits, unformatted
};

inline const QString kBancoSicoob = QStringLiteral("756");

// Bar code and typeable line of the title. A field that is not made of
// digits or is longer than the bank allows raises TErro naming it.
TBoletoSicoob CalcularBoletoSicoob(const TDadosBoletoSicoob& ADados);
