// TfrmTransfContabil: the list's selection of several operations and the four processing
// commands over it, run by the bulk unit (Cli_zep00700::ExecutaSelecionadas).

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "platform/forms/Application.h"

#include <stdexcept>
#include <tuple>

using namespace plat;
using zep::TOperationCommand;

namespace {

/// A text field of a view row of the grid's list.
std::string RowText(const TDBGrid& grid, int row, std::string_view field) {
    const TValue& v = grid.RowValue(row, field);
    return v.IsText() ? v.Text() : std::string();
}

} // namespace

void TfrmTransfContabil::HookSelection() {
    TForm& f = *this;
    for (auto [item, name, key, command] :
         {std::tuple{&mnuProcessarSel, "mnuProcessarSel", "MNU_PROC_SEL",
                     TOperationCommand::Process},
          std::tuple{&mnuContabilizarSel, "mnuContabilizarSel", "MNU_CONT_SEL",
                     TOperationCommand::Post},
          std::tuple{&mnuCancelaContaSel, "mnuCancelaContaSel", "MNU_CANC_CONT_SEL",
                     TOperationCommand::CancelPosting},
          std::tuple{&mnuCancelaTransSel, "mnuCancelaTransSel", "MNU_CANC_SEL",
                     TOperationCommand::Cancel}}) {
        *item = &f.Add<TMenuItem>(name);
        (*item)->SetCaption(msgPadrao->Msg(key));
        (*item)->OnClick = [this, command = command](TMenuItem&) { RunOnSelected(command); };
        pmLista->Add(**item);
    }
    pmLista->OnPopup = [this](TPopupMenu& s) { pmListaPopup(s); };
    // The projection sums the selected operations when there are several.
    ProjectedOperations = [this] { return SelectedOperations(); };
}

std::vector<std::string> TfrmTransfContabil::SelectedOperations() const {
    std::vector<std::string> numbers;
    const TDataSet& list = *cdsTransferContabil;
    if (!list.Active() || list.IsEmpty())
        return numbers;
    for (int row : dbgPadrao->SelectedRows())
        numbers.push_back(RowText(*dbgPadrao, row, "NRSEQCAPAOPEBEM"));
    return numbers;
}

void TfrmTransfContabil::pmListaPopup(TPopupMenu&) {
    bool wanted[4] = {false, false, false, false};
    const TDataSet& list = *cdsTransferContabil;
    // Only a list at rest offers them: an operation being edited is no operation to run.
    if (list.Active() && !list.IsEmpty() && list.State() == TDataSetState::Browse)
        for (int row : dbgPadrao->SelectedRows()) {
            zep::TCommandOperation op;
            op.Situation = RowText(*dbgPadrao, row, "IDSITCAPAOPER");
            op.Ident = RowText(*dbgPadrao, row, "IDIDENTCAPAOPER");
            op.Closing = RowText(*dbgPadrao, row, "IDTIPOFECHAOPER");
            for (TOperationCommand c :
                 {TOperationCommand::Process, TOperationCommand::Post,
                  TOperationCommand::CancelPosting, TOperationCommand::Cancel})
                wanted[static_cast<int>(c)] |= op.Situation == zep::SituationFor(c) &&
                                               (c != TOperationCommand::Post || zep::IsPosted(op));
        }
    mnuProcessarSel->SetEnabled(wanted[static_cast<int>(TOperationCommand::Process)]);
    mnuContabilizarSel->SetEnabled(wanted[static_cast<int>(TOperationCommand::Post)]);
    mnuCancelaContaSel->SetEnabled(wanted[static_cast<int>(TOperationCommand::CancelPosting)]);
    mnuCancelaTransSel->SetEnabled(wanted[static_cast<int>(TOperationCommand::Cancel)]);
}

void TfrmTransfContabil::RunOnSelected(TOperationCommand command) {
    if (!Cli_zep00700::ExecutaSelecionadas)
        throw std::logic_error("the bulk run is not part of this package");
    Vd_Empresa();
    Vd_DtPeriodo();
    Cli_zep00700::TSelecionadas run;
    run.Command = command;
    run.Company = Empresa();
    // The period the list shows; blank dates list every date.
    const bool all = depDtInicial->IsEmptyText() && depDtFinal->IsEmptyText();
    run.Start = all ? TDateTime::Encode(1900, 1, 1) : depDtInicial->Date();
    run.End = all ? TDateTime::Encode(9999, 12, 31) : depDtFinal->Date();
    run.Numbers = SelectedOperations();
    run.Transport = TransportFactory();
    if (run.Numbers.empty() || !Cli_zep00700::ExecutaSelecionadas(run))
        return;
    // Once, at the end, on the operation that was current; its marks go with the old rows.
    sbtVerificarClick(*sbtVerificar);
}
