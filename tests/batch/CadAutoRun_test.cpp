// The batch screen's generation run: the completeness checks in their order, the operations
// built for a transfer and for a revaluation with the calls made on the way, the stops that send
// nothing, and the single final send followed by the transfer screen's list and the close.

#include "tests/batch/CadAutoScreenFixture.h"
#include "tests/catalog/LoadedCatalogs.h"

#include <algorithm>
#include <functional>

using namespace plat;
using namespace batchtest;

namespace {

// Fixture for the generation run: a test fills the screen, scripts the server's replies in rec and
// clicks confirm, then compares the recorded calls, the two sent packets, the shown errors and the
// status texts. Replies have to be queued before the click, because the run makes its calls while
// the click is being handled.
class CadAutoRun : public TCadAutoTest {
protected:
    // Both replies are registered before Open(), so a call to either method from the opening
    // onward gets a packet with no fields and no rows.
    CadAutoRun() {
        const TCallReply empty{TRemoteValue::FromPacket(R"({"fields":[],"rows":[]})"), {}};
        rec.Always("GetItBem", empty);
        rec.Always("GetCdPatrBem", empty);
        Open();
    }

    /// The operator confirms; a successful run ends with the transfer screen's list reloaded.
    void Confirm(bool expectSend = true) {
        // With expectSend the send gets an empty success value and the reload gets a list of two
        // rows. Those two rows are why the status line ends with a count of 2 even when five
        // operations were sent. Tests that expect a stop or a refused send pass false, so no
        // success reply is queued.
        if (expectSend) {
            rec.Reply("SetTransContabil", TRemoteValue());
            rec.Reply("GetTransContabil", ListPacket({{"5", "42"}, {"100", "0000000001"}}));
        }
        // Filling the fields also makes calls. Dropping them here means Methods(), Count() and
        // ArgsOf() describe the run alone; the replies queued above survive the clearing.
        rec.ClearRecord();
        TUser::Click(*B->sbtConfirmar);
    }

    /// The two packets and the kind of the one SetTransContabil.
    struct TSend {
        TDataPacket Headers, Items;
        std::string Kind;
    };
    // Reads the arguments in the order headers, items, kind. A second send, or a missing one,
    // shows up as a count other than three.
    TSend TheSend() {
        const std::vector<TRemoteValue> args = ArgsOf("SetTransContabil");
        EXPECT_EQ(args.size(), 3u);
        // ASSERT cannot be used in a function that returns a value, so the count is tested again
        // to leave before indexing a vector that is too short.
        if (args.size() != 3)
            return {};
        EXPECT_FALSE(IsChangePacket(args[0].Packet())) << "the whole content, not the changes";
        EXPECT_FALSE(IsChangePacket(args[1].Packet()));
        return {Sent(args[0]), Sent(args[1]), args[2].Text()};
    }

    // Counts exact name matches since the last ClearRecord(), which in these tests means since the
    // latest confirm.
    int Count(const std::string& method) const {
        int n = 0;
        for (const std::string& m : rec.Methods())
            n += m == method;
        return n;
    }

    /// The screen has closed after a run: released, nothing chosen any more.
    void ExpectClosed() {
        // The form has been destroyed by now, so its pointer may still be compared as an address
        // but not dereferenced. A test that calls this must do its reading of the screen's
        // controls beforehand.
        EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr);
        EXPECT_FALSE(Application().OwnsForm(B)) << "released once the confirm returned";
        EXPECT_EQ(Cli_zep00701::stListaGrupo, "");
        EXPECT_EQ(Cli_zep00701::stListaBem, "");
        EXPECT_EQ(Cli_zep00701::stListaFil, "");
    }
};

// ---- completeness checks

/// One check: what the operator fixes before confirming, then what the run stops with.
struct TStep {
    // Before may be null, as in step a, where the untouched screen already fails the first check.
    // Focus is the control the run must leave active after showing Message.
    const char* Name;
    std::function<void()> Before;
    const char* Message;
    std::function<TWinControl*()> Focus;
};

