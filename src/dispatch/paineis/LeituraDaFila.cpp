#include "dispatch/paineis/LeituraDaFila.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

#include <QSet>

namespace {

// The checksum's modulus, a prime below 2^31: a share squared stays within
// 64 bits, and the shares of millions of rows sum within them.
constexpr qint64 Modulo = 2147483629;
constexpr qint64 Multiplicador = 1000003;

// The engine's version of ParteDaSoma for a key and a version column.
QString ParteEmSql(const QString& AChave, const QString& AVersao)
{
    const QString x = QStringLiteral("mod(%1 * %2 + %3, %4)").arg(AChave).arg(Multiplicador).arg(AVersao).arg(Modulo);
    return QStringLiteral("mod(%1 * %1, %2)").arg(x).arg(Modulo);
}

qint64 Numero(const QString& ATexto)
{
    return ATexto.toLongLong();
}

} // namespace

QString TConsultaDaFila::Inteira() const
{
    return Das(QStringLiteral("1 = 1")) + QStringLiteral(" ORDER BY %1.id DESC").arg(Apelido);
}

QString TConsultaDaFila::Das(const QString& ACondicao) const
{
    return QStringLiteral("SELECT %1, %2.rdb$record_version AS versao, c.rdb$record_version AS versao_do_cliente "
                          "FROM %3 AS %2 LEFT JOIN clientes AS c ON %2.codcli = c.id WHERE (%4) AND (%5)")
        .arg(Colunas, Apelido, Tabela, Filtro, ACondicao);
}

qint64 ParteDaSoma(qint64 AChave, qint64 AVersao)
{
    const qint64 x = (AChave * Multiplicador + AVersao) % Modulo;
    return x * x % Modulo;
}

const TFilaConhecida::TMensagem* TFilaConhecida::Mensagem(qint64 AId) const
{
    const auto m = m_mensagens.constFind(AId);
    return m == m_mensagens.cend() ? nullptr : &*m;
}

TFilaConhecida::TMensagem* TFilaConhecida::Achar(qint64 AId)
{
    const auto m = m_mensagens.find(AId);
    return m == m_mensagens.end() ? nullptr : &*m;
}

bool TFilaConhecida::ClienteEm(qint64 ACodcli, qint64 ASomaDoCliente) const
{
    const TCodigo codigo = m_codigos.value(ACodcli);
    return codigo.Clientes == codigo.Mensagens * ASomaDoCliente;
}

TFilaConhecida::TMensagem& TFilaConhecida::Guardar(qint64 AId, qint64 AVersao, qint64 ACodcli, qint64 ACliente)
{
    Esquecer(AId);
    TCodigo& codigo = m_codigos[ACodcli];
    ++codigo.Mensagens;
    codigo.Clientes += ACliente;
    m_soma += ParteDaSoma(AId, AVersao);
    TMensagem& m = m_mensagens[AId];
    m.Versao = AVersao;
    m.Codcli = ACodcli;
    m.Cliente = ACliente;
    return m;
}

void TFilaConhecida::Esquecer(qint64 AId)
{
    const auto m = m_mensagens.constFind(AId);
    if (m == m_mensagens.cend())
        return;
    const auto codigo = m_codigos.find(m->Codcli);
    if (--codigo->Mensagens == 0)
        m_codigos.erase(codigo);
    else
        codigo->Clientes -= m->Cliente;
    m_soma -= ParteDaSoma(AId, m->Versao);
    m_mensagens.erase(m);
}

void TFilaConhecida::Limpar()
{
    m_mensagens.clear();
    m_codigos.clear();
    m_soma = 0;
}

TLeituraDaFila::TLeituraDaFila(TConsultaDaFila AConsulta, TLeitor ALer)
    : m_consulta(std::move(AConsulta)), m_ler(std::move(ALer))
{
}

void TLeituraDaFila::LerInteira(const TdtmUtils::TLoteDaFila& ALote, const TdtmUtils::TEtapasDaLeitura& AEtapas)
{
    // Taken before the statement: what a transaction still open then
    // commits later is looked at again by the next read.
    m_marco = Numero(frmTelaConexao->QryResult(QStringLiteral("select mon$oldest_active from mon$database"))
                         .Linhas()
                         .value(0)
                         .value(0));
    m_clientesLidos = false;
    m_clientes.clear();
    m_ler(m_consulta.Inteira(), ALote, AEtapas);
}

