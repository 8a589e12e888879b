// The period's register on paper and the projection of the depreciation in its chart window.

#include "transfer/Cli_zep00700.h"
#include "transfer/PeriodRegister.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "projection/RegisterFigures.h"
#include "records/CodeDomains.h"

using namespace plat;
using zep::transfer::LoadChecked;
using zep::transfer::Str;

// The two commands in the main menu are created before the context menu, because the context
// menu's items keep pointers to them. ProjectedOperations is set here too, and both the projection
// command and FollowProjection call it to learn what to chart.
void TfrmTransfContabil::HookPaper() {
    TForm& f = *this;
    mnuArquivo = &f.Add<TMenuItem>("mnuArquivo");
    mnuArquivo->SetCaption(msgPadrao->Msg("MNU_ARQUIVO"));
    mnuPrincipal->Add(*mnuArquivo);
    mnuRelatorio = &f.Add<TMenuItem>("mnuRelatorio");
    mnuRelatorio->SetCaption(msgPadrao->Msg("MNU_RELATORIO"));
    mnuRelatorio->SetParent(mnuArquivo);
    mnuRelatorio->OnClick = [this](TMenuItem& s) { mnuRelatorioClick(s); };
    mnuProjecao = &f.Add<TMenuItem>("mnuProjecao");
    mnuProjecao->SetCaption(msgPadrao->Msg("MNU_PROJECAO"));
    mnuProjecao->SetShortCut({vk::F9, {}});
    mnuProjecao->SetParent(mnuArquivo);
    mnuProjecao->OnClick = [this](TMenuItem& s) { mnuProjecaoClick(s); };
    // The same two commands on the list's context menu.
    pmLista = &f.Add<TPopupMenu>("pmLista");
    // Each context item looks up its command's OnClick when clicked, not when hooked, so a handler
    // assigned to the main menu item later is followed here as well. The init-capture copies the
    // pointer, which outlives the loop.
    for (auto [name, key, command] :
         {std::tuple{"mnuRelatorioLista", "MNU_RELATORIO", mnuRelatorio},
          std::tuple{"mnuProjecaoLista", "MNU_PROJECAO", mnuProjecao}}) {
        auto& item = f.Add<TMenuItem>(name);
        item.SetCaption(StripAccelerator(msgPadrao->Msg(key)));
        item.OnClick = [command = command](TMenuItem&) { command->OnClick(*command); };
        pmLista->Add(item);
    }
    dbgPadrao->SetPopupMenu(pmLista);
    // By default the projection covers just the list's current operation. A closed or empty list
    // gives no numbers, which both callers handle before building a chart.
    ProjectedOperations = [this] {
        std::vector<std::string> numbers;
        if (cdsTransferContabil->Active() && !cdsTransferContabil->IsEmpty())
            numbers.push_back(Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM"));
        return numbers;
    };
}

void TfrmTransfContabil::mnuRelatorioClick(TMenuItem&) {
    Vd_Empresa();
    Vd_DtPeriodo();
    // Vd_DtPeriodo refuses a period with only one date filled, so the dates are either both empty
    // or both present here. Both empty means the whole register, and zero dates are sent.
    const bool all = depDtInicial->IsEmptyText() && depDtFinal->IsEmptyText();
    const TDateTime from = all ? TDateTime() : depDtInicial->Date();
    const TDateTime to = all ? TDateTime() : depDtFinal->Date();
    TClientDataSet reg;
    TPaperDocument doc;
    {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadChecked(reg, [&] { return Server().GetRegTransContabil(Empresa(), from, to, ""); });
        zep::TRegisterHeader h;
        h.Company = Empresa();
        h.CompanyName = edtNmEmpresa->Text();
        h.From = from;
        h.To = to;
        h.EmittedAt = TClock::Now();
        h.Operator = Oribal::Operador();
        h.OperatorName = Oribal::NomeOperador();
        // BuildRegister receives this loader to fetch the lines and entries of a register row, so
        // the document has to be built while the busy scope is still open.
        auto load = [this](const TDataSet& r, TClientDataSet& lines, TClientDataSet& entries) {
            LoadChecked(lines, [&] {
                return Server().GetEspecItCapaOper(Empresa(), Str(r, "NRSEQCAPAOPEBEM"),
                                                   Str(r, "NRSEQITCAPAOPE"));
            });
            // Entries are read by date and asset; only a processed or posted operation has any.
            if (Str(r, "IDSITCAPAOPER") == zep::kSituacaoPendente) {
                // Closing the entries keeps those of a previously loaded operation from showing
                // under a pending one.
                lines.First();
                entries.Close();
                return;
            }
            LoadChecked(entries, [&] {
                return Server().GetCtblItCapaOper(Empresa(), Str(r, "DTCAPAOPEBEM"),
                                                  Str(r, "CDBEMATIVO"));
            });
        };
        doc = zep::BuildRegister(*msgPadrao, h, reg, load);
        // This replaces the second header line, so it relies on the order in which BuildRegister
        // lays out the header.
        if (all)
            doc.HeaderLines[1] = msgPadrao->Msg("REL_PERIODO_TODO");
    }
    // The positions assume a ten-character day-month-year text: 31/12/2024 becomes 20241231, which
    // makes file names sort by date.
    auto compact = [](TDateTime d) {
        std::string t = DateToText(d);
        return t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2);
    };
    const std::string name =
        msgPadrao->MsgFormat("REL_ARQUIVO", {Empresa(), all ? std::string("todas") : compact(from),
                                             all ? std::string("todas") : compact(to)});
    Application().Interaction().Print(doc, name);
}