TEST_F(CadAutoRun, ChecksTheSelectionAndTheOperationDataInTheirOrderSendingNothing) {
    auto radio = [](TRadioButton* r) { return [r] { TUser::ChooseRadio(*r); }; };
    auto type = [this](TWinControl* e, const char* text) {
        // Moving to the observation afterwards makes the typed field lose the focus, so whatever
        // it does on leaving has happened before the confirm.
        return [this, e, text] {
            TUser::Type(*e, text);
            TUser::Focus(*B->dbmObsOper);
        };
    };
    auto at = [](TWinControl* c) { return [c] { return c; }; };
    const std::vector<TStep> steps = {
        {"a", nullptr, "Grupo de bem deve ser informado.", at(B->rbtListaGrupo)},
        {"b", radio(B->rbtTodosGrupo), "Bem deve ser informado.", at(B->rbtListaBem)},
        {"c", radio(B->rbtTodosBem), "Filial deve ser informada.", at(B->rbtListaFil)},
        {"d", radio(B->rbtTodosFil), "Data da operação deve ser informada.", at(B->depData)},
        {"e", type(B->depData, "20032026"), "Tipo de Operação deve ser informado.",
         at(B->dbeCdTipoOper)},
        {"f", [this] { TypeOperationType("1", "09"); }, "Motivo da operação deve ser informado.",
         at(B->dbeCDMOTIVOOPER)},
        {"g", type(B->dbeCDMOTIVOOPER, "1"), "Responsável deve ser informado.",
         at(B->dbeCdOperResp)},
        {"h", type(B->dbeCdOperResp, "1"), "Tipo de depreciação deve ser informado.",
         at(B->dbeCdTipoDepNovo)},
        {"i", type(B->dbeCdTipoDepNovo, "2"), "Grupo de bem deve ser informado.",
         at(B->dbeCdNovoGrupo)},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.Before)
            s.Before();
        // The focus is parked in a field that none of the checks selects, so finding s.Focus()
        // active afterwards proves that the run moved it.
        TUser::Focus(*B->dbmObsOper);
        port.ExpectError(s.Message);
        Confirm(false);
        EXPECT_EQ(B->ActiveControl(), s.Focus());
        // The streamed front() is evaluated only when the expectation fails, that is when the list
        // has an element, so it does not touch an empty vector.
        EXPECT_TRUE(rec.Methods().empty()) << rec.Methods().front();
        EXPECT_EQ(B->cdsTransferContabil->RecordCount(), 0);
        EXPECT_EQ(B->cdsItCapa->RecordCount(), 0);
    }

    // j: a revaluation whose closing type shows nothing. The kind setup always selects
    // "Contábil" and the choice takes no typing, so only code can empty it.
    TUser::Focus(*B->dbeCdTipoOper);
    // Step f left a six-digit code in the field; the six backspaces remove it before the 2 is
    // typed.
    TypeOperationType(std::string(6, '\b') + "2", "06", "000002");
    TUser::Type(*B->dbeCDMOTIVOOPER, "3");
    TUser::Focus(*B->dbmObsOper);
    B->cbbTpOper->SetItemIndex(-1);
    port.ExpectError("Tipo de operação deve ser informado.");
    Confirm(false);
    EXPECT_EQ(B->ActiveControl(), B->cbbTpOper);
    EXPECT_TRUE(rec.Methods().empty());
}

// ---- a transfer run

