// TfrmCadAuto: the generation run of the confirm command. Every record is built locally and
// the server receives them all in one final call, so a run that stops halfway sends nothing
// (the numbers already drawn stay drawn).

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "platform/forms/Application.h"
#include "records/CodeDomains.h"
#include "records/OperationRecords.h"

#include <algorithm>

using namespace plat;
using namespace zep::transfer;
using Cli_zep00701::StTipoOper;

namespace {

/// Status line updates in a run: often enough to see it move, rarely enough to cost nothing.
constexpr int kProgressSteps = 200;
/// What a call's message holds besides its packets: the envelope, the token, the kind.
constexpr std::size_t kCallEnvelope = 4096;

bool IsTransfer() {
    return StTipoOper == zep::kTipoOperTransferencia;
}

/// The run's progress on the status line, cleared on every way out of the run but a stop at
/// one asset, which stays named there.
class TProgress {
public:
    TProgress(const TMessages& msgPadrao, int total)
        : msgPadrao_(msgPadrao), total_(total), step_(std::max(1, total / kProgressSteps)) {
        Show(0);
    }
    ~TProgress() {
        try {
            Application().Interaction().SetStatusText(stoppedAt_);
        } catch (...) { // a destructor must not throw; the status line goes with the shell
        }
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Done(int done) {
        if (done % step_ == 0 || done == total_)
            Show(done);
    }

    /// The run stops at the asset after the `done` ones: the message says why in the screen's
    /// own words, and among thousands only the status line can say which asset and where.
    void StoppedAt(const std::string& patrimony, int done) {
        stoppedAt_ = msgPadrao_.MsgFormat(
            "Cadastr_PARADO", {patrimony, std::to_string(done + 1), std::to_string(total_)});
    }

private:
    void Show(int done) {
        Application().Interaction().SetStatusText(
            msgPadrao_.MsgFormat("Cadastr_PROGR", {std::to_string(done), std::to_string(total_)}));
    }
    const TMessages& msgPadrao_;
    int total_, step_;
    std::string stoppedAt_;
};

} // namespace

std::pair<std::string, std::string>
TfrmCadAuto::WholePackets(const TDataSet& headers, const TDataSet& items, std::size_t maxMessage) {
    // Every item repeats the observation (up to 2000 characters, 6 bytes each at the worst once
    // written): a long run's plain packets outgrow a message long before its other fields do.
    // The compact form carries it once; it goes only where the plain form cannot, so a server
    // that reads plain packets only still takes every batch it took before.
    // The plain form's writing stops once it passes the room: it can be far larger.
    const std::size_t room = maxMessage > kCallEnvelope ? maxMessage - kCallEnvelope : 0;
    if (auto h = EncodeDataPacket(headers, TPacketForm::Plain, room))
        if (auto i = EncodeDataPacket(items, TPacketForm::Plain, room - h->size()))
            return {std::move(*h), std::move(*i)};
    return {EncodeDataPacket(headers, TPacketForm::Compact),
            EncodeDataPacket(items, TPacketForm::Compact)};
}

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
    // The screen is modal and the run holds the input: what the operator typed stays as it is
    // for the whole loop, so it is read once, as are the fields, not once per asset.
    const std::string type = dbeCdTipoOper->Text(), motive = dbeCDMOTIVOOPER->Text(),
                      resp = dbeCdOperResp->Text(), newGroup = dbeCdNovoGrupo->Text(),
                      newDepType = dbeCdTipoDepNovo->Text(), obs = dbmObsOper->Text(),
                      remaining = dbeVrRes->Text();
    const std::string ident = zep::IdentificationOf(StTipoOper);
    TClientDataSet& header = *cdsTransferContabil;
    TClientDataSet& item = *cdsItCapa;
    TDataSet& asset = *qryBensListados;
    auto fields = [](TDataSet& ds, std::initializer_list<const char*> names) {
        std::vector<TField*> out;
        for (const char* n : names)
            out.push_back(&ds.FieldByName(n));
        return out;
    };
    // Header: the run's values, the same for every operation, then the number and the date.
    const std::vector<TField*> hFixed =
        fields(header, {"CDEMPRESA", "CDTIPOOPERBEM", "CDMOTIVOOPER", "CDOPERESPOPERA",
                        "IDSITCAPAOPER", "CDOPEATUCAPA", "CDOPEINCCAPA", "OPERATU", "OPERINCL",
                        "IDIDENTCAPAOPER", "IDTIPOFECHAOPER"});
    // As values made once, which every record then shares (the observation is 2000 characters
    // at most, in each of up to 100,000 items).
    const std::vector<TValue> hValues = {company, type,     motive,   resp,  "1",    oper,
                                         oper,    operName, operName, ident, closing};
    TField& hNumber = header.FieldByName("NRSEQCAPAOPEBEM");
    TField& hDate = header.FieldByName("DTCAPAOPEBEM");
    // Item: the run's values, then what comes from the asset's row.
    const std::vector<TField*> iFixed =
        fields(item, {"CDEMPRESA", "CDOPEATUITCAPA", "CDOPEINCITCAPA", "OPERATU", "OPERINCL",
                      "IDSIMULOPERABEM", "CDGRUPOITCNOVO", "DSOBSITCAPAOPER", "CDTIPDEPITCNOVO"});
    const std::vector<TValue> iValues = {company,  oper,     oper,
                                         operName, operName, TValue(zep::kSimulacao),
                                         newGroup, obs,      newDepType};
    const std::vector<TField*> iCopied =
        fields(item, {"QTITCAPAOPEANTE", "QTITCAPAOPENOVO", "CDGRUPOITCANTE", "QTMESDEPITCANTE",
                      "VRTAXDEPITCANTE", "CDTIPDEPITCANTE", "VRFALTADEPANTE"});
    const std::vector<TField*> aCopied =
        fields(asset, {"QTATUABEMATIVO", "QTATUABEMATIVO", "CDGRUPOBEM", "QTMESDEPBEM",
                       "VRTAXANODEPBEM", "CDTIPODEPREC", "VRFALTADEPBEM"});
    TField& aCode = asset.FieldByName("CDBEMATIVO");
    TField& iItem = item.FieldByName("NRSEQITCAPAOPE");
    TField& iNumber = item.FieldByName("NRSEQCAPAOPEBEM");
    TField& iAsset = item.FieldByName("CDBEMATIVO");
    TField& iNewGroup = item.FieldByName("CDGRUPOITCNOVO");
    TField& iValue = item.FieldByName("VRITCAPAOPERA");
    TField& iRemaining = item.FieldByName("VRFALTADEPNOVO");
    TField& iRate = item.FieldByName("VRTAXDEPITCNOVO");
    TField& iMonths = item.FieldByName("QTMESDEPITCNOVO");
    zep::TTransferContabilServer server = Server();
    const Cli_zep00701::TRunSeams& seams = Cli_zep00701::RunSeams;

