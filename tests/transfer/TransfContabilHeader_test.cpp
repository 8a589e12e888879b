// The header fields of an operation: operation type (asked of the server), motive and
// responsible (read from the database) and the operation date, as the operator fills them in.

#include "tests/transfer/TransfScreenFixture.h"

#include "library/Consiste.h"

using namespace plat;
using namespace transftest;

namespace {

// Drives the header controls of the screen as an operator would and checks what they show, store
// and ask of the server. A test opens a new operation with StartNew or StartNewWithAsset, or loads
// a list, then scripts server replies on rec and expected messages on port before the action that
// consumes them. TUser types, clicks and moves the focus; leaving a code field sets off its check.
// Results are read back from the controls, the datasets and the recorded calls, so ClearRecord
// comes just before the action whose calls are counted.
class Header : public TTransfScreenTest {
protected:
    // The cells of a row follow the column order: code, name, class. An empty list still gives a
    // packet with its three columns but no record, which is how the server answers for an unknown
    // code.
    static TRemoteValue Types(std::vector<std::vector<TValue>> rows) {
        return Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}}, std::move(rows));
    }
    /// The operator types a type code and moves on to the motive.
    void EnterType(const std::string& typed, TRemoteValue reply) {
        // The reply has to be queued before the focus moves, because leaving the type field is
        // what sends the query.
        rec.Reply("GetTipoOperac", std::move(reply));
        TUser::Type(*S->dbeCdTipoOper, typed);
        TUser::Focus(*S->dbeCdMotivoOper);
    }
};

struct TypeCase {
    const char* Name;
    const char* Class;
    // The text expected in dbeIdTipoOper for the class.
    const char* Identification;
};

class OperationType : public Header, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(OperationType, IsAskedOfTheServerWithTheAdjustedCodeAndShowsItsKind) {
    StartNew();
    rec.ClearRecord();
    // Remembers how many busy indications StartNew has already caused, so that the later
    // comparison covers just those of the type query.
    const std::size_t shown = port.BusyKinds().size();
    EnterType("1", Types({{"000001", "Transferência entre grupos", GetParam().Class}}));

    EXPECT_EQ(S->dbeCdTipoOper->Text(), "000001");
    // The code goes out padded to six digits: "1" is sent as "000001". A single code is asked for
    // with "2" as first argument, while the lookup further down sends "1" and an empty code.
    EXPECT_EQ(ArgsOf("GetTipoOperac"), (std::vector<TRemoteValue>{T("2"), T("01"), T("000001")}));
    EXPECT_EQ(BusyAfter(shown), std::vector<int>{Showavi::kBusyRead});
    EXPECT_EQ(S->dbeNmTipoOper->Text(), "Transferência entre grupos");
    EXPECT_EQ(S->dbeIdTipoOper->Text(), GetParam().Identification);
    // The identification reaches the header with its next update from the controls.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDIDENTCAPAOPER"), "");
    S->cdsTransferContabil->UpdateRecord();
    // Class "09" is kept as it is; the other two cases, "06" and "03", both end up as "06".
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDIDENTCAPAOPER"),
              std::string(GetParam().Class) == "09" ? "09" : "06");
}