TEST_F(CadAutoRun, ATransferBuildsOneOperationPerAssetAndSendsThemAllInOneCall) {
    FillTransfer();
    ScriptRun(5, true);
    // Filling the screen may already have shown busy indications, so the later check counts from
    // this position.
    const std::size_t busyBefore = port.BusyKinds().size();
    Confirm();
    EXPECT_TRUE(port.Pending().empty());

    // Per asset, in order: the two numbers, the rates, the existence check; then one send.
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i)
        for (const char* m :
             {"PrxCapaOperaBem", "PrxItCapaOperaBem", "Calculo_ZEP", "GetIxisteItem"})
            expected.push_back(m);
    expected.push_back("SetTransContabil");
    std::vector<std::string> methods = rec.Methods();
    // The expected list has 5 x 4 + 1 = 21 entries. Cutting at 21 leaves out the reload that
    // follows the send, and std::min keeps a run that made too few calls from being padded with
    // empty names.
    methods.resize(std::min(methods.size(), expected.size()));
    EXPECT_EQ(methods, expected);
    const std::vector<TRecordedCall> calls = rec.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].Request.Args, (std::vector<TRemoteValue>{T("01"), T("R")}));
    // The 100 is the number the first call returned, so the operation's number has to be fetched
    // before its item's.
    EXPECT_EQ(calls[1].Request.Args, (std::vector<TRemoteValue>{T("01"), T("R"), T("100")}));
    EXPECT_EQ(calls[2].Request.Args,
              (std::vector<TRemoteValue>{T("01"), T("0000000001"), T("000004"), T("000002")}));
    // The existence check takes group, asset, company, while the rates call above takes company,
    // asset, group and depreciation type. A swap between them would still be three valid texts, so
    // the order is checked here.
    EXPECT_EQ(calls[3].Request.Args,
              (std::vector<TRemoteValue>{T("000004"), T("0000000001"), T("01")}));
    EXPECT_EQ(Count("GetTransContabil"), 1) << "the transfer screen's list is reloaded";

    const TSend sent = TheSend();
    EXPECT_EQ(sent.Kind, "TC");
    const TDataPacket& h = sent.Headers;
    ASSERT_EQ(h.Rows.size(), 5u);
    EXPECT_EQ(Column(h, "NRSEQCAPAOPEBEM"),
              (std::vector<std::string>{"100", "101", "102", "103", "104"}));
    // Codes typed short arrive padded to their field's width: the responsible person typed as 1 is
    // sent as 000000000001, the motive as 000001.
    const std::vector<std::pair<const char*, std::string>> same = {
        {"CDEMPRESA", "01"},
        {"DTCAPAOPEBEM", "20/03/2026"},
        {"CDTIPOOPERBEM", "000001"},
        {"CDMOTIVOOPER", "000001"},
        {"CDOPERESPOPERA", "000000000001"},
        {"IDSITCAPAOPER", "1"},
        {"CDOPEATUCAPA", "OPER01"},
        {"CDOPEINCCAPA", "OPER01"},
        {"OPERATU", "Operador Um"},
        {"OPERINCL", "Operador Um"},
        {"IDIDENTCAPAOPER", "09"},
        {"IDTIPOFECHAOPER", "C"}};
    for (const auto& [field, value] : same)
        EXPECT_EQ(Column(h, field), std::vector<std::string>(5, value)) << field;

    const TDataPacket& it = sent.Items;
    ASSERT_EQ(it.Rows.size(), 5u);
    // Headers and items are tied by this number, row by row. As each operation has one item,
    // NRSEQITCAPAOPE below is 1 in all five rows.
    EXPECT_EQ(Column(it, "NRSEQCAPAOPEBEM"), Column(h, "NRSEQCAPAOPEBEM"));
    EXPECT_EQ(Column(it, "CDBEMATIVO"),
              (std::vector<std::string>{"0000000001", "0000000002", "0000000003", "0000000004",
                                        "0000000005"}));
    EXPECT_EQ(Column(it, "QTITCAPAOPEANTE"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // A transfer leaves the quantity as it was, so the new column must equal the previous one for
    // each asset.
    EXPECT_EQ(Column(it, "QTITCAPAOPENOVO"), Column(it, "QTITCAPAOPEANTE"));
    EXPECT_EQ(Column(it, "CDGRUPOITCANTE"),
              (std::vector<std::string>{"000001", "000002", "001000", "000001", "000002"}));
    EXPECT_EQ(Column(it, "VRFALTADEPANTE"),
              (std::vector<std::string>{"1000", "2000", "3000", "4000", "5000"}));
    // Months and rates differ from asset to asset, so a value carried over from the preceding
    // asset would break the comparison.
    EXPECT_EQ(Column(it, "QTMESDEPITCNOVO"),
              (std::vector<std::string>{"36", "37", "38", "39", "40"}));
    EXPECT_EQ(Column(it, "VRTAXDEPITCNOVO"),
              (std::vector<std::string>{"33,3", "34,3", "35,3", "36,3", "37,3"}));
    const std::vector<std::pair<const char*, std::string>> sameItem = {
        {"NRSEQITCAPAOPE", "1"},       {"CDEMPRESA", "01"},
        {"CDOPEATUITCAPA", "OPER01"},  {"CDOPEINCITCAPA", "OPER01"},
        {"VRITCAPAOPERA", "0"},        {"IDSIMULOPERABEM", "R"},
        {"CDGRUPOITCNOVO", "000004"},  {"QTMESDEPITCANTE", "120"},
        {"VRTAXDEPITCANTE", "10"},     {"DSOBSITCAPAOPER", "Lote de março"},
        {"CDTIPDEPITCANTE", "000003"}, {"CDTIPDEPITCNOVO", "000002"},
        {"VRFALTADEPNOVO", ""}};
    // Comparing with a vector of five equal values checks the row count together with the content.
    for (const auto& [field, value] : sameItem)
        EXPECT_EQ(Column(it, field), std::vector<std::string>(5, value)) << field;

    // Only the send shows the busy indication; no message follows a run.
    EXPECT_EQ(BusyAfter(busyBefore).at(0), 1);
    EXPECT_TRUE(port.Shown().empty() || port.Shown().back().What != TShownDialog::Kind::Message);
    // The progress, assets done of the total, then the status line cleared; the transfer
    // screen's list, reloaded after the run, then counts its operations there.
    const std::vector<std::string>& status = port.StatusTexts();
    const auto progress = [](const char* done) {
        return zeptest::BatchMsg().MsgFormat("Cadastr_PROGR", {done, "5"});
    };
    // The texts are searched in sequence: 0 of 5, then 5 of 5 somewhere after it, then an empty
    // text directly behind that. The ASSERTs guard each iterator before it is advanced or
    // dereferenced.
    const auto start = std::find(status.begin(), status.end(), progress("0"));
    ASSERT_NE(start, status.end());
    const auto done = std::find(start, status.end(), progress("5"));
    ASSERT_NE(done, status.end());
    ASSERT_NE(done + 1, status.end());
    EXPECT_EQ(*(done + 1), "");
    EXPECT_EQ(status.back(), zeptest::TransferMsg().MsgFormat("OPER_QTDE", {"2"}));
    EXPECT_EQ(port.Cursors(), std::vector<TCursor>{}) << "no cursor change during the run";
    ExpectClosed();
}

// The lists are chosen first and FillTransfer() switches the selection back afterwards. If the old
// asset list still counted, one item for 0000000004 would be sent where five are expected.
TEST_F(CadAutoRun, AChosenAssetListIsIgnoredOnceAssetsAreOnTodos) {
    ChooseInList(*B->btnPesqGrupo, "Grupo de Bem", {"000001", "000002"});
    TUser::ChooseRadio(*B->rbtTodosFil);
    ChooseInList(*B->btnPesqBem, "Bem Ativo", {"0000000004"});
    FillTransfer();
    ScriptRun(5, true);
    Confirm();
    // Groups and branches back on Todos as well: every asset of the company.
    EXPECT_EQ(TheSend().Items.Rows.size(), 5u);
}

// Asset 0000000003 belongs to group 001000, which was not chosen but appears inside 000001000002,
// the two chosen codes written one after the other. Asset 0000000005 is in the chosen group 000002
// but not in the asset list. Both must stay out, which leaves three items.
TEST_F(CadAutoRun, ListsChooseTheAssetsTheyNameOnlyEvenWhenTheirCodesRunTogether) {
    TUser::ChooseRadio(*B->rbtTodosFil);
    ChooseInList(*B->btnPesqGrupo, "Grupo de Bem", {"000001", "000002"});
    ChooseInList(*B->btnPesqBem, "Bem Ativo", {"0000000001", "0000000002", "0000000004"});
    TUser::Type(*B->depData, "20032026");
    TypeOperationType("1", "09");
    TUser::Type(*B->dbeCDMOTIVOOPER, "1");
    TUser::Type(*B->dbeCdOperResp, "1");
    TUser::Type(*B->dbeCdNovoGrupo, "4");
    TUser::Type(*B->dbeCdTipoDepNovo, "2");
    TUser::Focus(*B->dbmObsOper);
    ScriptRun(3, true);
    Confirm();
    EXPECT_EQ(Column(TheSend().Items, "CDBEMATIVO"),
              (std::vector<std::string>{"0000000001", "0000000002", "0000000004"}));
}

// ---- revaluation runs

struct TRevaluation {
    // Life and Value are what the operator types. An empty life is stored as 0 months, and
    // AsksPeriods then expects one GetBemAtiv per asset to supply the period the rate is worked
    // out from.
    const char* Name;
    const char* Life;
    const char* Value;
    const char* Closing;
    const char* StoredMonths;
    const char* Rate;
    const char* StoredValue;
    bool AsksPeriods;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures in
    // place of the struct's raw bytes.
    friend void PrintTo(const TRevaluation& c, std::ostream* os) { *os << c.Name; }
};

// CadAutoRun is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CadAutoRevaluationRun : public CadAutoRun,
                              public ::testing::WithParamInterface<TRevaluation> {};

TEST_P(CadAutoRevaluationRun, DerivesTheRateFromTheRemainingLifeOrTheAssetsPeriod) {
    const TRevaluation& c = GetParam();
    FillRevaluation(c.Closing);
    TUser::Type(*B->dbeVdUtil, c.Life);
    TUser::Type(*B->dbeVrRes, c.Value);
    TUser::Focus(*B->dbmObsOper);
    ScriptRun(5, false);
    // The periods are scripted even for the cases that type a life, so a needless call would get
    // an answer and be caught by the count below.
    rec.Always("GetBemAtiv", TCallReply{PeriodsPacket(120, 96), {}});
    Confirm();
    EXPECT_EQ(Count("GetBemAtiv"), c.AsksPeriods ? 5 : 0);
    EXPECT_EQ(Count("Calculo_ZEP"), 0);
    if (c.AsksPeriods) {
        // Index 2 is the first asset's third call, straight after its two number calls. Without
        // the period question another call stands there, hence the condition.
        EXPECT_EQ(rec.Calls()[2].Request.Args,
                  (std::vector<TRemoteValue>{T("01"), T("0000000001")}));
    }
    const TSend sent = TheSend();
    EXPECT_EQ(sent.Kind, "R");
    EXPECT_EQ(Column(sent.Headers, "IDIDENTCAPAOPER"), std::vector<std::string>(5, "06"));
    // Wrapping the literal in std::string compares the texts; two const char pointers would be
    // compared by address.
    EXPECT_EQ(Column(sent.Headers, "IDTIPOFECHAOPER"),
              std::vector<std::string>(5, c.Closing == std::string("Fiscal") ? "F" : "C"));
    EXPECT_EQ(Column(sent.Items, "QTMESDEPITCNOVO"), std::vector<std::string>(5, c.StoredMonths));
    EXPECT_EQ(Column(sent.Items, "VRTAXDEPITCNOVO"), std::vector<std::string>(5, c.Rate));
    EXPECT_EQ(Column(sent.Items, "VRFALTADEPNOVO"), std::vector<std::string>(5, c.StoredValue));
    EXPECT_EQ(Column(sent.Items, "CDGRUPOITCNOVO"), std::vector<std::string>(5, ""));
    ExpectClosed();
}

// The rate is 1200 divided by the months, a yearly percentage: 60 gives 20. With no life typed,
// the accounting closing uses the asset's 120 months and gives 10, while the fiscal one uses 96
// and gives 12,5. Months stored stay 0 in those two cases, since the period serves the rate alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CadAutoRevaluationRun,
    ::testing::Values(TRevaluation{"LifeGiven", "60", "", "Contábil", "60", "20", "", false},
                      TRevaluation{"LifeEmptyAccounting", "", "", "Contábil", "0", "10", "", true},
                      TRevaluation{"LifeEmptyFiscal", "", "", "Fiscal", "0", "12,5", "", true},
                      TRevaluation{"ValueGiven", "60", "1500", "Contábil", "60", "20", "1500",
                                   false}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no life typed and an accounting period of 0 there is nothing to divide by, and the fiscal
// 96 is not taken in its place. The run ends at the first asset, so GetBemAtiv is called once.
TEST_F(CadAutoRun, ARevaluationWithoutAnyPeriodStopsBeforeAnythingIsSent) {
    FillRevaluation();
    ScriptRun(5, false);
    rec.Always("GetBemAtiv", TCallReply{PeriodsPacket(0, 96), {}});
    port.ExpectError("Vida útil restante deve ser informada.");
    Confirm(false);
    EXPECT_EQ(B->ActiveControl(), B->dbeVdUtil);
    EXPECT_EQ(B->dbeVdUtil->Text(), "0") << "the run's defaults are written into the screen";
    EXPECT_EQ(B->dbeNovoIncentivo->Text(), "0");
    EXPECT_EQ(B->dbeNovoCoefic->Text(), "1");
    EXPECT_EQ(Count("SetTransContabil"), 0);
    EXPECT_EQ(Count("GetBemAtiv"), 1);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, B) << "the screen stays open";
}

// ---- stops and the empty run

TEST_F(CadAutoRun, AnExistingTransferOfTheThirdAssetStopsTheRunWithNothingSent) {
    FillTransfer();
    ScriptRun(5, true, 3);
    port.ExpectError("Existe uma transferência desse bem para o grupo informado.");
    Confirm(false);
    EXPECT_EQ(B->ActiveControl(), B->dbeCdNovoGrupo);
    EXPECT_EQ(Count("GetIxisteItem"), 3);
    EXPECT_EQ(Count("SetTransContabil"), 0);
    // The third header is posted before its existence check and the item after it, which is why
    // three headers exist while the third item is still being inserted.
    EXPECT_EQ(B->cdsTransferContabil->RecordCount(), 3) << "the rows built so far stay";
    EXPECT_EQ(B->cdsItCapa->State(), TDataSetState::Insert) << "the third item unposted";
    EXPECT_EQ(port.BusyDepth(), 0);
    EXPECT_EQ(port.StatusText(), "Bem PAT-003 (3 de 5)") << "which asset stopped it, and where";

    // Confirmed again: a fresh run from empty datasets with new numbers.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    ScriptRun(5, true);
    Confirm();
    // The stopped run used numbers 100 to 102 and left 103 and 104 in the script. The second run
    // takes those two first and then the newly scripted 100 to 102.
    EXPECT_EQ(Column(TheSend().Headers, "NRSEQCAPAOPEBEM"),
              (std::vector<std::string>{"103", "104", "100", "101", "102"}))
        << "numbers come as the server issues them";
    ExpectClosed();
}

TEST_F(CadAutoRun, AFailingCallEndsTheRunWithItsMessageAndTheScreenOpen) {
    FillTransfer();
    rec.Reply("PrxCapaOperaBem", T("100"));
    rec.Reply("PrxItCapaOperaBem", T("1"));
    // Only the first asset's numbers are scripted, because the failing rates call must end the run
    // there. The status line keeps that asset's progress text.
    rec.Fail("Calculo_ZEP", 500, "Grupo sem vida útil.");
    port.ExpectError("Grupo sem vida útil.");
    Confirm(false);
    EXPECT_EQ(Count("SetTransContabil"), 0);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, B);
    EXPECT_EQ(port.StatusText(), "Bem PAT-001 (1 de 5)");
}

