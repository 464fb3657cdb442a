#include "support/DialogosRoteirizados.h"

DialogosRoteirizados::DialogosRoteirizados() { InstalarDialogos(this); }
DialogosRoteirizados::~DialogosRoteirizados() { InstalarDialogos(nullptr); }

void DialogosRoteirizados::Responder(bool ok)
{
    std::lock_guard lock(m_mutex);
    m_respostas.push_back(ok);
}

QList<DialogosRoteirizados::Caixa> DialogosRoteirizados::Caixas() const
{
    std::lock_guard lock(m_mutex);
    return m_caixas;
}

QStringList DialogosRoteirizados::Textos() const
{
    std::lock_guard lock(m_mutex);
    QStringList t;
    for (const Caixa& c : m_caixas)
        t << c.texto;
    return t;
}

void DialogosRoteirizados::Limpar()
{
    std::lock_guard lock(m_mutex);
    m_caixas.clear();
}

void DialogosRoteirizados::Registrar(Caixa c)
{
    std::lock_guard lock(m_mutex);
    m_caixas << std::move(c);
}

void DialogosRoteirizados::Mensagem(const QString& texto) { Registrar({Tipo::Mensagem, {}, texto}); }

void DialogosRoteirizados::Aviso(const QString& titulo, const QString& texto, TipoDialogo tipo)
{
    Registrar({Tipo::Aviso, titulo, texto, tipo});
}

bool DialogosRoteirizados::Confirmar(const QString& titulo, const QString& texto)
{
    Registrar({Tipo::Confirmar, titulo, texto, TipoDialogo::Confirmacao});
    std::lock_guard lock(m_mutex);
    if (m_respostas.empty())
        return true;
    const bool r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

void DialogosRoteirizados::Erro(const QString& texto) { Registrar({Tipo::Erro, {}, texto}); }

void DialogosRoteirizados::EscolherArquivoResponde(const QString& caminho)
{
    std::lock_guard lock(m_mutex);
    m_arquivo = caminho;
}

QString DialogosRoteirizados::EscolherArquivo(const QString& titulo, const QString& filtro)
{
    Registrar({Tipo::Arquivo, titulo, filtro});
    std::lock_guard lock(m_mutex);
    return m_arquivo;
}
