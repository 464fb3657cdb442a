/*
 * Reaches the two message panels through their global form pointers and acts only on those that
 * exist. PararPaineis only asks each panel to stop and lowers both send flags; EncerrarPaineis
 * calls it first, so the flags are down before the panels are deleted. Deleting a null pointer
 * does nothing, so a panel never opened is skipped.
 */
#include "dispatch/paineis/PaineisAbertos.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"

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
    // Hands over a plain function pointer, since the refresh finds the panels through the globals.
    RegistrarAtualizacaoDosPaineis(&AtualizarPaineisAbertos);
}

void PararPaineis()
{
    if (frmTelaPainelDeMensagensWhatsapp)
        frmTelaPainelDeMensagensWhatsapp->PararAoEncerrar();
    if (frmTelaPainelDeMensagensEmail)
        frmTelaPainelDeMensagensEmail->PararAoEncerrar();
    GEnviandoWhatsapp = false;
    GEnviandoEmail = false;
}

void EncerrarPaineis()
{
    PararPaineis();
    // Each panel waits for its own task before it goes, so no task touches
    // a freed panel.
    delete frmTelaPainelDeMensagensWhatsapp;
    delete frmTelaPainelDeMensagensEmail;
}