TEST_F(CadAutoRun, ARefusedSendKeepsTheScreenOpenWithItsOperations) {
    FillTransfer();
    ScriptRun(5, true);
    rec.Fail("SetTransContabil", 500, "Falha ao gravar.");
    port.ExpectError("Falha ao gravar.");
    // Passing false leaves the scripted failure as the answer to the send; the five built items
    // must then still be in the dataset.
    Confirm(false);
    EXPECT_EQ(Count("GetTransContabil"), 0) << "no refresh after a refused send";
    EXPECT_EQ(B->cdsItCapa->RecordCount(), 5);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, B);
    EXPECT_EQ(port.BusyDepth(), 0);
}

// No asset has group 000009, so no per-asset replies are scripted. The run still sends once,
// reloads the list and closes as usual.
TEST_F(CadAutoRun, ASelectionWithoutAssetsSendsTwoEmptyPacketsAndCloses) {
    FillTransfer();
    TUser::ChooseRadio(*B->rbtListaGrupo);
    ChooseInList(*B->btnPesqGrupo, "Grupo de Bem", {"000009"});
    Confirm();
    const TSend sent = TheSend();
    EXPECT_TRUE(sent.Headers.Rows.empty());
    EXPECT_TRUE(sent.Items.Rows.empty());
    EXPECT_EQ(Count("GetTransContabil"), 1);
    EXPECT_TRUE(port.Pending().empty());
    ExpectClosed();
}

