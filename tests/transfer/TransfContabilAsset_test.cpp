// The asset of a new operation: typed or chosen by its patrimony code, checked on the server, and
// its figures copied into the item; the remaining values by closing kind.

#include "tests/transfer/TransfOperationSteps.h"
#include "tests/transfer/TransfScreenFixture.h"

using namespace plat;
using namespace transftest;

namespace {

using Asset = TTransfScreenTest;

TEST_F(Asset, AnAcceptedAssetFillsTheItemsOldParametersAndFigures) {
    StartNew();
    // Forgets the calls StartNew made, so Methods() below lists those of the asset check alone.
    rec.ClearRecord();
    rec.Reply("PesqBemAtivo", AssetPacket({TAsset{}}));
    rec.Reply("GetDeprBem", CountersPacket(24, 30));
    TUser::Type(*S->dbeCdNrBem, "PAT-0042");
    // Leaving the edit is what runs the check; both replies have to be queued by then.
    TUser::Focus(*S->depDtOper);

    EXPECT_EQ(Methods(), (std::vector<std::string>{"PesqBemAtivo", "GetDeprBem"}));
    EXPECT_EQ(ArgsOf("PesqBemAtivo"), (std::vector<TRemoteValue>{T("01"), T("PAT-0042")}));
    // The counters are asked for with the internal code "42" from the first reply, not with the
    // typed patrimony code, so the two calls cannot change places.
    EXPECT_EQ(ArgsOf("GetDeprBem"), (std::vector<TRemoteValue>{T("42"), T("01")}));
    // The last call is GetDeprBem; its argument 0, the asset code, goes by reference.
    EXPECT_EQ(rec.Calls().back().Request.ByRef, std::vector<std::size_t>{0});
    EXPECT_EQ(Cli_zep00700::stbemativo, "42");
    EXPECT_EQ(S->cdsDeprBemAtivo->FieldByName("QTMESJADEPBEM").AsFloat(), 24);
    EXPECT_EQ(S->dbeNmNrBem->Text(), "Torno CNC");
    EXPECT_EQ(S->edtBemDepreciado->Text(), "Parcialmente depreciado");
    EXPECT_EQ(S->edtBemDepreciado->Font().Color, clBlue);
    // Texts stand in their edits until the item is next updated from them.
    EXPECT_EQ(S->dbeVrAquisicao->Text(), "1500,5");
    EXPECT_EQ(S->dbeDtIniDepreciacao->Text(), "10/01/2024");
    EXPECT_EQ(Field(*S->cdsItCapa, "VRAQUIBEMATIVO"), "");
    // The two numbers are assigned at once.
    EXPECT_EQ(S->cdsItCapa->FieldByName("QTMESDEPITCANTE").AsFloat(), 120);
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRTAXDEPITCANTE").AsFloat(), 10);

    // Moves the edits' texts into the fields. Both data sets need it: the asset's name belongs to
    // the operation, the other values to the item.
    S->cdsItCapa->UpdateRecord();
    S->cdsTransferContabil->UpdateRecord();
    TDataSet& item = *S->cdsItCapa;
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NMBEMATIVO"), "Torno CNC");
    // Codes are padded to the width of their field: the reply's "42" is stored as "0000000042".
    const std::vector<std::pair<const char*, TValue>> expected = {
        {"CDBEMATIVO", "0000000042"},
        {"VRAQUIBEMATIVO", 1500.5},
        {"VRJADEPBEMATIVO", 300.0},
        {"VRULTDEPBEM", 25.0},
        {"VRFALTADEPBEM", 1200.5},
        {"DTINIDEPRECBEM", Day(2024, 1, 10)},
        {"DTULTDEPBEM", Day(2026, 2, 28)},
        {"DTFINDEPBEM", Day(2030, 12, 31)},
        {"CDGRUPOITCANTE", "000010"},
        {"NMGRUPOANTE", "Máquinas"},
        {"QTMESDEPITCANTE", 120.0},
        {"VRTAXDEPITCANTE", 10.0},
        {"CDTIPDEPITCANTE", "000001"},
        {"NMDEPRECANTE", "Linear"},
        {"INCENTANTE", 2.0},
        {"COEFANTE", 1.5},
        {"VRINIDEPBEM", TValue()}, // not copied
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(item.FieldByName(field).Value(), value) << field;
}

TEST_F(Asset, TypingANewCodeClearsEverythingOfThePreviousAssetAtTheFirstKeystroke) {
    StartNewWithAsset();
    TDataSet& item = *S->cdsItCapa;
    // Fills the new parameters too, as they would otherwise be null already and their clearing
    // would not show. Any text will do, even in the name fields.
    for (const char* field : {"CDGRUPOITCNOVO", "CDTIPDEPITCNOVO", "NMGRUPONOVO", "NMDEPRECNOVO"})
        item.FieldByName(field).SetAsString("000004");
    item.FieldByName("QTMESDEPITCNOVO").SetAsFloat(60);
    item.FieldByName("VRTAXDEPITCNOVO").SetAsFloat(20);
    item.UpdateRecord();
    // Makes sure there is something to clear before the key is pressed.
    ASSERT_EQ(Field(item, "VRAQUIBEMATIVO"), "1500,5");

    // A single character, and the focus stays in the edit: the clearing does not wait for the
    // check on leaving.
    TUser::Type(*S->dbeCdNrBem, "9");
    for (const char* field :
         {"VRAQUIBEMATIVO",  "DTFINDEPBEM",     "VRJADEPBEMATIVO", "VRULTDEPBEM",
          "VRFALTADEPBEM",   "DTINIDEPRECBEM",  "DTULTDEPBEM",     "CDGRUPOITCANTE",
          "NMGRUPOANTE",     "QTMESDEPITCANTE", "VRTAXDEPITCANTE", "CDTIPDEPITCANTE",
          "NMDEPRECANTE",    "CDGRUPOITCNOVO",  "NMGRUPONOVO",     "CDTIPDEPITCNOVO",
          "QTMESDEPITCNOVO", "NMDEPRECNOVO",    "VRTAXDEPITCNOVO", "INCENTANTE",
          "COEFANTE"})
        EXPECT_TRUE(item.FieldByName(field).IsNull()) << field;
    for (TCustomEdit* e :
         std::initializer_list<TCustomEdit*>{S->dbeNmNrBem, S->edtBemDepreciado, S->dbeVrAquisicao,
                                             S->dbeCdGrupoAnte, S->dbeCdNovoGrupo})
        EXPECT_EQ(e->Text(), "") << e->Name();
    EXPECT_TRUE(Methods().empty());
}

TEST_F(Asset, AnUnknownPatrimonyCodeKeepsTheFocusAndFetchesNoCounters) {
    StartNew();
    rec.ClearRecord();
    rec.Reply("PesqBemAtivo", AssetPacket({}));
    // Scripted before the focus moves, since the message appears during that move.
    port.ExpectError("Bem não cadastrado.");
    TUser::Type(*S->dbeCdNrBem, "PAT-9999");
    TUser::Focus(*S->depDtOper);
    EXPECT_EQ(Focused(), S->dbeCdNrBem);
    // With no row there is no internal code to ask the counters for.
    EXPECT_EQ(Methods(), std::vector<std::string>{"PesqBemAtivo"});
}

TEST_F(Asset, ABlankAssetIsRefusedOnlyWhenRequired) {
    StartNew();
    rec.ClearRecord();
    TUser::Focus(*S->dbeCdNrBem);
    // Leaving a blank edit is silent, so the operator can move on; the required check is the one
    // that reports.
    TUser::Focus(*S->depDtOper);
    EXPECT_TRUE(Methods().empty());

    port.ExpectError("Nr. bem deve ser informado.");
    EXPECT_THROW(S->Vd_NrBem(true), EAbort);
    EXPECT_EQ(Focused(), S->dbeCdNrBem);
}

// Remaining is the value still to depreciate in the server's reply; Text and Color are what the
// state edit shows for it.
struct StateCase {
    const char* Name;
    double Remaining;
    const char* Text;
    TColor Color;
};

class DepreciatedState : public TTransfScreenTest,
                         public ::testing::WithParamInterface<StateCase> {};

TEST_P(DepreciatedState, FollowsTheValueStillToDepreciate) {
    TAsset asset;
    // Has to be set before the asset is accepted, as the state is worked out from the reply.
    asset.Remaining = GetParam().Remaining;
    StartNewWithAsset(asset);
    EXPECT_EQ(S->edtBemDepreciado->Text(), GetParam().Text);
    // An empty text has no visible colour, so the colour is compared where there is a text.
    if (*GetParam().Text) {
        EXPECT_EQ(S->edtBemDepreciado->Font().Color, GetParam().Color);
    }
}

// The limit is exactly 0: 0.01 still counts as partly depreciated, 0 as totally, and a value below
// it gets no text.
INSTANTIATE_TEST_SUITE_P(Asset, DepreciatedState,
                         ::testing::Values(StateCase{"Partly", 0.01, "Parcialmente depreciado",
                                                     clBlue},
                                           StateCase{"Totally", 0, "Totalmente depreciado", clRed},
                                           StateCase{"Negative", -3, "", clRed}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Asset, AChoiceInTheLookupShowsCodeAndNameAtOnceAndTheFiguresOnLeaving) {
    StartNew();
    rec.ClearRecord();
    TAsset other;
    other.Patrimony = "PAT-0043";
    other.Code = "43";
    other.Name = "Prensa";
    // Two rows, so that the choice of the last one differs from simply taking the first.
    rec.Reply("PesqBemAtivo", AssetPacket({TAsset{}, other}));
    port.ExpectLookup("Bem", [](TDataSet& ds) {
        ds.Last();
        return true;
    });
    TUser::Click(*S->btnPesqNrBem);
    // The lookup uses the same server method as the check, with "T" in the place of the code.
    EXPECT_EQ(ArgsOf("PesqBemAtivo"), (std::vector<TRemoteValue>{T("01"), T("T")}));
    EXPECT_EQ(S->dbeCdNrBem->Text(), "PAT-0043");
    EXPECT_EQ(S->dbeNmNrBem->Text(), "Prensa");
    EXPECT_EQ(Cli_zep00700::stbemativo, "43");
    EXPECT_EQ(Field(*S->cdsItCapa, "CDBEMATIVO"), "0000000043");
    EXPECT_EQ(S->dbeVrAquisicao->Text(), "");

    // The choice leaves the figures blank; the ordinary check on leaving fetches them, so it needs
    // replies of its own. The edit is focused first so that there is something to leave.
    rec.Reply("PesqBemAtivo", AssetPacket({other}));
    rec.Reply("GetDeprBem", CountersPacket(12, 12));
    TUser::Focus(*S->dbeCdNrBem);
    TUser::Focus(*S->depDtOper);
    EXPECT_EQ(S->dbeVrAquisicao->Text(), "1500,5");
}

TEST_F(Asset, F2OrAltDownInTheAssetEditRunsItsLookupWhileTheButtonIsOffered) {
    StartNew();
    const TShiftState alt{false, false, true};
    // Plain F2 on the first pass, Alt+Down on the second. Each pass queues its own reply and
    // lookup.
    for (TShiftState shift : {TShiftState{}, alt}) {
        rec.Reply("PesqBemAtivo", AssetPacket({TAsset{}}));
        port.ExpectLookup("Bem", [](TDataSet&) { return true; });
        TUser::PressKey(*S->dbeCdNrBem, shift.Alt ? vk::Down : vk::F2, shift);
        EXPECT_EQ(S->dbeCdNrBem->Text(), "PAT-0042");
        EXPECT_EQ(Focused(), S->dbeCdNrBem) << "the button never takes the focus";
    }
    // A button not offered is not run by its key either.
    S->btnPesqNrBem->SetEnabled(false);
    // No lookup is scripted for this key, as none may open.
    TUser::PressKey(*S->dbeCdNrBem, vk::F2);
    EXPECT_EQ(Focused(), S->dbeCdNrBem);
}

// ---- the remaining values by closing kind

struct ClosingCase {
    const char* Name;
    const char* Closing;
    double Value, Rate, Months;
};

class RemainingValues : public TTransfScreenTest,
                        public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(RemainingValues, ComeFromTheBooksTheOperationClosesOn) {
    const ClosingCase& c = GetParam();
    StartNewWithAsset();
    S->cdsTransferContabil->FieldByName("IDTIPOFECHAOPER").SetAsString(c.Closing);
    // The two sets of figures differ in every value, so one taken from the wrong books shows up.
    rec.Reply("GetBemAtiv", RemainingPacket({.Value = 900,
                                             .Months = 96,
                                             .Rate = 12.5,
                                             .FiscalValue = 800,
                                             .FiscalMonths = 90,
                                             .FiscalRate = 13}));
    // The closing kind is read from the operation, so it must be set before this call. The figures
    // fetched replace those copied from the asset, such as its 120 months and rate of 10.
    S->preenche_campos();
    EXPECT_EQ(ArgsOf("GetBemAtiv"), (std::vector<TRemoteValue>{T("01"), T("42")}));
    TDataSet& item = *S->cdsItCapa;
    EXPECT_EQ(item.FieldByName("VRFALTADEPANTE").AsFloat(), c.Value);
    EXPECT_EQ(item.FieldByName("VRTAXDEPITCANTE").AsFloat(), c.Rate);
    EXPECT_EQ(item.FieldByName("QTMESDEPITCANTE").AsFloat(), c.Months);
}

INSTANTIATE_TEST_SUITE_P(Asset, RemainingValues,
                         ::testing::Values(ClosingCase{"Accounting", "C", 900, 12.5, 96},
                                           ClosingCase{"Fiscal", "F", 800, 13, 90}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
