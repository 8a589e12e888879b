// Which commands, pages and input areas the screen offers in each situation of the list, the
// operation and the page shown.

#include "tests/transfer/TransfOperationSteps.h"

#include <set>

using namespace plat;
using namespace transftest;

namespace {

/// One operation of the list with its situation, closing kind, identification and write-off.
TRemoteValue SituationList(const std::string& situation, const std::string& closing,
                           const std::string& ident, bool writtenOff) {
    return Packet({{"NRSEQCAPAOPEBEM"},
                   {"CDBEMATIVO"},
                   {"IDIDENTCAPAOPER"},
                   {"IDTIPOFECHAOPER"},
                   {"IDSITCAPAOPER"},
                   {"DTCAPAOPEBEM", TFieldType::DateTime},
                   {"DTBAIXATOTABEMA", TFieldType::DateTime}},
                  {{"5", "42", ident, closing, situation, TValue(Day(2026, 3, 1)),
                    writtenOff ? TValue(Day(2026, 2, 1)) : TValue()}});
}

enum class TStep { None, Load, Insert, SpecPage, SpecLine, AccountingPage };

struct Case {
    const char* Name;
    TStep Step;
    const char* Situation;
    const char* Closing;
    const char* Ident;
    bool WrittenOff;
    std::set<std::string> Enabled; ///< of the controls below, exactly these
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }
};

class Enabling : public TOperationSteps, public ::testing::WithParamInterface<Case> {
protected:
    /// The controls the rules decide, by a short name.
    std::vector<std::pair<std::string, TControl*>> Controls() const {
        return {{"include", S->sbtIncluir},
                {"delete", S->sbtExcluir},
                {"search", S->sbtProcurar},
                {"verify", S->sbtVerificar},
                {"confirm", S->sbtConfirmar},
                {"cancel", S->sbtCancelar},
                {"loadSpec", S->sbtCarregarEspec},
                {"process", S->sbtProcessar},
                {"cancelProcess", S->sbtCancelaTrans},
                {"post", S->sbtContabilizar},
                {"cancelPost", S->sbtCancelaConta},
                {"batch", S->sbtCadAut},
                {"company", S->medCdEmpresa},
                {"type", S->dbeCdTipoOper},
                {"listPage", S->tshPadrao},
                {"formPage", S->tshFormulario},
                {"specPage", S->tshEspecificacao},
                {"accountingPage", S->tshContabilizacao}};
    }

    void Reach(const Case& c) {
        if (c.Step == TStep::None)
            return;
        rec.Always("GetTransContabil",
                   Answer(SituationList(c.Situation, c.Closing, c.Ident, c.WrittenOff)));
        rec.Always("GetItBem", Answer(ItemPacket("1")));
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        rec.Always("GetEspecItCapaOper", Answer(Packet({{"CDESPECIFICABEM"}}, {{"000001"}})));
        rec.Always("GetCtblItCapaOper", Answer(Packet({{"NRSEQCTBLITCAPA"}}, {{"001"}})));
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        if (c.Step == TStep::Insert)
            StartNew();
        if (c.Step == TStep::SpecPage || c.Step == TStep::SpecLine ||
            c.Step == TStep::AccountingPage) {
            TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
            TUser::ChangePage(*S->pgcDadosOper, c.Step == TStep::AccountingPage
                                                    ? *S->tshContabilizacao
                                                    : *S->tshEspecificacao);
        }
        if (c.Step == TStep::SpecLine)
            TUser::Click(*S->sbtIncluir);
    }
};

TEST_P(Enabling, OffersExactlyTheCommandsAndPagesOfTheSituation) {
    const Case& c = GetParam();
    Reach(c);
    std::set<std::string> enabled;
    for (const auto& [name, control] : Controls())
        if (control->Enabled())
            enabled.insert(name);
    EXPECT_EQ(enabled, c.Enabled);

    // Never offered here, and what the base screen's remaining controls do.
    EXPECT_FALSE(S->sbtAlterar->Enabled());
    EXPECT_FALSE(S->sbtImprimir->Enabled());
    const TDataSetState list = S->dtsPadrao->State();
    EXPECT_EQ(S->dbnPadrao->Enabled(),
              list == TDataSetState::Inactive || list == TDataSetState::Browse);
    const std::pair<TMenuItem*, TButtonFlat*> menus[] = {{S->mnuIncluir, S->sbtIncluir},
                                                         {S->mnuExcluir, S->sbtExcluir},
                                                         {S->mnuConfirmar, S->sbtConfirmar},
                                                         {S->mnuCancelar, S->sbtCancelar},
                                                         {S->mnuCarregarEspec, S->sbtCarregarEspec},
                                                         {S->mnuProcessar, S->sbtProcessar},
                                                         {S->mnuCancelaTrans, S->sbtCancelaTrans},
                                                         {S->mnuContabilizar, S->sbtContabilizar},
                                                         {S->mnuCancelaConta, S->sbtCancelaConta}};
    for (const auto& [item, button] : menus)
        EXPECT_EQ(item->Enabled(), button->Enabled()) << item->Name();
    EXPECT_EQ(S->depDtOper->Color(), c.WrittenOff ? clBtnFace : clInfoBk);
}

