#pragma once
#include "data/dmUtils.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>

// The statement a message panel reads its queue with, in parts: a reload
// reads it whole, or only the rows of some messages or customers. The
// customer is joined as an outer join, so a message whose customer is
// missing is read too (and shown nowhere); the statement adds the versions
// of the row and of its customer.
struct TConsultaDaFila {
    QString Tabela;
    QString Apelido;
    // The panel's columns, the customer's (alias c) among them; CODCLI is
    // the queue row's own, which stands for the customer's where it exists.
    QString Colunas;
    // The messages the panel shows, on the queue's own columns.
    QString Filtro;

    // The whole queue, highest id first.
    QString Inteira() const;
    // The rows of the messages ACondicao (on the queue's columns) picks.
    QString Das(const QString& ACondicao) const;
};

// A version's share of the checksum of a set of rows, the same the engine
// computes (TLeituraDaFila): with every row's share summed, a row gone, or
// one changed unseen, changes the sum.
qint64 ParteDaSoma(qint64 AChave, qint64 AVersao);

// What the panel knows of the queue it shows, by message: the version of
// the queue row and of the customer rows its rows were made with, and how
// it shows them. Kept by the views' side on the main thread; the reading
// side reads it, while no change is being applied.
class TFilaConhecida {
public:
    struct TMensagem {
        qint64 Versao = 0;
        qint64 Codcli = 0;
        // The sum of the shares of the customer rows the message was read with.
        qint64 Cliente = 0;
        // How many times each colour list holds it, by image index.
        std::array<quint8, 5> Cores{};
        // The views that show it, a bit each.
        quint8 Vistas = 0;
    };

    const QHash<qint64, TMensagem>& Mensagens() const { return m_mensagens; }
    const TMensagem* Mensagem(qint64 AId) const;
    // The messages of the panel's statement and the sum of their shares.
    qint64 Quantas() const { return m_mensagens.size(); }
    qint64 Soma() const { return m_soma; }
    // Whether the messages of customer code ACodcli were read with the
    // customer rows whose shares sum to ASomaDoCliente.
    bool ClienteEm(qint64 ACodcli, qint64 ASomaDoCliente) const;
    bool TemCodigo(qint64 ACodcli) const { return m_codigos.contains(ACodcli); }
    QList<qint64> Codigos() const { return m_codigos.keys(); }

    // For the views' side.
    TMensagem& Guardar(qint64 AId, qint64 AVersao, qint64 ACodcli, qint64 ACliente);
    TMensagem* Achar(qint64 AId);
    void Esquecer(qint64 AId);
    void Limpar();

private:
    struct TCodigo {
        qint64 Mensagens = 0;
        qint64 Clientes = 0;
    };
    QHash<qint64, TMensagem> m_mensagens;
    QHash<qint64, TCodigo> m_codigos;
    qint64 m_soma = 0;
};

// What changed in the queue since the last read: the rows of each message
// read anew, in the statement's order; none for a message that left it.
using TMudancasDaFila = QHash<qint64, QList<TQueryBase>>;

// The reads of one panel's queue. A whole read reads the statement; a read
// of the changes asks the engine which rows were written since the last read
// (RDB$RECORD_VERSION, the transaction that wrote a row's version) and reads
// only those, so its cost on the reading side is that of the rows changed,
// besides the engine's passes over the two tables.
//
// The rows to look at are those written by a transaction that could still
// commit after the last read looked: from the oldest transaction active
// when it began (MON$DATABASE), not the newest version it saw. A row or a
// customer gone leaves no version behind: each read compares the count and
// a checksum of (id, version) that the engine sums over the panel's messages
// and over the customers with what the panel knows; where they differ it
// reads every id and version again and finds out which. The customers' side
// knows every customer row's version, read once after a whole read.
//
// Not thread-safe: one read at a time, on any thread, with the panel's
// TFilaConhecida left alone meanwhile.
class TLeituraDaFila {
public:
    using TLeitor = std::function<void(const QString& AConsulta, const TdtmUtils::TLoteDaFila& ALote,
                                       const TdtmUtils::TEtapasDaLeitura& AEtapas)>;
    TLeituraDaFila(TConsultaDaFila AConsulta, TLeitor ALer);

    // The whole queue, handed over a batch at a time in the statement's order.
    void LerInteira(const TdtmUtils::TLoteDaFila& ALote, const TdtmUtils::TEtapasDaLeitura& AEtapas);
    // What changed since the last read, against what the panel knows.
    TMudancasDaFila LerMudancas(const TFilaConhecida& AConhecida);

    const TConsultaDaFila& Consulta() const { return m_consulta; }

private:
    struct TVersao {
        qint64 Chave;
        qint64 Versao;
        bool NoFiltro;
    };
    struct TContagem {
        qint64 Quantas = 0;
        qint64 Soma = 0;
        bool operator==(const TContagem&) const = default;
    };
    struct TVarredura {
        qint64 Marco = 0;
        QList<TVersao> Mensagens;
        TContagem Fila;
        QList<TVersao> Clientes;
        TContagem TodosOsClientes;
    };
    // The customer rows of one code: how many and the sum of their shares.
    struct TCliente {
        qint64 Linhas = 0;
        qint64 Soma = 0;
    };

    TVarredura Varrer() const;
    // The messages to read anew and those to forget.
    void MensagensMudadas(const TVarredura& AV, const TFilaConhecida& AConhecida, QList<qint64>& ALer,
                          QList<qint64>& AEsquecer) const;
    // The customer codes whose messages must be read anew.
    QList<qint64> ClientesMudados(const TVarredura& AV, const TFilaConhecida& AConhecida);
    void LerTodosOsClientes();
    // Reads the rows whose queue column AColuna holds one of AChaves into
    // AMudancas.
    void LerLinhas(const QList<qint64>& AChaves, const QString& AColuna, TMudancasDaFila& AMudancas) const;

    const TConsultaDaFila m_consulta;
    const TLeitor m_ler;
    qint64 m_marco = 0;
    bool m_clientesLidos = false;
    QHash<qint64, TCliente> m_clientes;
    TContagem m_todosOsClientes;
};
