/*
 * Refreshes and closes the two message panels through their global pointers, either of which may
 * be null when that panel is not open. RegistrarPaineisAbertos hands AtualizarPaineisAbertos to
 * the panel-refresh registry.
 */
#include "dispatch/PaineisAbertos.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "dispatch/TelaPainelDeMensagensEmail.h"
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"

void AtualizarPaineisAbertos()
{
    if (frmTelaPainelDeMensagensWhatsapp) {
        frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
        frmTelaPainelDeMensagensWhatsapp->UpdateTamanhoProgressBar();
    }
    if (frmTelaPainelDeMensagensEmail) {
        frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
        frmTelaPainelDeMensagensEmail->UpdateTamanhoProgressBar();
    }
}

void RegistrarPaineisAbertos()
{
    RegistrarAtualizacaoDosPaineis(&AtualizarPaineisAbertos);
}

void EncerrarPaineis()
{
    if (frmTelaPainelDeMensagensWhatsapp) {
        // The click and sending flags are cleared before the deletes below, so each panel's
        // running loop sees the stop while the panel waits for it.
        frmTelaPainelDeMensagensWhatsapp->GClicouNoBotao = false;
        GEnviandoWhatsapp = false;
    }
    if (frmTelaPainelDeMensagensEmail) {
        frmTelaPainelDeMensagensEmail->GClicouNoBotao = false;
        GEnviandoEmail = false;
    }
    // Each panel waits for its own task before it goes, so no task touches
    // a freed panel.
    delete frmTelaPainelDeMensagensWhatsapp;
    delete frmTelaPainelDeMensagensEmail;
}
