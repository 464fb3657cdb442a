/*
 * Stands in for the program's dialogs while the object lives: the constructor installs it through
 * InstalarDialogos and the destructor removes it. Each dialog call is recorded as a TCaixa under
 * m_mutex. Confirmar consumes the next scripted answer, and EscolherArquivo returns the last path
 * set.
 */
#include "support/DialogosRoteirizados.h"

TDialogosRoteirizados::TDialogosRoteirizados()
{
    InstalarDialogos(this);
}
TDialogosRoteirizados::~TDialogosRoteirizados()
{
    InstalarDialogos(nullptr);
}

void TDialogosRoteirizados::Responder(bool AOk)
{
    std::lock_guard lock(m_mutex);
    m_respostas.push_back(AOk);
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
    // Only the recorded boxes are cleared; scripted answers and the file path stay.
    m_caixas.clear();
}

void TDialogosRoteirizados::Registrar(TCaixa AC)
{
    // The callback runs before the lock is taken, so it can call Caixas or Textos without blocking
    // on the non-recursive mutex.
    if (aoMostrar)
        aoMostrar(AC);
    std::lock_guard lock(m_mutex);
    m_caixas << std::move(AC);
}

void TDialogosRoteirizados::Mensagem(const QString& ATexto)
{
    Registrar({TTipo::Mensagem, {}, ATexto});
}

void TDialogosRoteirizados::Aviso(const QString& ATitulo, const QString& ATexto, TTipoDialogo ATipo)
{
    Registrar({TTipo::Aviso, ATitulo, ATexto, ATipo});
}

bool TDialogosRoteirizados::Confirmar(const QString& ATitulo, const QString& ATexto)
{
    Registrar({TTipo::Confirmar, ATitulo, ATexto, TTipoDialogo::Confirmacao});
    std::lock_guard lock(m_mutex);
    // With no scripted answer left, the confirmation counts as OK.
    if (m_respostas.empty())
        return true;
    const bool r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

void TDialogosRoteirizados::Erro(const QString& ATexto)
{
    Registrar({TTipo::Erro, {}, ATexto});
}

void TDialogosRoteirizados::EscolherArquivoResponde(const QString& ACaminho)
{
    std::lock_guard lock(m_mutex);
    m_arquivo = ACaminho;
}

QString TDialogosRoteirizados::EscolherArquivo(const QString& ATitulo, const QString& AFiltro)
{
    // The filter is recorded in the box's texto field.
    Registrar({TTipo::Arquivo, ATitulo, AFiltro});
    std::lock_guard lock(m_mutex);
    // m_arquivo is not consumed, so every dialog returns the same path until it is set again.
    return m_arquivo;
}
