// The batch screen's operation data: the kind setup an accepted type makes, the code checks on
// leaving a field with their refusals, the lookups, and the keys the fields take.

#include "tests/batch/CadAutoScreenFixture.h"

using namespace plat;
using namespace batchtest;

namespace {

// Opening in the constructor means the base fixture is complete by then and each test body starts
// on a freshly opened screen. GoogleTest builds a new fixture object per test, so nothing typed in
// one test reaches the next through B.
class CadAutoOperation : public TCadAutoTest {
protected:
    CadAutoOperation() { Open(); }
};

/// What the kind setup leaves on the screen.
struct TKindLook {
    const char* Name;
    // The IDTIPOOPERBEM value in the reply. In these tests "09" makes a transfer and "06" a
    // revaluation, whatever the type's code is.
    const char* TypeClass;
    // True when the type is chosen through the lookup button, false when its code is typed and the
    // field left. The two paths send different arguments.
    bool ByLookup;
    bool Transfer;
    // GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of
    // the struct.
    friend void PrintTo(const TKindLook& c, std::ostream* os) { *os << c.Name; }
};

class CadAutoKindSetup : public CadAutoOperation,
                         public ::testing::WithParamInterface<TKindLook> {};

// Runs one accepted type through the screen and compares everything the kind setup touches. The
// typed and the chosen path must end in the same look, except for the remaining life checked last.
TEST_P(CadAutoKindSetup, SwitchesBetweenTheTransfersAndTheRevaluationsFields) {
    const TKindLook& c = GetParam();
    // Neither kind's fields are enabled before a type is accepted, so what is enabled further down
    // comes from the kind setup.
    EXPECT_FALSE(B->PanTransfCont->Enabled());
    EXPECT_FALSE(B->grbReavalia->Enabled());
    EXPECT_FALSE(B->cbbTpOper->Enabled());
    // Opening the screen may already have recorded busy indications; the count taken here keeps
    // them out of the comparison below.
    const std::size_t busyBefore = port.BusyKinds().size();
    if (c.ByLookup) {
        // Both rows are needed for the revaluation case: the first is a transfer and the second
        // carries "06", so a screen that read the class from the first row would end up as "TC".
        rec.Reply("GetTipoOperac", Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}},
                                          {{"000001", "Transferência", "09"},
                                           {"000002", "Reavaliação", c.TypeClass}}));
        // The handler stands in for the operator: it moves to the second row and accepts it by
        // returning true. The screen takes its values from the row left current.
        port.ExpectLookup("Operação", [](TDataSet& ds) {
            ds.Last();
            return true;
        });
        TUser::Click(*B->btnPesqTipoOper);
        // The lookup sends "1" with an empty code, while a typed code is sent with "2" and the
        // code itself.
        EXPECT_EQ(ArgsOf("GetTipoOperac"), (std::vector<TRemoteValue>{T("1"), T("01"), T("")}));
        EXPECT_EQ(B->dbeCdTipoOper->Text(), "000002");
    } else {
        // A single digit is typed, yet the call must already carry "000002": the code is padded
        // before the server is asked, not after.
        TypeOperationType("2", c.TypeClass, "000002");
        EXPECT_EQ(ArgsOf("GetTipoOperac"),
                  (std::vector<TRemoteValue>{T("2"), T("01"), T("000002")}));
        EXPECT_EQ(B->dbeCdTipoOper->Text(), "000002") << "brought to its width";
    }
    // Either path shows exactly one busy indication, of kind 6.
    EXPECT_EQ(BusyAfter(busyBefore), std::vector<int>{6});
    EXPECT_EQ(Cli_zep00701::StTipoOper, c.Transfer ? "TC" : "R");
    EXPECT_EQ(B->PanTransfCont->Enabled(), c.Transfer);
    EXPECT_EQ(B->btnNovoGrupoBem->Enabled(), c.Transfer);
    EXPECT_EQ(B->btnNovoTipoDep->Enabled(), c.Transfer);
    EXPECT_EQ(B->grbReavalia->Enabled(), !c.Transfer);
    EXPECT_EQ(B->cbbTpOper->Enabled(), !c.Transfer);
    // A revaluation starts with a closing type selected, so the operator has to act only to change
    // it; a transfer leaves the choice blank.
    EXPECT_EQ(B->cbbTpOper->Text(), c.Transfer ? "" : "Contábil");
    // Color follows the kind as well as Enabled: the fields of the kind not in use turn clBtnFace.
    for (TEdit* e : {B->dbeCdNovoGrupo, B->dbeCdTipoDepNovo})
        EXPECT_EQ(e->Color(), c.Transfer ? clInfoBk : clBtnFace) << e->Name();
    for (TEdit* e : {B->dbeVdUtil, B->dbeVrRes})
        EXPECT_EQ(e->Color(), c.Transfer ? clBtnFace : clWindow) << e->Name();
    // The one difference between the paths: a revaluation chosen by lookup puts "0" in the
    // remaining life, a typed one leaves it empty.
    EXPECT_EQ(B->dbeVdUtil->Text(), c.ByLookup && !c.Transfer ? "0" : "");
}

