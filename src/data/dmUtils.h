#pragma once
#include "data/BoletoPdf.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTreeWidget;

// One queued message as the panels and send loops read it; every field is text.
struct TQueryBase {
    QString Id;
    QString Codcli;
    QString Nomcli;
    // WhatsApp: the converted phones joined by ";"; e-mail: the address.
    QString Destinatario;
    QString Tempo;
    QString Enviado;
    QString NumeroDocumento;
    QString TentativaDeEnvio;
    QString LogDeFalha;
    QString LogDeFalha2;
    QString StatusTelcel1;
    QString StatusTelcel2;
    // What a panel's statement adds to find what changed: the versions the
    // engine gives the row and its customer's row (RDB$RECORD_VERSION; none
    // where no customer has the row's code).
    QString Versao;
    QString VersaoDoCliente;
};

struct TQueryCheckagem {
    QString Enviado;
    QString Destinatario;
};

struct TQueryLinhaDigitavel {
    QString LinhaDigitavel;
};

struct TQueryCobranca {
    QString Cobranca;
    QString TipoDaCobranca;
    QString NomCli;
};

struct TQueryMensagemBase {
    QString MensagemBase;
};

struct TQueryTempoMensagemBase {
    QString TempoMensagemBase;
};

// Readers of the queue, customer and base-message tables, the small
// conversions the screens share, the filling of collection messages and the
// boleto PDF. Apart from the boleto it keeps no state: the readers are called
// from the main thread and from the send and reply-check tasks at once, and
// the connection runs their statements one at a time.
class TdtmUtils {
public:
    // Queue readers. The statement comes from the caller; ID, CODCLI, NOMCLI
    // (and TEMPO for WhatsApp) must be in it, the other columns are optional.
    // A statement that joins the customer's own columns (TELCEL and TELCEL2,
    // or EMAIL) takes the recipient from them rather than looking it up.
    QList<TQueryBase> GetQueryResults(const QString& AConsultaSQL) const;
    QList<TQueryBase> GetQueryResultEmail(const QString& AConsultaSql) const;
    // The same rows handed to ALote a batch at a time, in the statement's
    // order, on the calling thread while the rest are still being read.
    using TLoteDaFila = std::function<void(QList<TQueryBase>&&)>;
    // What else the calling thread does while the statement is open.
    struct TEtapasDaLeitura {
        // Before the first batch, while the engine prepares it.
        std::function<void()> EnquantoEspera;
        // After the last batch, while the statement is being closed.
        std::function<void()> AoLerTudo;
        // A short step of work while the next batch is awaited; false when
        // there was none (TBancoDeDados::LerEmLotes).
        std::function<bool()> AoEsperar;
    };
    void LerQueryResults(const QString& AConsultaSQL, const TLoteDaFila& ALote,
                         const TEtapasDaLeitura& AEtapas = {}) const;
    void LerQueryResultEmail(const QString& AConsultaSql, const TLoteDaFila& ALote,
                             const TEtapasDaLeitura& AEtapas = {}) const;

    // First-row readers; with no row every field is empty.
    TQueryCheckagem GetCheckagem(const QString& AConsultaSQL) const;
    TQueryCobranca GetCobranca(const QString& AConsultaSQL) const;
    QString GetEmailEnvio(const QString& AId) const;
    // With a queue row id, the line of the title that row was queued for
    // (empty when it is no longer there); without one, that of the first
    // title with the document number.
    TQueryLinhaDigitavel GetLinhaDigitavel(const QString& ANumeroDaPromissoria, const QString& AId,
                                           const QString& ATabela) const;
    // The line of the title queue row AId of ATabela was queued for, empty
    // for a promissory note; none when the row or its title is not there.
    std::optional<QString> LinhaDaFila(const QString& AId, const QString& ATabela) const;
    QString GetNumeroDaPromissoria(const QString& AId, const QString& ATabela) const;
    // The customer's usable phones in gateway form: empty, one, or two joined by ";".
    QString GetNumeroDeTelefoneEnvio(const QString& AId) const;
    // The same from the customer's two phone columns.
    static QString TelefonesDeEnvio(QString ATelcel, QString ATelcel2);

    static QString ConvertNumber(const QString& ANumber);
    static QString ConvertSegundosToMinutos(int ASegundos);
    static bool IsNumber(const QString& ANumber);
    static bool MyContains(const QString& AContain, const QStringList& ALista);
    static bool TemCheckBoxMarcado(const QTreeWidget* ALista);

    // Collection message templates.
    TQueryMensagemBase GetMensagemBase(const QString& AConsultaSQL) const;
    QString PegarMensagemDeCobranca(const QString& AId, const QString& ALinhaDigitavel, const QString& ATabelaCobranca,
                                    const QString& ATabelaMensagemBase, const QString& ATabelaMensagemBasePromissoria,
                                    const QString& ANomCli) const;
    // The greeting: first name and the next word, one more when that word is
    // a preposition, after dropping a leading customer code.
    static QString GetNameFormated(const QStringList& AName);

    // The boleto of the title queue row AId of ATabela was queued for, made
    // in memory. Raises TErroBoleto when the row or its title is not there or
    // the title's data do not make a boleto.
    TBoletoEmPdf GerarPdf(const QString& AId, const QString& ATabela) const;

    // The title queue row AId of ATabela was queued for; none when the row
    // is not there.
    std::optional<TTituloDaFila> TituloDaFila(const QString& AId, const QString& ATabela) const;

private:
    TBoletoPdf FBoletoPdf;
};

// The data module created at start-up.
extern TdtmUtils* dtmUtils;
