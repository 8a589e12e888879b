// TfrmCadAuto: the generation run of the confirm command. Every record is built locally and
// the server receives them all in one final call, so a run that stops halfway sends nothing
// (the numbers already drawn stay drawn).

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"
#include "transfer/detail/ScreenCalls.h"

#include "library/Consiste.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "records/CodeDomains.h"

#include <algorithm>

using namespace plat;
using namespace zep::transfer::detail;
using Cli_zep00701::StTipoOper;

namespace {

/// Status line updates in a run: often enough to see it move, rarely enough to cost nothing.
constexpr int kProgressSteps = 200;

bool IsTransfer() {
    return StTipoOper == zep::kTipoOperTransferencia;
}

/// The run's progress on the status line, cleared on every way out of the run.
class TProgress {
public:
    TProgress(const TMessages& msgPadrao, int total)
        : msgPadrao_(msgPadrao), total_(total), step_(std::max(1, total / kProgressSteps)) {
        Show(0);
    }
    ~TProgress() {
        try {
            Application().Interaction().SetStatusText("");
        } catch (...) { // a destructor must not throw; the status line goes with the shell
        }
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Done(int done) {
        if (done % step_ == 0 || done == total_)
            Show(done);
    }

private:
    void Show(int done) {
        Application().Interaction().SetStatusText(
            msgPadrao_.MsgFormat("Cadastr_PROGR", {std::to_string(done), std::to_string(total_)}));
    }
    const TMessages& msgPadrao_;
    int total_, step_;
};

} // namespace

void TfrmCadAuto::sbtConfirmaClick(TControl&) {
    // The status line is painted while the run blocks, with the operator's input held back;
    // should a click still come through, it must not start a second run inside the first.
    if (running_)
        return;
    running_ = true;
    struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{running_};

    PrepareDataSets();
    // The lookups and the confirm take no focus: a type typed and never left has not been
    // checked, and the kind would still be the one of the type accepted before.
    if (!tipoAceito_)
        Vd_CdTipoOper();
    CheckComplete();
    OpenAssets();
    BuildOperations();
    Send();
}

void TfrmCadAuto::PrepareDataSets() {
    for (TClientDataSet* ds : {cdsTransferContabil, cdsItCapa}) {
        if (!ds->Active()) {
            ds->CreateDataSet();
            continue;
        }
        // A run stopped halfway leaves its current record unposted.
        if (Editing(*ds))
            ds->Cancel();
        ds->EmptyDataSet();
    }
}

void TfrmCadAuto::CheckComplete() {
    using Consiste::EmptyString;
    if (rbtListaGrupo->Checked() && Cli_zep00701::stListaGrupo.empty())
        Refuse(rbtListaGrupo, "GRUPO_BEM_INF");
    if (Cli_zep00701::stListaBem.empty())
        Refuse(rbtListaBem, "BEM_INF");
    if (Cli_zep00701::stListaFil.empty())
        Refuse(rbtListaFil, "FIL_INF");
    if (depData->IsEmptyText())
        Refuse(depData, "DTOPER_INF");
    if (EmptyString(dbeCdTipoOper->Text()))
        Refuse(dbeCdTipoOper, "TIPOOPER_INF");
    if (EmptyString(dbeCDMOTIVOOPER->Text()))
        Refuse(dbeCDMOTIVOOPER, "MOTIVOOPER_INF");
    if (EmptyString(dbeCdOperResp->Text()))
        Refuse(dbeCdOperResp, "CDCDOPER_INF");
    if (IsTransfer()) {
        if (EmptyString(dbeCdTipoDepNovo->Text()))
            Refuse(dbeCdTipoDepNovo, "TIPO_DEP_INF");
        if (EmptyString(dbeCdNovoGrupo->Text()))
            Refuse(dbeCdNovoGrupo, "GRUPO_BEM_INF");
    } else if (cbbTpOper->Text().empty()) {
        Refuse(cbbTpOper, "Tipo_Infor");
    }
}

void TfrmCadAuto::OpenAssets() {
    qryBensListados->Close();
    qryBensListados->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryBensListados->ParamByName("P_CDGRUPOS")
        .SetAsString(rbtTodosGrupo->Checked() ? Cli_zep00701::kListaTodos
                                              : Cli_zep00701::stListaGrupo);
    qryBensListados->ParamByName("P_CDFILIAL")
        .SetAsString(rbtTodosFil->Checked() ? Cli_zep00701::kListaTodos : Cli_zep00701::stListaFil);
    qryBensListados->ParamByName("P_CDBEMATIVO")
        .SetAsString(rbtTodosBem->Checked() ? Cli_zep00701::kListaTodos : Cli_zep00701::stListaBem);
    qryBensListados->Open();
    qryBensListados->First();
}

void TfrmCadAuto::BuildOperations() {
    const std::string company = Empresa();
    const std::string oper = Oribal::Operador(), operName = Oribal::NomeOperador();
    const bool transfer = IsTransfer();
    const std::string closing(transfer || cbbTpOper->Text() == "Contábil" ? zep::kFechaContabil
                                                                          : zep::kFechaFiscal);
    const TDateTime date = depData->Date().DatePart();
    TClientDataSet& header = *cdsTransferContabil;
    TClientDataSet& item = *cdsItCapa;
    TDataSet& asset = *qryBensListados;
    auto set = [](TDataSet& ds, const char* field, const std::string& value) {
        ds.FieldByName(field).SetAsString(value);
    };
    auto copy = [&](const char* to, const char* from) {
        item.FieldByName(to).SetValue(asset.FieldByName(from).Value());
    };
    zep::TTransferContabilServer server = Server();
    const Cli_zep00701::TRunSeams& seams = Cli_zep00701::RunSeams;

    TProgress progress(*msgPadrao, asset.RecordCount());
    int done = 0;
    while (!asset.Eof()) {
        const std::string assetCode = Str(asset, "CDBEMATIVO");
        // 4a, 4b: the header
        const std::string number = seams.OperationNumber
                                       ? seams.OperationNumber()
                                       : ValueToText(server.PrxCapaOperaBem(company).ToValue());
        header.Append();
        set(header, "CDEMPRESA", company);
        set(header, "NRSEQCAPAOPEBEM", number);
        header.FieldByName("DTCAPAOPEBEM").SetAsDateTime(date);
        set(header, "CDTIPOOPERBEM", dbeCdTipoOper->Text());
        set(header, "CDMOTIVOOPER", dbeCDMOTIVOOPER->Text());
        set(header, "CDOPERESPOPERA", dbeCdOperResp->Text());
        set(header, "IDSITCAPAOPER", "1");
        for (const char* f : {"CDOPEATUCAPA", "CDOPEINCCAPA"})
            set(header, f, oper);
        for (const char* f : {"OPERATU", "OPERINCL"})
            set(header, f, operName);
        set(header, "IDIDENTCAPAOPER", zep::IdentificationOf(StTipoOper));
        set(header, "IDTIPOFECHAOPER", closing);
        header.Post();

        // 4c: the item
        item.Append();
        set(item, "NRSEQITCAPAOPE",
            seams.ItemNumber ? seams.ItemNumber(number)
                             : ValueToText(server.PrxItCapaOperaBem(company, number).ToValue()));
        set(item, "CDEMPRESA", company);
        set(item, "NRSEQCAPAOPEBEM", number);
        for (const char* f : {"CDOPEATUITCAPA", "CDOPEINCITCAPA"})
            set(item, f, oper);
        for (const char* f : {"OPERATU", "OPERINCL"})
            set(item, f, operName);
        set(item, "CDBEMATIVO", assetCode);
        copy("QTITCAPAOPEANTE", "QTATUABEMATIVO");
        copy("QTITCAPAOPENOVO", "QTATUABEMATIVO");
        item.FieldByName("VRITCAPAOPERA").SetAsFloat(0);
        set(item, "IDSIMULOPERABEM", std::string(zep::kSimulacao));
        copy("CDGRUPOITCANTE", "CDGRUPOBEM");
        set(item, "CDGRUPOITCNOVO", dbeCdNovoGrupo->Text());
        copy("QTMESDEPITCANTE", "QTMESDEPBEM");
        copy("VRTAXDEPITCANTE", "VRTAXANODEPBEM");
        set(item, "DSOBSITCAPAOPER", dbmObsOper->Text());
        copy("CDTIPDEPITCANTE", "CDTIPODEPREC");
        set(item, "CDTIPDEPITCNOVO", dbeCdTipoDepNovo->Text());
        copy("VRFALTADEPANTE", "VRFALTADEPBEM");
        if (!Consiste::EmptyString(dbeVrRes->Text()))
            item.FieldByName("VRFALTADEPNOVO").SetAsFloat(TextToFloat(dbeVrRes->Text()));
        if (transfer) {
            LoadChecked(*cdsRetornaVal, [&] {
                return server.Calculo_ZEP(company, assetCode, dbeCdNovoGrupo->Text(),
                                          dbeCdTipoDepNovo->Text());
            });
            item.FieldByName("VRTAXDEPITCNOVO")
                .SetAsFloat(cdsRetornaVal->FieldByName("P_VIDAUTIL").AsFloat());
            item.FieldByName("QTMESDEPITCNOVO")
                .SetAsFloat(cdsRetornaVal->FieldByName("P_MESES").AsFloat());
        } else {
            // The revaluation's rate from the remaining life, as the transfer screen derives it.
            if (dbeNovoIncentivo->Text().empty())
                dbeNovoIncentivo->SetText("0");
            if (dbeNovoCoefic->Text().empty())
                dbeNovoCoefic->SetText("1");
            if (dbeVdUtil->Text().empty())
                dbeVdUtil->SetText("0");
            double months = TextToFloat(dbeVdUtil->Text());
            item.FieldByName("QTMESDEPITCNOVO").SetAsFloat(months);
            if (months == 0) {
                LoadChecked(*cdsFaltDep, [&] { return server.GetBemAtiv(company, assetCode); });
                months = cdsFaltDep
                             ->FieldByName(closing == zep::kFechaContabil ? "QTMESDEPBEM"
                                                                          : "QTMESDEPBEMFISC")
                             .AsFloat();
            }
            // No period to spread the value over: the rate would be infinite.
            if (months == 0)
                Refuse(dbeVdUtil, "VDUTIL_INF");
            double rate = 100 / months * 12;
            rate += TextToFloat(dbeNovoIncentivo->Text()) / 100 * rate;
            item.FieldByName("VRTAXDEPITCNOVO")
                .SetAsFloat(TextToFloat(dbeNovoCoefic->Text()) * rate);
        }

        // 4d, 4e: the existence check, then the item is kept
        if (ExisteItem(Str(item, "CDGRUPOITCNOVO"), Str(item, "CDBEMATIVO"), company))
            Refuse(dbeCdNovoGrupo, "GRUPO_BEM_EXISTE");
        item.Post();
        if (seams.ItemBuilt)
            seams.ItemBuilt(*this);
        progress.Done(++done);
        asset.Next();
    }
}

void TfrmCadAuto::Send() {
    {
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        zep::TTransferContabilServer server = Server();
        if (Cli_zep00701::RunSeams.Send)
            Cli_zep00701::RunSeams.Send(*this);
        else
            Consiste::CheckResultServ([&] {
                return server.SetTransContabil(cdsTransferContabil->Data(), cdsItCapa->Data(),
                                               StTipoOper);
            });
    }
    TfrmTransfContabil& transfer = *Cli_zep00700::frmTransfContabil;
    transfer.sbtVerificar->Click();
    Close();
}