// Covers both kinds on both paths. The lambda turns Name into the test's suffix, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CadAutoKindSetup,
                         ::testing::Values(TKindLook{"TypedTransfer", "09", false, true},
                                           TKindLook{"TypedRevaluation", "06", false, false},
                                           TKindLook{"ChosenTransfer", "09", true, true},
                                           TKindLook{"ChosenRevaluation", "06", true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CadAutoOperation, AKindCanBeLeftForTheOtherAndBackWithTheOtherKindsValuesKept) {
    TypeOperationType("1", "09");
    TUser::Type(*B->dbeCdNovoGrupo, "3");
    TUser::Focus(*B->dbeCdTipoOper);
    // Typing adds to what the field holds, and an accepted code is six characters wide, so six
    // backspaces empty it before the new digit.
    TypeOperationType(std::string(6, '\b') + "2", "06", "000002");
    EXPECT_EQ(Cli_zep00701::StTipoOper, "R");
    // The "3" typed above was padded when the focus left the group field; switching the kind
    // disables that field without clearing it.
    EXPECT_EQ(B->dbeCdNovoGrupo->Text(), "000003") << "values of the other kind stay";
    TUser::Focus(*B->dbeCdTipoOper);
    TypeOperationType(std::string(6, '\b') + "1", "09");
    EXPECT_EQ(Cli_zep00701::StTipoOper, "TC");
    EXPECT_TRUE(B->PanTransfCont->Enabled());
}

TEST_F(CadAutoOperation, AnUnknownTypeIsRefusedKeepingTheFocusTheAdjustedCodeAndTheKind) {
    // An accepted transfer comes first, so that the last check has a kind to find unchanged.
    TypeOperationType("1", "09");
    TUser::Focus(*B->dbeCdTipoOper);
    // A reply with its fields but no rows is how an unknown code looks to the screen.
    rec.Reply("GetTipoOperac",
              Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}}, {}));
    port.ExpectError("Tipo de operação não cadastrado.");
    TUser::Type(*B->dbeCdTipoOper, std::string(6, '\b') + "77");
    TUser::Focus(*B->dbeCDMOTIVOOPER);
    EXPECT_EQ(B->ActiveControl(), B->dbeCdTipoOper);
    EXPECT_EQ(B->dbeCdTipoOper->Text(), "000077");
    EXPECT_EQ(B->dbeNmTipoOper->Text(), "");
    EXPECT_EQ(Cli_zep00701::StTipoOper, "TC") << "the kind keeps its previous value";
}

// Tells a change of the type's text apart from a mere visit to the field: the first drops the
// motive at once, the second asks the server again and keeps it.
TEST_F(CadAutoOperation, ANewTypeClearsTheMotiveAndLeavingTheTypeUnchangedKeepsIt) {
    TypeOperationType("1", "09");
    TUser::Type(*B->dbeCDMOTIVOOPER, "1");
    TUser::Focus(*B->dbeCdOperResp);
    EXPECT_EQ(B->dbeNmMotivoOper->Text(), "Reclassificação");
    // Re-entered and left unchanged: asked again, the motive stays.
    TUser::Focus(*B->dbeCdTipoOper);
    // Forgets the calls made so far, so the comparison of methods sees just those made by leaving
    // the type field.
    rec.ClearRecord();
    TypeOperationType("", "09");
    EXPECT_EQ(rec.Methods(), std::vector<std::string>{"GetTipoOperac"});
    EXPECT_EQ(B->dbeCDMOTIVOOPER->Text(), "000001");
    EXPECT_EQ(B->dbeNmMotivoOper->Text(), "Reclassificação");
    // A changed type: name and motive go.
    TUser::Focus(*B->dbeCdTipoOper);
    // One backspace is enough. The clearing hangs on the text changing, not on leaving the field,
    // so the checks follow with no move of the focus.
    TUser::Type(*B->dbeCdTipoOper, "\b");
    EXPECT_EQ(B->dbeNmTipoOper->Text(), "");
    EXPECT_EQ(B->dbeCDMOTIVOOPER->Text(), "");
    EXPECT_EQ(B->dbeNmMotivoOper->Text(), "");
}