// The third case has a class that is neither "09" nor "06", to show that such a type is treated as
// a revaluation and not refused.
INSTANTIATE_TEST_SUITE_P(Header, OperationType,
                         ::testing::Values(TypeCase{"Transfer", "09", "Transferência contábil"},
                                           TypeCase{"Revaluation", "06", "Reavaliação"},
                                           TypeCase{"OtherClass", "03", "Reavaliação"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Header, AnUnknownTypeKeepsTheFocus) {
    StartNew();
    port.ExpectError("Tipo de operação não cadastrado.");
    EnterType("77", Types({}));
    EXPECT_EQ(Focused(), S->dbeCdTipoOper);
    // The adjusted code stays in the record.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "CDTIPOOPERBEM"), "000077");
}

struct KeyCase {
    const char* Name;
    // A pointer to member, because the cases are built before a screen exists; the test applies it
    // to its own screen through S.
    TDBEdit* TfrmTransfContabil::*Edit;
    bool OfTheNewParameters; ///< open only once the operation is a transfer
};

class CodeKeys : public Header, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CodeKeys, TakeDigitsAndBackspaceOnly) {
    if (GetParam().OfTheNewParameters)
        StartNewWithAsset();
    else
        StartNew();
    TDBEdit& edit = *(S->*GetParam().Edit);
    // Traced key by key: x is dropped, 1 stays, the point is dropped, 2 is taken and removed again
    // by the backspace, 3 stays, the blank and the a are dropped. That leaves "13".
    TUser::Type(edit, "x1.2\b3 a");
    EXPECT_EQ(edit.Text(), "13");
}

INSTANTIATE_TEST_SUITE_P(
    Header, CodeKeys,
    ::testing::Values(KeyCase{"Type", &TfrmTransfContabil::dbeCdTipoOper, false},
                      KeyCase{"Motive", &TfrmTransfContabil::dbeCdMotivoOper, false},
                      KeyCase{"Responsible", &TfrmTransfContabil::dbeCdOperResp, false},
                      KeyCase{"NewGroup", &TfrmTransfContabil::dbeCdNovoGrupo, true},
                      KeyCase{"NewType", &TfrmTransfContabil::dbeCdTipoDepNovo, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Header, ChangingTheTypeClearsTheMotiveAndTheShownTexts) {
    StartNew();
    EnterType("1", Types({{"000001", "Transferência entre grupos", "09"}}));
    TUser::Type(*S->dbeCdMotivoOper, "1");
    TUser::Focus(*S->dbeCdOperResp);
    // Makes sure there is a text to clear; without it the empty fields below would prove nothing.
    ASSERT_EQ(S->dbeNmMotivoOper->Text(), "Reclassificação");

    // One backspace is enough: the dependent fields are cleared while the type is still being
    // typed, before its field is left.
    TUser::Type(*S->dbeCdTipoOper, "\b");
    for (TDBEdit* e : {S->dbeCdMotivoOper, S->dbeNmMotivoOper, S->dbeNmTipoOper, S->dbeIdTipoOper})
        EXPECT_EQ(e->Text(), "") << e->Name();
}

struct MotiveCase {
    const char* Name;
    const char* Type;
    const char* Motive;
    const char* Shown; ///< nullptr: refused
};

class Motive : public Header, public ::testing::WithParamInterface<MotiveCase> {};

// A motive belongs to a company and an operation type.
TEST_P(Motive, IsCheckedForTheCompanyAndType) {
    const MotiveCase& c = GetParam();
    StartNew();
    // The case's type is already six digits long, so the code in the reply equals the code the
    // field sends.
    EnterType(c.Type, Types({{c.Type, "Tipo", "09"}}));
    if (!c.Shown)
        port.ExpectError("Motivo de operação não cadastrado.");
    TUser::Type(*S->dbeCdMotivoOper, c.Motive);
    TUser::Focus(*S->dbeCdOperResp);
    // The adjusted code is in the record in the refused case too; a refusal moves the focus back
    // but does not undo what was typed.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "CDMOTIVOOPER"), Consiste::Ajusta(c.Motive, 6));
    if (c.Shown)
        EXPECT_EQ(S->dbeNmMotivoOper->Text(), c.Shown);
    else
        EXPECT_EQ(Focused(), S->dbeCdMotivoOper);
}

// Motive 1 is accepted under type 000001 and refused under 000002, so its mere existence does not
// suffice. Motive 3 shows that type 000002 does have a motive of its own.
INSTANTIATE_TEST_SUITE_P(
    Header, Motive,
    ::testing::Values(MotiveCase{"OfItsType", "000001", "1", "Reclassificação"},
                      MotiveCase{"OfAnotherType", "000002", "1", nullptr},
                      MotiveCase{"OfTheSecondType", "000002", "3", "Laudo técnico"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Header, TheResponsibleIsAnOperatorOfTheInstallation) {
    StartNew();
    TUser::Type(*S->dbeCdOperResp, "1");
    TUser::Focus(*S->dbeCdMotivoOper);
    // The responsible's code is padded to twelve digits, unlike the six of type and motive.
    EXPECT_EQ(S->dbeCdOperResp->Text(), "000000000001");
    EXPECT_EQ(S->dbeNmOperResp->Text(), "Ana Souza");

    port.ExpectError("Responsável não cadastrado.");
    // The backspaces first remove the padded code left by the accepted entry; "2" alone then
    // becomes the unknown code.
    TUser::Type(*S->dbeCdOperResp, "\b\b\b\b\b\b\b\b\b\b\b\b2");
    TUser::Focus(*S->dbeCdMotivoOper);
    EXPECT_EQ(Focused(), S->dbeCdOperResp);
}

TEST_F(Header, LeavingEmptyFieldsWhileEditingShowsNothing) {
    StartNew();
    rec.ClearRecord();
    for (TWinControl* c : std::initializer_list<TWinControl*>{S->dbeCdTipoOper, S->dbeCdMotivoOper,
                                                              S->dbeCdOperResp, S->depDtOper})
        TUser::Focus(*c);
    // Going back to the type makes the date field lose the focus too; the loop alone would enter
    // it without leaving it.
    TUser::Focus(*S->dbeCdTipoOper);
    EXPECT_TRUE(Methods().empty());
}

// An operation only shown: leaving its fields checks nothing, whatever they hold. (The enabling
// rules keep these fields out of reach then, so the exits are run directly.)
TEST_F(Header, LeavingFieldsInBrowseStateChecksNothing) {
    // The codes of nines are in neither the scripted replies nor the accepted cases above, so an
    // exit that did check them would leave a trace in the recorded calls or on port.
    rec.Reply("GetTransContabil",
              Packet({{"NRSEQCAPAOPEBEM"}, {"CDTIPOOPERBEM"}, {"CDMOTIVOOPER"}, {"CDOPERESPOPERA"}},
                     {{"5", "999999", "999999", "999999999999"}}));
    rec.Always("GetItBem", {ItemPacket("1"), {}});
    rec.Always("GetCdPatrBem", {PatrimonyPacket("PAT-0042"), {}});
    // Typing the company and moving on to the grid loads the list, which leaves the header in
    // browse state on operation 5.
    TUser::Type(*S->medCdEmpresa, "01");
    TUser::Focus(*S->dbgPadrao);
    rec.ClearRecord();
    S->dbeCdTipoOperExit(*S->dbeCdTipoOper);
    S->dbeCdMotivoOperExit(*S->dbeCdMotivoOper);
    S->dbeCdOperRespExit(*S->dbeCdOperResp);
    S->dbeCdNrBemExit(*S->dbeCdNrBem);
    S->dbeCdNovoGrupoExit(*S->dbeCdNovoGrupo);
    S->dbeCdTipoDepNovoExit(*S->dbeCdTipoDepNovo);
    EXPECT_TRUE(Methods().empty());
    // The exits must not put the header into edit either, or a mere look at an operation would
    // count as altering it.
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Browse);
}

struct RequiredCase {
    const char* Name;
    // Type code present before the check; the motive's check depends on it.
    const char* Type;
    std::function<void(TfrmTransfContabil&)> Check;
    const char* Text;
    std::function<TWinControl*(TfrmTransfContabil&)> Focus;
};

class Required : public Header, public ::testing::WithParamInterface<RequiredCase> {};

// Before a post an empty field is refused; the motive asks for the type first.
TEST_P(Required, AnEmptyFieldIsRefused) {
    const RequiredCase& c = GetParam();
    StartNew();
    // Set directly, without typing or leaving the field, so no GetTipoOperac reply has to be
    // scripted.
    S->dbeCdTipoOper->SetText(c.Type);
    port.ExpectError(c.Text);
    // A refusal has two parts: the message on port, and the EAbort that stops the caller from
    // going on with the post.
    EXPECT_THROW(c.Check(*S), EAbort);
    EXPECT_EQ(Focused(), c.Focus(*S));
}

INSTANTIATE_TEST_SUITE_P(
    Header, Required,
    ::testing::Values(RequiredCase{"Type", "", [](auto& s) { s.Vd_CdTipoOper(true); },
                                   "Tipo de operação deve ser informado.",
                                   [](auto& s) -> TWinControl* { return s.dbeCdTipoOper; }},
                      RequiredCase{"MotiveWithoutType", "",
                                   [](auto& s) { s.Vd_CdMotivoOper(true); },
                                   "Tipo de operação deve ser informado.",
                                   [](auto& s) -> TWinControl* { return s.dbeCdTipoOper; }},
                      RequiredCase{"Motive", "000001", [](auto& s) { s.Vd_CdMotivoOper(true); },
                                   "Motivo de operação deve ser informado.",
                                   [](auto& s) -> TWinControl* { return s.dbeCdMotivoOper; }},
                      RequiredCase{"Responsible", "000001", [](auto& s) { s.Vd_CdOper(true); },
                                   "Responsável deve ser informado.",
                                   [](auto& s) -> TWinControl* { return s.dbeCdOperResp; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- lookups

TEST_F(Header, TheTypeLookupOffersTheCompanysTypesAndCopiesTheChoice) {
    StartNew();
    rec.ClearRecord();
    rec.Reply("GetTipoOperac", Types({{"000001", "Transferência entre grupos", "09"},
                                      {"000002", "Reavaliação de vida útil", "06"}}));
    // The callback stands for the operator in the lookup window: it moves to the last record,
    // 000002, and returns true to accept it.
    port.ExpectLookup("Operação", [](TDataSet& ds) {
        ds.Last();
        return true;
    });
    TUser::Click(*S->btnPesqTipoOper);
    EXPECT_EQ(ArgsOf("GetTipoOperac"), (std::vector<TRemoteValue>{T("1"), T("01"), T("")}));
    EXPECT_EQ(S->dbeCdTipoOper->Text(), "000002");
    EXPECT_EQ(S->dbeNmTipoOper->Text(), "Reavaliação de vida útil");
    EXPECT_EQ(S->dbeIdTipoOper->Text(), "Reavaliação");
}

TEST_F(Header, TheMotiveLookupOffersOnlyTheTypesMotives) {
    StartNew();
    S->dbeCdTipoOper->SetText("000002");
    port.ExpectLookup("Motivo Operação", [](TDataSet& ds) {
        // One record although the Motive cases use two different motives: the list is already
        // narrowed to type 000002.
        EXPECT_EQ(ds.RecordCount(), 1);
        return true;
    });
    TUser::Click(*S->btnPesqMotivoOper);
    EXPECT_EQ(S->dbeCdMotivoOper->Text(), "000003");
    EXPECT_EQ(S->dbeNmMotivoOper->Text(), "Laudo técnico");
}

TEST_F(Header, ALookupTheDatabaseFailsIsToldInPortugueseWithoutTheProductsText) {
    StartNew();
    S->dbeCdTipoOper->SetText("000002");
    // Dropped only after the screen is open, so that the failure hits the lookup's own query.
    db->ExecScript("DROP TABLE MOTIVOOPER"); // the product answers "no such table"
    port.ExpectError(DatabaseFailureText(TSqlErrorKind::Other));
    TUser::Click(*S->btnPesqMotivoOper);
    EXPECT_EQ(S->dbeCdMotivoOper->Text(), "");
}

// A choice on an operation only shown starts its alteration: header and item both edit. (Run
// directly: the enabling rules keep the lookup out of reach while browsing.)
TEST_F(Header, AChoiceOnAShownOperationPutsHeaderAndItemIntoEdit) {
    LoadList({{"5", "42"}});
    // Run in this order with no window in between, the two handlers leave the operator
    // 000000000001 chosen.
    S->btnOperRespBeforePesq(*S->btnOperResp);
    S->btnOperRespAfterPesq(*S->btnOperResp);
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Edit);
    EXPECT_EQ(S->cdsItCapa->State(), TDataSetState::Edit);
    EXPECT_EQ(S->dbeCdOperResp->Text(), "000000000001");
    EXPECT_EQ(S->dbeNmOperResp->Text(), "Ana Souza");
}

// ---- the operation date against the asset's depreciation dates

struct DateCase {
    const char* Name;
    // Null stands for an asset not yet depreciated; then the start of depreciation is the one
    // lower limit.
    TValue LastDepreciation;
    TValue Date;
    const char* Text; ///< nullptr: accepted
};

class OperationDate : public Header, public ::testing::WithParamInterface<DateCase> {};

TEST_P(OperationDate, FollowsTheAssetsDepreciation) {
    const DateCase& c = GetParam();
    TAsset asset; // depreciation started on 10/01/2024
    asset.Last = c.LastDepreciation;
    StartNewWithAsset(asset);
    if (c.Date.IsNull())
        S->cdsTransferContabil->FieldByName("DTCAPAOPEBEM").Clear();
    else
        S->cdsTransferContabil->FieldByName("DTCAPAOPEBEM").SetValue(c.Date);
    if (!c.Text) {
        // Returning normally is the whole expectation here: an exception would fail the test.
        S->Vd_DtOper();
        return;
    }
    port.ExpectError(c.Text);
    EXPECT_THROW(S->Vd_DtOper(), EAbort);
    EXPECT_EQ(Focused(), S->depDtOper);
}

// The two limits differ at their edge. The start date is allowed: 10/01/2024 passes and 09/01/2024
// does not. The last depreciation date is not: 28/02/2026 is refused and 01/03/2026 is the first
// day accepted.
INSTANTIATE_TEST_SUITE_P(
    Header, OperationDate,
    ::testing::Values(
        DateCase{"Blank", TValue(Day(2026, 2, 28)), TValue(),
                 "Data da operação deve ser informada."},
        DateCase{"BeforeTheStart", TValue(), TValue(Day(2024, 1, 9)),
                 "Data da operação não pode ser menor que a data de início de depreciação do "
                 "bem."},
        DateCase{"OnTheStart", TValue(), TValue(Day(2024, 1, 10)), nullptr},
        DateCase{"OnTheLastDepreciation", TValue(Day(2026, 2, 28)), TValue(Day(2026, 2, 28)),
                 "Data da operação não pode ser menor e nem igual à data da última depreciação "
                 "do bem."},
        DateCase{"TheDayAfter", TValue(Day(2026, 2, 28)), TValue(Day(2026, 3, 1)), nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