// Each operation is read afresh by its number, with zero dates, so the screen's period does not
// limit it. Its projection is added to the sums under its group, while single keeps the last one
// computed and is used only when one number was asked for.
TChartDocument TfrmTransfContabil::ProjectionDocument(const std::vector<std::string>& numbers) {
    zep::projection::TProjectionSums sums;
    zep::projection::TProjection single;
    TClientDataSet reg;
    for (const std::string& number : numbers) {
        LoadChecked(reg, [&] {
            return Server().GetRegTransContabil(Empresa(), TDateTime(), TDateTime(), number);
        });
        // An operation the server returns no row for adds nothing to the sums.
        if (reg.IsEmpty())
            continue;
        const auto f = zep::projection::OperationFiguresOf(reg);
        single = f.Projection();
        sums.Add(f.Group, single);
    }
    if (numbers.size() == 1)
        return zep::BuildProjectionChart(*msgPadrao,
                                         msgPadrao->MsgFormat("PROJ_TITULO", {numbers[0]}), single);
    return zep::BuildProjectionChart(
        *msgPadrao, msgPadrao->MsgFormat("PROJ_TITULO_SOMA", {std::to_string(numbers.size())}),
        sums);
}

void TfrmTransfContabil::mnuProjecaoClick(TMenuItem&) {
    const std::vector<std::string> numbers = ProjectedOperations();
    if (numbers.empty()) {
        msgPadrao->ShowMsg("PROJ_SEM_OPER", mtError, mbOK);
        return;
    }
    TChartDocument doc;
    {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        doc = ProjectionDocument(numbers);
    }
    // The chart is shown after the busy scope has closed. The result is kept because
    // FollowProjection works only while it is true.
    projectionOpen_ = Application().Interaction().ShowChart(doc, false);
}

// Runs from the list's scroll handler, so moving to another operation redraws the chart. It leaves
// early when no chart is open, before any server read, and also while the header is being edited
// or inserted.
void TfrmTransfContabil::FollowProjection() {
    if (!projectionOpen_ || !cdsTransferContabil->Active() || cdsTransferContabil->IsEmpty() ||
        cdsTransferContabil->State() != TDataSetState::Browse)
        return;
    const std::vector<std::string> numbers = ProjectedOperations();
    if (numbers.empty())
        return;
    // The flag is renewed on each redraw: once ShowChart returns false, scrolling stops reading
    // projections until the command is used again.
    projectionOpen_ = Application().Interaction().ShowChart(ProjectionDocument(numbers), true);
}
