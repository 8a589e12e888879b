// TfrmTransfContabil: the company and period, the operation list and its reloads.

#include "transfer/TransfContabil.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"

#include "library/Lookup.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "platform/forms/FieldDataLink.h"
#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer;

void TfrmTransfContabil::HookList() {
    // Company and period.
    medCdEmpresa->OnEnter = [this](TControl& s) { medCdEmpresaEnter(s); };
    medCdEmpresa->OnKeyPress = [this](TControl& s, char32_t& k) { medCdEmpresaKeyPress(s, k); };
    medCdEmpresa->OnExit = [this](TControl& s) { medCdEmpresaExit(s); };
    medCdEmpresa->OnChange = [this](TControl& s) { medCdEmpresaChange(s); };
    depDtInicial->OnEnter = [this](TControl& s) { depDtInicialEnter(s); };
    depDtInicial->OnExit = [this](TControl& s) { depDtInicialExit(s); };
    depDtFinal->OnEnter = [this](TControl& s) { depDtFinalEnter(s); };
    depDtFinal->OnExit = [this](TControl& s) { depDtFinalExit(s); };
    btpEmpresa->OnBeforePesq = [this](TBtnPesquisa& s) { btpEmpresaBeforePesq(s); };
    btpEmpresa->OnAfterPesq = [this](TBtnPesquisa& s) { btpEmpresaAfterPesq(s); };
    panEmpresa->OnExit = [this](TControl& s) { panEmpresaExit(s); };

    // The list.
    cdsTransferContabil->AfterScroll = [this](TDataSet& ds) { cdsTransferContabilAfterScroll(ds); };
    // The status line counts what the list holds, whatever loaded, emptied or changed it.
    for (TDataSet::TEvent* e : {&cdsTransferContabil->AfterOpen, &cdsTransferContabil->AfterClose,
                                &cdsTransferContabil->AfterPost, &cdsTransferContabil->AfterDelete})
        *e = [this](TDataSet&) { ShowListCount(); };
    // The handler draws the whole cell itself.
    dbgPadrao->DefaultDrawing = false;
    dbgPadrao->OnDrawColumnCell = [this](TDBGrid& g, const TRect& r, int col, TColumn& c,
                                         TGridDrawState st) {
        dbgPadraoDrawColumnCell(g, r, col, c, st);
    };
    pgcPadrao->OnChange = [this](TControl& s) { pgcPadraoChange(s); };
    tshFormulario->OnEnter = [this](TControl& s) { tshFormularioEnter(s); };
}

// ---- company and period

namespace {

/// Whatever was loaded for the old selection goes as soon as the operator starts to change it.
void DiscardSelection(TfrmTransfContabil& s) {
    s.pgcPadrao->SetActivePage(s.tshPadrao);
    s.cdsTransferContabil->Close();
    for (TTabSheet* page : {s.tshFormulario, s.tshEspecificacao, s.tshContabilizacao})
        page->SetEnabled(false);
}

} // namespace

void TfrmTransfContabil::medCdEmpresaEnter(TControl&) {
    DiscardSelection(*this);
}
void TfrmTransfContabil::depDtInicialEnter(TControl&) {
    DiscardSelection(*this);
}
void TfrmTransfContabil::depDtFinalEnter(TControl&) {
    DiscardSelection(*this);
}

void TfrmTransfContabil::medCdEmpresaKeyPress(TControl&, char32_t& key) {
    KeepDigits(key);
}

void TfrmTransfContabil::medCdEmpresaChange(TControl&) {
    // The name shown is always that of the code shown: a changed code has none until checked.
    edtNmEmpresa->SetText("");
}

void TfrmTransfContabil::medCdEmpresaExit(TControl&) {
    Vd_Empresa();
}
void TfrmTransfContabil::depDtInicialExit(TControl&) {
    depDtInicial->CheckValidDate();
}
void TfrmTransfContabil::depDtFinalExit(TControl&) {
    depDtFinal->CheckValidDate();
}

void TfrmTransfContabil::btpEmpresaBeforePesq(TBtnPesquisa&) {
    Reopen(*qryEmpresa, {{"P_CDEMPRESA", ""}, {"P_TCDEMPRESA", "T"}});
}

void TfrmTransfContabil::btpEmpresaAfterPesq(TBtnPesquisa&) {
    medCdEmpresa->SetText(Str(*qryEmpresa, "CDEMPRESA"));
    edtNmEmpresa->SetText(Str(*qryEmpresa, "NMEMPRESA"));
    // The list shown belongs to the company before: the choice puts the operator in the company
    // field, whose entry discards it, so the list is loaded anew on leaving the panel.
    if (!medCdEmpresa->Focused() && medCdEmpresa->CanFocus())
        medCdEmpresa->SetFocus();
}

