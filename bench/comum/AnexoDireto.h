#pragma once
#include "platform/BancoDeDados.h"

#include <QString>
#include <firebird/Interface.h>
#include <ibase.h>

// An attachment through the client library's own interface, with nothing of
// the program's in between, made as the program makes its own (WIN1252,
// dialect 3): the baselines the benchmarks set the program against. It goes
// to the database of ABanco's parameters or, when AArquivo is given, to that
// file, reached the same way (embedded or through the same server).
class TAnexoDireto {
public:
    explicit TAnexoDireto(const TBancoDeDados& ABanco, const QString& AArquivo = {})
    {
        const QString servidor = ABanco.Param(QStringLiteral("Server"));
        const QString porta = ABanco.Param(QStringLiteral("Port"));
        QString alvo = AArquivo.isEmpty() ? ABanco.Param(QStringLiteral("Database")) : AArquivo;
        if (!servidor.isEmpty())
            alvo = QStringLiteral("%1/%2:%3").arg(servidor, porta.isEmpty() ? QStringLiteral("3050") : porta, alvo);
        Firebird::IXpbBuilder* dpb = m_mestre->getUtilInterface()->getXpbBuilder(&m_status, Firebird::IXpbBuilder::DPB,
                                                                                 nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, ABanco.Param(QStringLiteral("User_Name")).toUtf8().constData());
        dpb->insertString(&m_status, isc_dpb_password, ABanco.Param(QStringLiteral("Password")).toUtf8().constData());
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "WIN1252");
        dpb->insertInt(&m_status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
        Firebird::IProvider* provedor = m_mestre->getDispatcher();
        m_banco = provedor->attachDatabase(&m_status, alvo.toUtf8().constData(), dpb->getBufferLength(&m_status),
                                           dpb->getBuffer(&m_status));
        provedor->release();
        dpb->dispose();
    }
    ~TAnexoDireto()
    {
        m_banco->detach(&m_status);
        m_status.dispose();
    }
    TAnexoDireto(const TAnexoDireto&) = delete;
    TAnexoDireto& operator=(const TAnexoDireto&) = delete;

    Firebird::IAttachment* operator->() const { return m_banco; }
    Firebird::IMaster* Mestre() const { return m_mestre; }
    Firebird::ThrowStatusWrapper* Status() { return &m_status; }

private:
    Firebird::IMaster* m_mestre = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper m_status{m_mestre->getStatus()};
    Firebird::IAttachment* m_banco = nullptr;
};