TLeituraDaFila::TVarredura TLeituraDaFila::Varrer() const
{
    // One statement, its parts in order: the oldest transaction then
    // active, before anything is read; the messages written since the last
    // read's mark; the count and checksum of the panel's messages; the same
    // two for the customers.
    const QString a = m_consulta.Apelido;
    const QString sql =
        QStringLiteral(
            "select 0 as parte, mon$oldest_active as chave, cast(0 as bigint) as versao, 0 as no_filtro "
            "from mon$database "
            "union all select 1, %1.id, %1.rdb$record_version, iif(%3, 1, 0) from %2 %1 "
            "where %1.rdb$record_version >= %4 "
            "union all select 2, count(*), cast(coalesce(sum(%5), 0) as bigint), 0 from %2 %1 where %3 "
            "union all select 3, c.id, c.rdb$record_version, 0 from clientes c where c.rdb$record_version >= %4 "
            "union all select 4, count(*), cast(coalesce(sum(%6), 0) as bigint), 0 from clientes c")
            .arg(a, m_consulta.Tabela, m_consulta.Filtro)
            .arg(m_marco)
            .arg(ParteEmSql(a + QStringLiteral(".id"), a + QStringLiteral(".rdb$record_version")),
                 ParteEmSql(QStringLiteral("c.id"), QStringLiteral("c.rdb$record_version")));
    TVarredura v;
    const TResultado partes = frmTelaConexao->QryResult(sql);
    for (const QStringList& linha : partes.Linhas()) {
        const TVersao versao{Numero(linha[1]), Numero(linha[2]), linha[3] == QLatin1String("1")};
        switch (linha[0].toInt()) {
        case 0: v.Marco = versao.Chave; break;
        case 1: v.Mensagens.append(versao); break;
        case 2: v.Fila = {versao.Chave, versao.Versao}; break;
        case 3: v.Clientes.append(versao); break;
        default: v.TodosOsClientes = {versao.Chave, versao.Versao}; break;
        }
    }
    return v;
}

void TLeituraDaFila::MensagensMudadas(const TVarredura& AV, const TFilaConhecida& AConhecida, QList<qint64>& ALer,
                                      QList<qint64>& AEsquecer) const
{
    // What the engine should count if nothing but the rows it saw changed.
    TContagem prevista{AConhecida.Quantas(), AConhecida.Soma()};
    for (const TVersao& v : AV.Mensagens) {
        if (const TFilaConhecida::TMensagem* m = AConhecida.Mensagem(v.Chave)) {
            --prevista.Quantas;
            prevista.Soma -= ParteDaSoma(v.Chave, m->Versao);
        }
        if (v.NoFiltro) {
            ++prevista.Quantas;
            prevista.Soma += ParteDaSoma(v.Chave, v.Versao);
        }
    }
    const auto comparar = [&](qint64 AId, qint64 AVersao, bool ANoFiltro) {
        const TFilaConhecida::TMensagem* m = AConhecida.Mensagem(AId);
        if (ANoFiltro && (!m || m->Versao != AVersao))
            ALer.append(AId);
        else if (!ANoFiltro && m)
            AEsquecer.append(AId);
    };
    if (prevista == AV.Fila) {
        for (const TVersao& v : AV.Mensagens)
            comparar(v.Chave, v.Versao, v.NoFiltro);
        return;
    }
    // A message left the queue without a version to show for it, or one
    // changed between the engine's passes: every id and version again.
    const QString a = m_consulta.Apelido;
    const TResultado todas = frmTelaConexao->QryResult(QStringLiteral("select %1.id, %1.rdb$record_version from %2 %1 "
                                                                      "where %3")
                                                           .arg(a, m_consulta.Tabela, m_consulta.Filtro));
    QSet<qint64> vistas;
    vistas.reserve(todas.RecordCount());
    for (const QStringList& linha : todas.Linhas()) {
        vistas.insert(Numero(linha[0]));
        comparar(Numero(linha[0]), Numero(linha[1]), true);
    }
    for (auto m = AConhecida.Mensagens().cbegin(); m != AConhecida.Mensagens().cend(); ++m)
        if (!vistas.contains(m.key()))
            AEsquecer.append(m.key());
}

