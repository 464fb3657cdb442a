#include "support/DialogosRoteirizados.h"

TDialogosRoteirizados::TDialogosRoteirizados() { InstalarDialogos(this); }
TDialogosRoteirizados::~TDialogosRoteirizados() { InstalarDialogos(nullptr); }

void TDialogosRoteirizados::Responder(bool ok)
{
    std::lock_guard lock(m_mutex);
    m_respostas.push_back(ok);
}

QList<TDialogosRoteirizados::TCaixa> TDialogosRoteirizados::Caixas() const
{
    std::lock_guard lock(m_mutex);
    return m_caixas;
}

QStringList TDialogosRoteirizados::Textos() const
{
    std::lock_guard lock(m_mutex);
    QStringList t;
    for (const TCaixa& c : m_caixas)
        t << c.texto;
    return t;
}

void TDialogosRoteirizados::Limpar()
{
    std::lock_guard lock(m_mutex);
    m_caixas.clear();
}

void TDialogosRoteirizados::Registrar(TCaixa c)
{
    std::lock_guard lock(m_mutex);
    m_caixas << std::move(c);
}

void TDialogosRoteirizados::Mensagem(const QString& texto) { Registrar({TTipo::Mensagem, {}, texto}); }

void TDialogosRoteirizados::Aviso(const QString& titulo, const QString& texto, TTipoDialogo tipo)
{
    Registrar({TTipo::Aviso, titulo, texto, tipo});
}

bool TDialogosRoteirizados::Confirmar(const QString& titulo, const QString& texto)
{
    Registrar({TTipo::Confirmar, titulo, texto, TTipoDialogo::Confirmacao});
    std::lock_guard lock(m_mutex);
    if (m_respostas.empty())
        return true;
    const bool r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

void TDialogosRoteirizados::Erro(const QString& texto) { Registrar({TTipo::Erro, {}, texto}); }

void TDialogosRoteirizados::EscolherArquivoResponde(const QString& caminho)
{
    std::lock_guard lock(m_mutex);
    m_arquivo = caminho;
}

QString TDialogosRoteirizados::EscolherArquivo(const QString& titulo, const QString& filtro)
{
    Registrar({TTipo::Arquivo, titulo, filtro});
    std::lock_guard lock(m_mutex);
    return m_arquivo;
}