void TfrmTransfContabil::Vd_Empresa() {
    // There is no list without a company.
    CheckEdit(*medCdEmpresa,
              {.Adjust = {2, IntoEdit(*medCdEmpresa)},
               .Keys = {"EMPRESA_INF", "EMPRESA_CAD"},
               .Ask = Reopening(*qryEmpresa, {{"P_TCDEMPRESA", ""}}, "P_CDEMPRESA"),
               .Accept = CopyToEdit(*edtNmEmpresa, "NMEMPRESA")},
              kRequired);
}

void TfrmTransfContabil::Vd_DtPeriodo() {
    const bool noStart = depDtInicial->IsEmptyText(), noEnd = depDtFinal->IsEmptyText();
    if (noStart && !noEnd)
        Refuse(depDtInicial, "DTINI_INF");
    if (!noStart && noEnd)
        Refuse(depDtFinal, "DTFIN_INF");
    if (!noStart && depDtFinal->Date() < depDtInicial->Date())
        Refuse(depDtInicial, "DATAINI_DATAFIM");
}

void TfrmTransfContabil::panEmpresaExit(TControl&) {
    Vd_Empresa();
    Cli_zep00700::stData = depDtInicial->IsEmptyText() && depDtFinal->IsEmptyText() ? "T" : "";
    {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadChecked(*cdsTransferContabil, [&] {
            return Server().GetTransContabil(Empresa(), depDtInicial->Date(), depDtFinal->Date(),
                                             Cli_zep00700::stData);
        });
        LoadItem(Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM"));
        LoadPatrimony();
    }
    if (cdsTransferContabil->IsEmpty())
        for (TTabSheet* page : {tshFormulario, tshEspecificacao, tshContabilizacao})
            page->SetEnabled(false);
    // The list stays loaded with the period even when the period is then refused.
    Vd_DtPeriodo();
    pgcPadrao->SetActivePage(tshPadrao);
}

// ---- the list and its current operation

void TfrmTransfContabil::ShowListCount() {
    std::string text;
    if (cdsTransferContabil->Active()) {
        const int n = cdsTransferContabil->RecordCount();
        text = n == 0   ? msgPadrao->Msg("OPER_NENHUMA")
               : n == 1 ? msgPadrao->Msg("OPER_UMA")
                        : msgPadrao->MsgFormat("OPER_QTDE", {std::to_string(n)});
    }
    Application().Interaction().SetStatusText(text);
}

void TfrmTransfContabil::LoadItem(const std::string& operation) {
    LoadChecked(*cdsItCapa,
                [&] { return Server().GetItBem(Empresa(), operation, Cli_zep00700::StTipoOper); });
}

void TfrmTransfContabil::LoadPatrimony() {
    LoadChecked(*cdsCdpatriBem, [&] {
        return Server().GetCdPatrBem(Empresa(), Str(*cdsTransferContabil, "CDBEMATIVO"));
    });
    dbeCdNrBem->SetText(Str(*cdsCdpatriBem, "CDPATRIBEMATIVO"));
}

void TfrmTransfContabil::LoadOpenPageLines() {
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshEspecificacao)
        LoadChecked(*cdsEspecOperaBem, [&] {
            return Server().GetEspecItCapaOper(Empresa(), dbeNrOper->Text(),
                                               Str(*cdsItCapa, "NRSEQITCAPAOPE"));
        });
    else if (page == tshContabilizacao)
        LoadEntries();
}

void TfrmTransfContabil::LoadEntries() {
    LoadChecked(*cdsCtblCapaOpe, [&] {
        return Server().GetCtblItCapaOper(Empresa(), Str(*cdsTransferContabil, "DTCAPAOPEBEM"),
                                          Str(*cdsTransferContabil, "CDBEMATIVO"));
    });
}

void TfrmTransfContabil::cdsTransferContabilAfterScroll(TDataSet& ds) {
    const std::string ident = Str(ds, "IDIDENTCAPAOPER");
    if (ident == zep::kIdentTransferencia)
        Cli_zep00700::StTipoOper = zep::kTipoOperTransferencia;
    else if (ident == zep::kIdentReavaliacao)
        Cli_zep00700::StTipoOper = zep::kTipoOperReavaliacao;

    if (ds.State() == TDataSetState::Insert) {
        // A new operation has nothing stored to load: the previous operation's item and asset
        // go, and the include starts the new item.
        if (cdsItCapa->Active())
            cdsItCapa->EmptyDataSet();
        dbeCdNrBem->SetText("");
    } else {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadItem(dbeNrOper->Text());
        LoadPatrimony();
        LoadOpenPageLines();
        FollowProjection();
    }
    tshFormularioEnter(*tshFormulario);
    if (ds.IsEmpty())
        pgcDadosOper->SetActivePage(tshDadosOperacao);
    // The commands follow the operation now current: a reload replaces the item in place, so
    // no state change of the item would run the enabling for it.
    HabilitaBotao();
}