using S = std::set<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Situations, Enabling,
    ::testing::Values(Case{"NewScreen", TStep::None, "", "", "", false, S{"company", "listPage"}},
                      Case{"Pending", TStep::Load, "1", "C", "09", false,
                           S{"include", "delete", "search", "verify", "process", "batch", "company",
                             "listPage", "formPage", "specPage"}},
                      Case{"ProcessedTransfer", TStep::Load, "2", "C", "09", false,
                           S{"include", "search", "verify", "post", "cancelProcess", "batch",
                             "company", "listPage", "formPage", "specPage", "accountingPage"}},
                      Case{"ProcessedRevaluation", TStep::Load, "2", "C", "06", false,
                           S{"include", "search", "verify", "cancelProcess", "batch", "company",
                             "listPage", "formPage", "specPage"}},
                      Case{"LotGeneratedFiscal", TStep::Load, "4", "F", "06", false,
                           S{"include", "search", "verify", "batch", "company", "listPage",
                             "formPage", "specPage"}},
                      Case{"LotGeneratedAccounting", TStep::Load, "4", "C", "09", false,
                           S{"include", "search", "verify", "cancelPost", "batch", "company",
                             "listPage", "formPage", "specPage", "accountingPage"}},
                      Case{"WrittenOff", TStep::Load, "1", "C", "09", true,
                           S{"include", "delete", "search", "verify", "batch", "company",
                             "listPage", "formPage", "specPage"}},
                      Case{"Inserting", TStep::Insert, "1", "C", "09", false,
                           S{"confirm", "cancel", "type", "formPage"}},
                      Case{"SpecificationPage", TStep::SpecPage, "1", "C", "09", false,
                           S{"include", "delete", "search", "verify", "loadSpec", "process",
                             "batch", "company", "listPage", "formPage", "specPage"}},
                      Case{"SpecificationLineEdited", TStep::SpecLine, "1", "C", "09", false,
                           // The selection panel follows the list, which stays idle meanwhile.
                           S{"confirm", "cancel", "batch", "company", "listPage", "formPage",
                             "specPage"}},
                      Case{"WrittenOffOnSpecificationPage", TStep::SpecPage, "1", "C", "09", true,
                           S{"delete", "search", "verify", "batch", "company", "listPage",
                             "formPage", "specPage"}},
                      Case{"AccountingPage", TStep::AccountingPage, "2", "C", "09", false,
                           S{"delete", "search", "verify", "post", "cancelProcess", "batch",
                             "company", "listPage", "formPage", "specPage", "accountingPage"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- input areas

using Areas = TOperationSteps;

TEST_F(Areas, DisplayOnlyFieldsStayDisabledInAnEnabledArea) {
    StartTyped(true);
    EXPECT_TRUE(S->dbeCdMotivoOper->Enabled());
    EXPECT_FALSE(S->dbeNmMotivoOper->Enabled()) << "button face: display only";
    EXPECT_FALSE(S->dbeNrOper->Enabled());
    EXPECT_TRUE(S->dbmObsOper->EnabledInParents());
    EXPECT_FALSE(S->edtNmEmpresa->Enabled()) << "the company's name stays display only";
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRFALTADEPNOVO").DisplayFormat(), "")
        << "typed as a plain number while edited";
}

TEST_F(Areas, AStoredOperationIsReadOnlyAndItsObservationPutsTheHeaderIntoEdit) {
    LoadList({{"5", "42"}});
    EXPECT_FALSE(S->dbeCdMotivoOper->Enabled());
    EXPECT_FALSE(S->dbmObsOper->Enabled());
    EXPECT_TRUE(S->dbgEspecificacao->Enabled());
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRFALTADEPNOVO").DisplayFormat(), "#,##0.00");

    // The observation of an item being altered takes the header along, so both are stored.
    S->cdsItCapa->Edit();
    S->cdsItCapa->FieldByName("DSOBSITCAPAOPER").SetAsString("Revisado");
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Edit);
    EXPECT_FALSE(S->sbtConfirmar->Enabled()) << "confirm is offered while inserting only";
}

// ---- changing the operation-data page

TEST_F(Areas, APageChangeReadsTheLinesOfThePageNowInFrontUnderTheReadingIndication) {
    rec.Always("GetTransContabil", Answer(SituationList("2", "C", "09", false)));
    rec.Always("GetItBem", Answer(ItemPacket("3")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);
    TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);

    struct {
        TTabSheet* Page;
        const char* Method;
        std::vector<TRemoteValue> Args;
    } const pages[] = {
        {S->tshEspecificacao, "GetEspecItCapaOper", {T("01"), T("5"), T("3")}},
        {S->tshContabilizacao, "GetCtblItCapaOper", {T("01"), T("01/03/2026"), T("42")}},
    };
    for (const auto& p : pages) {
        rec.ClearRecord();
        const std::size_t shown = port.BusyKinds().size();
        rec.Reply(p.Method, Packet({{"NRSEQCAPAOPEBEM"}}, {{"5"}}));
        TUser::ChangePage(*S->pgcDadosOper, *p.Page);
        EXPECT_EQ(Methods(), std::vector<std::string>{p.Method});
        EXPECT_EQ(ArgsOf(p.Method), p.Args);
        EXPECT_EQ(BusyAfter(shown), std::vector<int>{Showavi::kBusyRead});
    }
    rec.ClearRecord();
    TUser::ChangePage(*S->pgcDadosOper, *S->tshObservacao);
    EXPECT_TRUE(Methods().empty()) << "the other pages read nothing";
}

TEST_F(Areas, TheScreensMenuItemsRunTheirButtonsCommandsWhileOffered) {
    int processed = 0;
    S->sbtProcessar->OnClick = [&](TControl&) { ++processed; };
    EXPECT_THROW(TUser::Click(*S->mnuProcessar), EUserActionRefused) << "nothing loaded yet";
    LoadList({{"5", "42"}});
    TUser::Click(*S->mnuProcessar);
    EXPECT_EQ(processed, 1);
}

} // namespace