// ---- the kind a run builds with

TEST_F(CadAutoRun, ATypeTypedAndNeverLeftIsCheckedByTheRunBeforeItsChecks) {
    FillTransfer();
    // A revaluation type typed over the accepted transfer type; its motive chosen from the
    // lookup, which leaves the focus in the type field; then confirm.
    TUser::Focus(*B->dbeCdTipoOper);
    TUser::Type(*B->dbeCdTipoOper, std::string(6, '\b') + "000002");
    port.ExpectLookup("Motivo Operação", [](TDataSet&) { return true; });
    TUser::Click(*B->btnPesqMotivoOper);
    // This is the precondition of the test: the type field has not lost the focus, so the new code
    // is still unchecked when confirm is clicked.
    ASSERT_EQ(B->ActiveControl(), B->dbeCdTipoOper);
    rec.Reply("GetTipoOperac", TypePacket("000002", "Reavaliação", "06"));
    ScriptRun(5, false);
    rec.Always("GetBemAtiv", TCallReply{PeriodsPacket(120, 96), {}});
    Confirm();
    // The late type check has to come before the first number is fetched, since the kind decides
    // which calls follow for each asset.
    EXPECT_EQ(rec.Methods().front(), "GetTipoOperac");
    EXPECT_EQ(ArgsOf("GetTipoOperac"), (std::vector<TRemoteValue>{T("2"), T("01"), T("000002")}));
    const TSend sent = TheSend();
    EXPECT_EQ(sent.Kind, "R");
    EXPECT_EQ(Column(sent.Headers, "IDIDENTCAPAOPER"), std::vector<std::string>(5, "06"));
    // The motive chosen from the lookup survives the late check of the type.
    EXPECT_EQ(Column(sent.Headers, "CDMOTIVOOPER"), std::vector<std::string>(5, "000003"));
}

