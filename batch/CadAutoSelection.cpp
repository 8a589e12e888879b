// TfrmCadAuto: the selection of asset groups, branches and assets. Each is all ("T"), a list
// chosen in the list dialog, or nothing yet; the run reads the three lists.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "library/Lookup.h"

using namespace plat;
using Cli_zep00701::stListaBem;
using Cli_zep00701::stListaFil;
using Cli_zep00701::stListaGrupo;

// Choosing every group needs no dialog, so the search button is disabled and "T" replaces whatever
// list was picked earlier.
void TfrmCadAuto::rbtTodosGrupoClick(TControl&) {
    btnPesqGrupo->SetEnabled(false);
    stListaGrupo = Cli_zep00701::kListaTodos;
}

// Clearing removes the "T" left by the all option. The text then stays empty until the dialog
// fills it, and the confirm refuses an empty group list while this option is checked.
void TfrmCadAuto::rbtListaGrupoClick(TControl&) {
    btnPesqGrupo->SetEnabled(true);
    stListaGrupo.clear();
}

void TfrmCadAuto::rbtTodosBemClick(TControl&) {
    btnPesqBem->SetEnabled(false);
    stListaBem = Cli_zep00701::kListaTodos;
}

void TfrmCadAuto::rbtListaBemClick(TControl&) {
    btnPesqBem->SetEnabled(true);
    stListaBem.clear();
}

void TfrmCadAuto::rbtTodosFilClick(TControl&) {
    btnPesqFil->SetEnabled(false);
    stListaFil = Cli_zep00701::kListaTodos;
}

void TfrmCadAuto::rbtListaFilClick(TControl&) {
    btnPesqFil->SetEnabled(true);
    stListaFil.clear();
}

// The query is closed before its parameter is set, so each click reads the groups again for the
// current company.
void TfrmCadAuto::btnPesqGrupoClick(TControl&) {
    qryPesqGrupoBem->Close();
    qryPesqGrupoBem->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryPesqGrupoBem->Open();
    Pesqlista::PesquisaLista(dtsPesqGrupoBem, "CDGRUPOBEM",
                             "Grupo de Bem|" + msgPadrao->Msg("GRUPO_N_CAD"), false, stListaGrupo);
}

void TfrmCadAuto::btnPesqBemClick(TControl&) {
    // The asset query filters by group and branch, so a list option with nothing chosen yet is
    // refused before the query opens. With the all option the text is "T" and passes both tests.
    if (rbtListaGrupo->Checked() && stListaGrupo.empty())
        Refuse(rbtListaGrupo, "GRUPO_BEM_INF");
    if (rbtListaFil->Checked() && stListaFil.empty())
        Refuse(rbtListaFil, "FIL_INF");
    qryBem->Close();
    qryBem->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryBem->ParamByName("P_CDGRUPOS").SetAsString(stListaGrupo);
    qryBem->ParamByName("P_CDFILIAL").SetAsString(stListaFil);
    qryBem->Open();
    Pesqlista::PesquisaLista(dtsBem, "CDBEMATIVO",
                             msgPadrao->Msg("BEM") + "|" + msgPadrao->Msg("BEM_N_CAD"), false,
                             stListaBem);
}

void TfrmCadAuto::btnPesqFilClick(TControl&) {
    qryFilial->Close();
    qryFilial->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    // A chosen list narrows the dialog to the branches already chosen.
    qryFilial->ParamByName("P_CDFILIAL")
        .SetAsString(stListaFil.empty() || rbtTodosFil->Checked() ? Cli_zep00701::kListaTodos
                                                                  : stListaFil);
    qryFilial->Open();
    Pesqlista::PesquisaLista(dtsFilial, "CDFILIAL",
                             msgPadrao->Msg("FIL") + "|" + msgPadrao->Msg("FIL_N_CAD"), false,
                             stListaFil);
    // Leaving the dialog with no branch is refused here at once, whereas the group and asset
    // dialogs leave an empty result to the later checks.
    if (stListaFil.empty())
        Refuse(rbtListaFil, "FIL_INF");
}