QList<qint64> TLeituraDaFila::ClientesMudados(const TVarredura& AV, const TFilaConhecida& AConhecida)
{
    QHash<qint64, TCliente> mudados;
    for (const TVersao& v : AV.Clientes) {
        TCliente& cliente = mudados[v.Chave];
        ++cliente.Linhas;
        cliente.Soma += ParteDaSoma(v.Chave, v.Versao);
    }
    TContagem prevista = m_todosOsClientes;
    for (auto c = mudados.cbegin(); c != mudados.cend(); ++c) {
        const TCliente antes = m_clientes.value(c.key());
        prevista.Quantas += c->Linhas - antes.Linhas;
        prevista.Soma += c->Soma - antes.Soma;
    }
    QList<qint64> codigos;
    if (m_clientesLidos && prevista == AV.TodosOsClientes) {
        for (auto c = mudados.cbegin(); c != mudados.cend(); ++c) {
            m_clientes.insert(c.key(), *c);
            if (AConhecida.TemCodigo(c.key()) && !AConhecida.ClienteEm(c.key(), c->Soma))
                codigos.append(c.key());
        }
        m_todosOsClientes = prevista;
        return codigos;
    }
    // Not read yet since the whole read, or a customer left: every
    // customer's version again, and the messages of each code whose rows
    // were read with other customer rows are read anew.
    LerTodosOsClientes();
    for (qint64 codigo : AConhecida.Codigos())
        if (!AConhecida.ClienteEm(codigo, m_clientes.value(codigo).Soma))
            codigos.append(codigo);
    return codigos;
}

void TLeituraDaFila::LerTodosOsClientes()
{
    const TResultado todos = frmTelaConexao->QryResult(QStringLiteral("select id, rdb$record_version from clientes"));
    m_clientes.clear();
    m_clientes.reserve(todos.RecordCount());
    m_todosOsClientes = {};
    for (const QStringList& linha : todos.Linhas()) {
        const qint64 codigo = Numero(linha[0]);
        const qint64 parte = ParteDaSoma(codigo, Numero(linha[1]));
        TCliente& cliente = m_clientes[codigo];
        ++cliente.Linhas;
        cliente.Soma += parte;
        ++m_todosOsClientes.Quantas;
        m_todosOsClientes.Soma += parte;
    }
    m_clientesLidos = true;
}

void TLeituraDaFila::LerLinhas(const QList<qint64>& AChaves, const QString& AColuna, TMudancasDaFila& AMudancas) const
{
    // A message met again in a later statement takes the rows that one read.
    QSet<qint64> lidas;
    for (const QString& condicao : CondicoesEmSql(m_consulta.Apelido + QLatin1Char('.') + AColuna, AChaves))
        m_ler(m_consulta.Das(condicao),
              [&](QList<TQueryBase>&& ALote) {
                  for (TQueryBase& linha : ALote) {
                      const qint64 id = Numero(linha.Id);
                      QList<TQueryBase>& linhas = AMudancas[id];
                      if (!lidas.contains(id)) {
                          lidas.insert(id);
                          linhas.clear();
                      }
                      linhas.append(std::move(linha));
                  }
              },
              {});
}

TMudancasDaFila TLeituraDaFila::LerMudancas(const TFilaConhecida& AConhecida)
{
    const TVarredura varredura = Varrer();
    QList<qint64> ler;
    QList<qint64> esquecer;
    MensagensMudadas(varredura, AConhecida, ler, esquecer);
    const QList<qint64> codigos = ClientesMudados(varredura, AConhecida);

    // Every message looked at has an entry, none read for those that left.
    TMudancasDaFila mudancas;
    for (const QList<qint64>* ids : {&esquecer, &ler})
        for (qint64 id : *ids)
            mudancas.insert(id, {});
    if (!codigos.isEmpty()) {
        const QSet<qint64> deles(codigos.cbegin(), codigos.cend());
        for (auto m = AConhecida.Mensagens().cbegin(); m != AConhecida.Mensagens().cend(); ++m)
            if (deles.contains(m->Codcli))
                mudancas.insert(m.key(), {});
    }
    LerLinhas(ler, QStringLiteral("id"), mudancas);
    LerLinhas(codigos, QStringLiteral("codcli"), mudancas);
    // With no row to read the statement is still run, on none: a queue the
    // panel can no longer read fails every reload, as a whole read would.
    if (ler.isEmpty() && codigos.isEmpty())
        m_ler(m_consulta.Das(QStringLiteral("1 = 0")), [](QList<TQueryBase>&&) {}, {});
    m_marco = varredura.Marco;
    return mudancas;
}