// Accepting a type selects Contábil again. A repeated check during confirm would therefore turn
// the chosen Fiscal into C, where F must be sent.
TEST_F(CadAutoRun, AnAcceptedTypeIsNotCheckedAgainSoTheClosingTypeChosenStays) {
    FillRevaluation("Fiscal");
    ScriptRun(5, false);
    rec.Always("GetBemAtiv", TCallReply{PeriodsPacket(120, 96), {}});
    Confirm();
    EXPECT_EQ(Count("GetTipoOperac"), 0);
    EXPECT_EQ(Column(TheSend().Headers, "IDTIPOFECHAOPER"), std::vector<std::string>(5, "F"));
}

TEST_F(CadAutoRun, AKindLeftByAnEarlierScreenIsNotTrusted) {
    // The kind is held outside the form, so a value can outlast the screen that set it. A run
    // relying on it would send TC for this revaluation.
    Cli_zep00701::StTipoOper = "TC";
    TUser::ChooseRadio(*B->rbtTodosGrupo);
    TUser::ChooseRadio(*B->rbtTodosFil);
    TUser::ChooseRadio(*B->rbtTodosBem);
    TUser::Type(*B->depData, "20032026");
    TUser::Type(*B->dbeCdOperResp, "1");
    TUser::Focus(*B->dbmObsOper);
    // The type is typed last and the lookup does not take the focus, so the confirm itself has to
    // find out the kind.
    TUser::Type(*B->dbeCdTipoOper, "000002");
    port.ExpectLookup("Motivo Operação", [](TDataSet&) { return true; });
    TUser::Click(*B->btnPesqMotivoOper);
    rec.Reply("GetTipoOperac", TypePacket("000002", "Reavaliação", "06"));
    ScriptRun(5, false);
    rec.Always("GetBemAtiv", TCallReply{PeriodsPacket(120, 96), {}});
    Confirm();
    EXPECT_EQ(TheSend().Kind, "R");
}