    TField& aPatrimony = asset.FieldByName("CDPATRIBEMATIVO");
    TProgress progress(*msgPadrao, asset.RecordCount());
    int done = 0;
    try {
        while (!asset.Eof()) {
            const std::string assetCode = aCode.AsString();
            // 4a, 4b: the header
            const std::string number = seams.OperationNumber
                                           ? seams.OperationNumber()
                                           : ValueToText(server.PrxCapaOperaBem(company).ToValue());
            header.Append();
            for (std::size_t f = 0; f < hFixed.size(); ++f)
                hFixed[f]->SetValue(hValues[f]);
            hNumber.SetAsString(number);
            hDate.SetAsDateTime(date);
            header.Post();

            // 4c: the item
            item.Append();
            iItem.SetAsString(
                seams.ItemNumber
                    ? seams.ItemNumber(number)
                    : ValueToText(server.PrxItCapaOperaBem(company, number).ToValue()));
            iNumber.SetAsString(number);
            for (std::size_t f = 0; f < iFixed.size(); ++f)
                iFixed[f]->SetValue(iValues[f]);
            iAsset.SetAsString(assetCode);
            for (std::size_t f = 0; f < iCopied.size(); ++f)
                iCopied[f]->SetValue(aCopied[f]->Value());
            iValue.SetAsFloat(0);
            if (!Consiste::EmptyString(remaining))
                iRemaining.SetAsFloat(TextToFloat(remaining));
            if (transfer) {
                LoadChecked(*cdsRetornaVal, [&] {
                    return server.Calculo_ZEP(company, assetCode, newGroup, newDepType);
                });
                iRate.SetAsFloat(cdsRetornaVal->FieldByName("P_VIDAUTIL").AsFloat());
                iMonths.SetAsFloat(cdsRetornaVal->FieldByName("P_MESES").AsFloat());
            } else {
                // The revaluation's rate from the remaining life, as the transfer screen derives
                // it.
                if (dbeNovoIncentivo->Text().empty())
                    dbeNovoIncentivo->SetText("0");
                if (dbeNovoCoefic->Text().empty())
                    dbeNovoCoefic->SetText("1");
                if (dbeVdUtil->Text().empty())
                    dbeVdUtil->SetText("0");
                double months = TextToFloat(dbeVdUtil->Text());
                iMonths.SetAsFloat(months);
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
                iRate.SetAsFloat(TextToFloat(dbeNovoCoefic->Text()) * rate);
            }

            // 4d, 4e: the existence check, then the item is kept
            if (ExisteItem(iNewGroup.AsString(), iAsset.AsString(), company))
                Refuse(dbeCdNovoGrupo, "GRUPO_BEM_EXISTE");
            item.Post();
            if (seams.ItemBuilt)
                seams.ItemBuilt(*this);
            progress.Done(++done);
            asset.Next();
        }
    } catch (...) {
        progress.StoppedAt(aPatrimony.AsString(), done);
        throw;
    }
}

void TfrmCadAuto::Send() {
    {
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        zep::TTransferContabilServer server = Server();
        if (Cli_zep00701::RunSeams.Send) {
            Cli_zep00701::RunSeams.Send(*this);
        } else {
            auto [headers, items] = WholePackets(*cdsTransferContabil, *cdsItCapa,
                                                 TransferConnection().MaxMessageSize());
            Consiste::CheckResultServ([&, &headers = headers, &items = items] {
                return server.SetTransContabil(std::move(headers), std::move(items), StTipoOper);
            });
        }
    }
    TfrmTransfContabil& transfer = *Cli_zep00700::frmTransfContabil;
    transfer.sbtVerificar->Click();
    Close();
}