void TfrmTransfContabil::tshFormularioEnter(TControl&) {
    // Without an item, or without its value, there is no state to tell: an empty value would
    // otherwise read as nothing left, "totally depreciated".
    if (!cdsItCapa->Active() || cdsItCapa->IsEmpty() ||
        cdsItCapa->FieldByName("VRFALTADEPBEM").IsNull()) {
        edtBemDepreciado->SetText("");
        return;
    }
    // A negative remainder leaves whatever the text showed.
    ShowDepreciatedState(cdsItCapa->FieldByName("VRFALTADEPBEM").AsFloat(),
                         TNegativeRemainder::Keeps);
}

void TfrmTransfContabil::dbgPadraoDrawColumnCell(TDBGrid& sender, const TRect& rect, int dataCol,
                                                 TColumn&, TGridDrawState state) {
    TCanvas& canvas = sender.Canvas();
    const int row = sender.DrawingRow();
    if (state.Selected) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    } else {
        canvas.Brush.Color = clInfoBk;
        const TValue& writtenOff = sender.RowValue(row, "DTBAIXATOTABEMA");
        const bool off = writtenOff.IsDateTime() && !writtenOff.DateTime().IsZero();
        canvas.Font.Color = off ? clInactiveCaption : clBlack;
    }
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 3, rect.Top + 3, sender.CellText(row, dataCol));
}

void TfrmTransfContabil::ReloadKeeping(const std::string& operation) {
    Showavi::TBusy busy(Showavi::kBusyRead, this);
    LoadChecked(*cdsTransferContabil, [&] {
        return Server().GetTransContabil(Empresa(), depDtInicial->Date(), depDtFinal->Date(),
                                         Cli_zep00700::stData);
    });
    LoadItem(dbeNrOper->Text());
    // Not found: the list stays on its first operation.
    cdsTransferContabil->Locate("NRSEQCAPAOPEBEM", {TValue(operation)}, {.CaseInsensitive = true});
    LoadPatrimony();
}

void TfrmTransfContabil::pgcPadraoChange(TControl&) {
    const std::string operation = Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM");
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    ReloadKeeping(operation);
    // Back on the list, the keys move through it rather than along the tabs.
    if (pgcPadrao->ActivePage() == tshPadrao && pgcPadrao->Focused() && dbgPadrao->CanFocus())
        dbgPadrao->SetFocus();
}

void TfrmTransfContabil::sbtVerificarClick(TControl&) {
    const std::string operation = Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM");
    {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadOpenPageLines();
    }
    ReloadKeeping(operation);
}

void TfrmTransfContabil::sbtProcurarClick(TControl& sender) {
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshEspecificacao || page == tshContabilizacao) {
        TDataSet* lines = page == tshEspecificacao ? static_cast<TDataSet*>(cdsEspecOperaBem)
                                                   : static_cast<TDataSet*>(cdsCtblCapaOpe);
        if (lines && lines->Active())
            Procurar::Procura(*lines);
        return;
    }
    TfrmPadraoGrid::sbtProcurarClick(sender);
}

void TfrmTransfContabil::sbtIncluirClick(TControl& sender) {
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshContabilizacao || page == tshEspecificacao) {
        TDataSet& lines = page == tshContabilizacao ? static_cast<TDataSet&>(*cdsCtblCapaOpe)
                                                    : static_cast<TDataSet&>(*cdsEspecOperaBem);
        if (lines.State() == TDataSetState::Browse)
            lines.Append();
        TDBGrid& grid = page == tshContabilizacao ? *dbgContabilizacao : *dbgEspecificacao;
        // The new line's first column takes the focus; its editing follows the new state.
        if (TField* first = grid.ColumnCount() > 0 ? grid.Columns(0).Field() : nullptr)
            FocusFieldControl(*first);
        if (page == tshEspecificacao)
            dbgEspecificacaoColEnter(grid);
        else
            dbgContabilizacaoColEnter(grid);
        return;
    }
    tshFormulario->SetEnabled(true);
    pgcPadrao->SetActivePage(tshFormulario);
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    TfrmPadraoGrid::sbtIncluirClick(sender);
    depDtOper->SetFocus();
    if (!cdsItCapa->Active())
        cdsItCapa->CreateDataSet();
    cdsItCapa->Append();
    edtBemDepreciado->SetText("");
    cdsTransferContabil->FieldByName("DTCAPAOPEBEM").SetAsDateTime(TClock::Today());
}