// ---- the progress and a second confirm

/// The scripted port, where the operator clicks confirm again as soon as the progress shows.
class TImpatientPort : public TScriptedInteraction {
public:
    TfrmCadAuto* Screen = nullptr;
    int Clicks = 0;
    // Clicks counts status texts, not clicks. The confirm is pressed when the second text arrives,
    // in the middle of the run. The counter is raised before the click, so texts set during the
    // nested click cannot trigger another one.
    void SetStatusText(const std::string& text) override {
        TScriptedInteraction::SetStatusText(text);
        if (Screen && Clicks++ == 1)
            TUser::Click(*Screen->sbtConfirmar);
    }
};

TEST_F(CadAutoRun, ASecondConfirmDuringTheRunDoesNotStartAnother) {
    FillTransfer();
    ScriptRun(5, true);
    TImpatientPort impatient;
    impatient.Screen = B;
    Confirm();
    // At least two texts prove that the nested click took place; without this the counts below
    // could pass with no second confirm at all.
    EXPECT_GE(impatient.Clicks, 2);
    EXPECT_EQ(Count("PrxCapaOperaBem"), 5);
    EXPECT_EQ(Count("SetTransContabil"), 1);
    EXPECT_EQ(TheSend().Items.Rows.size(), 5u);
}

// ---- opening and closing through the transfer screen