/// A code field checked on leaving it: what is typed, what it becomes, and what is shown.
struct TCodeCase {
    const char* Name;
    // A pointer to member, because the table of cases is built before any screen exists; it is
    // bound to the open screen inside the test.
    TEdit* TfrmCadAuto::*Field;
    const char* Typed;
    // The code padded with zeros to its field's width: six digits, or twelve for the responsible.
    const char* Adjusted;
    TEdit* TfrmCadAuto::*NameShown;
    const char* Expected; ///< the name shown, or the refusal
    bool Refused;
    friend void PrintTo(const TCodeCase& c, std::ostream* os) { *os << c.Name; }
};

class CadAutoCodeChecks : public CadAutoOperation,
                          public ::testing::WithParamInterface<TCodeCase> {};

// One path for all the code fields: type, leave, then compare the text, the focus and the name.
// The padded code stays in the field even when it is refused, so the operator sees what was looked
// up.
TEST_P(CadAutoCodeChecks, AdjustTheCodeAndShowItsNameOrRefuseWithTheFocusKept) {
    const TCodeCase& c = GetParam();
    // The motive needs an accepted type, and the new group and depreciation type are enabled for a
    // transfer, so every case starts from one.
    TypeOperationType("1", "09");
    TEdit& field = *(B->*c.Field);
    // Announced before the focus moves, since the refusal is shown while the field is being left.
    if (c.Refused)
        port.ExpectError(c.Expected);
    TUser::Type(field, c.Typed);
    TUser::Focus(*B->dbmObsOper);
    EXPECT_EQ(field.Text(), c.Adjusted);
    if (c.Refused) {
        EXPECT_EQ(B->ActiveControl(), &field);
        EXPECT_EQ((B->*c.NameShown)->Text(), "");
    } else {
        EXPECT_EQ(B->ActiveControl(), B->dbmObsOper);
        EXPECT_EQ((B->*c.NameShown)->Text(), c.Expected);
    }
}