TEST_F(CadAutoRun, CtrlGConfirmsAndEscapeClosesFromAnyField) {
    // Confirmed from the observation: the run's first check answers.
    port.ExpectError("Grupo de bem deve ser informado.");
    // The second of the three modifier flags is Ctrl.
    TUser::PressKey(*B->dbmObsOper, vk::Char('G'), {false, true, false});
    EXPECT_TRUE(port.Pending().empty());
    EXPECT_EQ(B->ActiveControl(), B->rbtListaGrupo);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, B);

    TUser::PressKey(*B->depData, vk::Escape);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr) << "closed";
}

TEST_F(CadAutoRun, TheTransferScreenOpensTheBatchFromItsMenuAndCtrlM) {
    // The fixture has already opened a batch screen; it is destroyed so that the menu and the
    // shortcut each open their own.
    Application().DestroyForm(B);
    EXPECT_TRUE(S->mnuCadAut->Enabled());
    EXPECT_EQ(ShortCutText(S->mnuCadAut->ShortCut()), "Ctrl+M");
    int opened = 0;
    // One expectation serves the key press and the other the menu click.
    for (int i = 0; i < 2; ++i)
        port.ExpectModal("Cadastramento Automático", [&](TForm& f) {
            ++opened;
            TUser::Close(f);
        });
    TUser::PressKey(*S->dbgPadrao, vk::Char('M'), {false, true, false});
    S->mnuCadAut->Click();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(port.Pending().empty());
}

TEST_F(CadAutoRun, TheTransferScreensCommandOpensTheScreenModallyAndAClosedScreenIsForgotten) {
    Application().DestroyForm(B);
    ASSERT_EQ(Cli_zep00701::frmCadAuto, nullptr);
    TfrmCadAuto* first = nullptr;
    port.ExpectModal("Cadastramento Automático", [&](TForm& f) {
        first = dynamic_cast<TfrmCadAuto*>(&f);
        // Inside the lambda an ASSERT leaves the lambda only, not the test. The pointer is kept
        // for after the close, when it may be compared but no longer dereferenced.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Cli_zep00701::frmCadAuto, first);
        EXPECT_TRUE(first->Modal());
        EXPECT_EQ(Screen().Cursor(), crHourGlass) << "the shell shows the arrow over it";
        TUser::ChooseRadio(*first->rbtTodosGrupo);
        // A branch is chosen and the groups are moved off their default, so the checks after
        // closing and on the second screen would notice any state carried over.
        ChooseInList(*first->btnPesqFil, "Filial", {"0001"});
        TUser::Click(*first->sbtFechar);
    });
    TUser::Click(*S->sbtCadAut);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_EQ(port.Cursors(), (std::vector<TCursor>{crHourGlass, crDefault}));
    EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr);
    EXPECT_FALSE(Application().OwnsForm(first));
    EXPECT_EQ(Cli_zep00701::stListaGrupo, "");
    EXPECT_EQ(Cli_zep00701::stListaFil, "");

    port.ExpectModal("Cadastramento Automático", [&](TForm& f) {
        // The cast to a reference throws if another kind of form was opened, so no null check is
        // needed here.
        auto& second = dynamic_cast<TfrmCadAuto&>(f);
        EXPECT_TRUE(second.rbtListaGrupo->Checked()) << "a new screen starts empty";
        EXPECT_TRUE(second.rbtListaFil->Checked());
        EXPECT_EQ(Cli_zep00701::stListaFil, "");
        TUser::Close(second);
    });
    TUser::Click(*S->sbtCadAut);
    EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr);
}

} // namespace