// Two refusals concern codes that are known elsewhere: motive 000003 belongs to type 000002, not
// to the 000001 used here, and group 000009 is one that does not depreciate. Neither may pass
// merely because the code exists.
INSTANTIATE_TEST_SUITE_P(
    Fields, CadAutoCodeChecks,
    ::testing::Values(
        TCodeCase{"Motive", &TfrmCadAuto::dbeCDMOTIVOOPER, "1", "000001",
                  &TfrmCadAuto::dbeNmMotivoOper, "Reclassificação", false},
        TCodeCase{"MotiveOfAnotherType", &TfrmCadAuto::dbeCDMOTIVOOPER, "3", "000003",
                  &TfrmCadAuto::dbeNmMotivoOper, "Motivo de operação não cadastrado.", true},
        TCodeCase{"Responsible", &TfrmCadAuto::dbeCdOperResp, "1", "000000000001",
                  &TfrmCadAuto::dbeNmOperResp, "Ana Souza", false},
        TCodeCase{"UnknownResponsible", &TfrmCadAuto::dbeCdOperResp, "9", "000000000009",
                  &TfrmCadAuto::dbeNmOperResp, "Operador não cadastrado.", true},
        TCodeCase{"NewGroup", &TfrmCadAuto::dbeCdNovoGrupo, "4", "000004",
                  &TfrmCadAuto::dbeNmNovoGruboBem, "Ferramentas", false},
        TCodeCase{"GroupThatDoesNotDepreciate", &TfrmCadAuto::dbeCdNovoGrupo, "9", "000009",
                  &TfrmCadAuto::dbeNmNovoGruboBem, "Grupo de bem não cadastrado.", true},
        TCodeCase{"NewDepreciationType", &TfrmCadAuto::dbeCdTipoDepNovo, "2", "000002",
                  &TfrmCadAuto::dbeNmTipoDepNovo, "Acelerada", false},
        TCodeCase{"UnknownDepreciationType", &TfrmCadAuto::dbeCdTipoDepNovo, "8", "000008",
                  &TfrmCadAuto::dbeNmTipoDepNovo, "Tipo de depreciação não cadastrado.", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without a type the focus goes to the type field, the one to be filled, and not back to the
// motive as with an unknown motive.
TEST_F(CadAutoOperation, TheMotiveNeedsATypeOnLeavingItAndForItsLookup) {
    port.ExpectError("Tipo de Operação deve ser informado.");
    TUser::Type(*B->dbeCDMOTIVOOPER, "1");
    TUser::Focus(*B->dbeCdOperResp);
    EXPECT_EQ(B->ActiveControl(), B->dbeCdTipoOper);
    port.ExpectError("Tipo de Operação deve ser informado.");
    TUser::Click(*B->btnPesqMotivoOper);
    EXPECT_EQ(B->ActiveControl(), B->dbeCdTipoOper);
}

TEST_F(CadAutoOperation, TheMotiveLookupOffersTheMotivesOfTheTypedType) {
    TypeOperationType("2", "06", "000002");
    port.ExpectLookup("Motivo Operação", [](TDataSet& ds) {
        // One row shows the list is already narrowed to type 000002. The handler does not move, so
        // that row is the one taken.
        EXPECT_EQ(ds.RecordCount(), 1);
        return true;
    });
    TUser::Click(*B->btnPesqMotivoOper);
    EXPECT_EQ(B->dbeCDMOTIVOOPER->Text(), "000003");
    EXPECT_EQ(B->dbeNmMotivoOper->Text(), "Laudo técnico");
}

TEST_F(CadAutoOperation, OnlyTheLookupBringsIncentiveAndCoefficient) {
    TypeOperationType("1", "09");
    port.ExpectLookup("Tipo Depreciação", [](TDataSet& ds) {
        // The list opens on 000002 and is accepted there, which decides the name, incentive and
        // coefficient compared below.
        EXPECT_EQ(ds.FieldByName("CDTIPODEPREC").AsString(), "000002");
        return true;
    });
    TUser::Click(*B->btnNovoTipoDep);
    EXPECT_EQ(B->dbeNmTipoDepNovo->Text(), "Acelerada");
    EXPECT_EQ(B->dbeNovoIncentivo->Text(), "5");
    EXPECT_EQ(B->dbeNovoCoefic->Text(), "2");
    // Typed by hand: the name follows, incentive and coefficient stay as they were.
    TUser::Type(*B->dbeCdTipoDepNovo, std::string(6, '\b') + "3");
    TUser::Focus(*B->dbmObsOper);
    EXPECT_EQ(B->dbeNmTipoDepNovo->Text(), "Normal");
    EXPECT_EQ(B->dbeNovoIncentivo->Text(), "5");
    EXPECT_EQ(B->dbeNovoCoefic->Text(), "2");
}

TEST_F(CadAutoOperation, TheNewGroupLookupOffersDepreciatingGroupsOnly) {
    TypeOperationType("1", "09");
    std::vector<std::string> offered;
    port.ExpectLookup("Grupo de Bem", [&](TDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next())
            offered.push_back(ds.FieldByName("CDGRUPOBEM").AsString());
        // The loop leaves the dataset past its last row; going back to the first makes 000001 the
        // row accepted, hence "Móveis" below.
        ds.First();
        return true;
    });
    TUser::Click(*B->btnNovoGrupoBem);
    // Group 000009 is absent here just as it is refused when typed.
    EXPECT_EQ(offered,
              (std::vector<std::string>{"000001", "000002", "000003", "000004", "001000"}));
    EXPECT_EQ(B->dbeNmNovoGruboBem->Text(), "Móveis");
}

TEST_F(CadAutoOperation, LeavingTheRemainingLifeChecksTheNewGroup) {
    TypeOperationType("1", "09");
    TUser::Type(*B->dbeCdNovoGrupo, "9"); // not depreciating: refused when the field is left
    // Without its exit handler the field lets the refused "9" stand, which leaves a bad group for
    // another field's check to find.
    B->dbeCdNovoGrupo->OnExit = nullptr;
    TUser::Focus(*B->dbmObsOper);
    TUser::Focus(*B->dbeCdTipoOper);
    // Nothing is typed, but the type is asked again and now comes back as "06", so the screen
    // turns to a revaluation with the group's text still in place.
    TypeOperationType("", "06");
    port.ExpectError("Grupo de bem não cadastrado.");
    TUser::Type(*B->dbeVdUtil, "12");
    TUser::Focus(*B->dbmObsOper);
    // The message is about the group, yet the focus stays in the remaining life, the field being
    // left.
    EXPECT_EQ(B->ActiveControl(), B->dbeVdUtil);
}

TEST_F(CadAutoOperation, TheRemainingFiguresTakeDigitsOnlyAndTheClosingTypeNoKeys) {
    TypeOperationType("2", "06", "000002");
    // The letter, the comma and the point are dropped and the digits kept, 1, 5, 0, 0, so no
    // decimal part can be entered.
    TUser::Type(*B->dbeVrRes, "1a5,0.0");
    EXPECT_EQ(B->dbeVrRes->Text(), "1500");
    // Backspace passes the filter: 6, x dropped, 0, 0 removed, 2 gives "62".
    TUser::Type(*B->dbeVdUtil, "6x0\b2");
    EXPECT_EQ(B->dbeVdUtil->Text(), "62");
    // Typing "F" must not jump to "Fiscal"; choosing from the list is what changes the value.
    TUser::Type(*B->cbbTpOper, "F");
    EXPECT_EQ(B->cbbTpOper->Text(), "Contábil");
    TUser::Choose(*B->cbbTpOper, "Fiscal");
    EXPECT_EQ(B->cbbTpOper->Text(), "Fiscal");
}

} // namespace
