// The transfer item: the new group and depreciation type, the useful life shown in years and
// months, and the item record's number and stamps.

#include "tests/transfer/TransfScreenFixture.h"

#include "platform/forms/Label.h"

using namespace plat;
using namespace transftest;

namespace {

// Works on the item half of an operation: new group, new depreciation type, the rate and months
// calculated from them, and the values stamped when the item is posted. Typing a code and moving
// to the date field runs its check, and once group and type are both accepted the form requests
// Calculo_ZEP, which RateAnswer must have prepared. Stored operations are loaded as packets
// instead, to check the caption that spells out the useful life. Groups come from the database, so
// checking one sends no server request.
class Item : public TTransfScreenTest {
protected:
    /// The rate calculation's answer for a transfer: new annual rate and months.
    void RateAnswer(double rate, double months) {
        constexpr TFieldType F = TFieldType::Float;
        rec.Always("GetTipoOperac",
                   {Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}},
                           {{"000001", "Tipo", "09"}}),
                    {}});
        // The row holds months first and the rate second, the reverse of the parameters:
        // RateAnswer(20, 60) puts 60 in P_MESES and 20 in P_VIDAUTIL.
        rec.Always("Calculo_ZEP",
                   {Packet({{"P_MESES", F}, {"P_VIDAUTIL", F}}, {{months, rate}}), {}});
    }
    void TypeGroup(const std::string& code) {
        TUser::Type(*S->dbeCdNovoGrupo, code);
        TUser::Focus(*S->depDtOper);
    }
    void TypeDeprecType(const std::string& code) {
        TUser::Type(*S->dbeCdTipoDepNovo, code);
        TUser::Focus(*S->depDtOper);
    }
};

// ---- the useful life as years and months

struct LifeCase {
    const char* Name;
    TValue Months;
    const char* Text;
};

class UsefulLife : public TTransfScreenTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(UsefulLife, IsShownForAStoredTransfer) {
    LoadList({{"5", "42"}}, ItemPacket("1", 100.0, GetParam().Months));
    EXPECT_EQ(S->lblNovoAno->Caption(), GetParam().Text);
}

// Years are the months divided by 12 and the remainder is shown as months: 119 is 9 * 12 + 11, and
// 999 is 83 * 12 + 3. Each part is left out when it is zero, and null reads the same as zero. Only
// a count of one takes the singular.
INSTANTIATE_TEST_SUITE_P(Item, UsefulLife,
                         ::testing::Values(LifeCase{"Empty", TValue(), "( )"},
                                           LifeCase{"Zero", 0.0, "( )"},
                                           LifeCase{"OneMonth", 1.0, "( 1 mês)"},
                                           LifeCase{"Months", 6.0, "( 6 meses)"},
                                           LifeCase{"OneYear", 12.0, "(1 ano )"},
                                           LifeCase{"YearAndMonth", 13.0, "(1 ano, 1 mês)"},
                                           LifeCase{"YearAndMonths", 18.0, "(1 ano, 6 meses)"},
                                           LifeCase{"Years", 24.0, "(2 anos )"},
                                           LifeCase{"YearsAndMonth", 61.0, "(5 anos, 1 mês)"},
                                           LifeCase{"YearsAndMonths", 119.0, "(9 anos, 11 meses)"},
                                           LifeCase{"Longest", 999.0, "(83 anos, 3 meses)"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Item, ARevaluationShowsNoUsefulLifeText) {
    // Both operations get an item with 18 months, so the empty caption for the first comes from
    // its kind "06" and not from a missing value.
    LoadList({{"5", "42", "06"}, {"6", "43"}}, ItemPacket("1", 100.0, 18.0));
    EXPECT_EQ(S->lblNovoAno->Caption(), "");
    // Queued before the row changes, because moving to the second operation loads its item and
    // patrimony.
    rec.Reply("GetItBem", ItemPacket("2", 100.0, 18.0));
    rec.Reply("GetCdPatrBem", PatrimonyPacket("PAT-0043"));
    TUser::MoveRow(*S->dbgPadrao, 1);
    EXPECT_EQ(S->lblNovoAno->Caption(), "(1 ano, 6 meses)");
}

// ---- the new group

struct GroupCase {
    const char* Name;
    const char* Closing; ///< the header's closing kind at the time of the check
    const char* Typed;
    const char* Shown; ///< the group's name, or nullptr when refused
    const char* Error;
};

class NewGroup : public Item, public ::testing::WithParamInterface<GroupCase> {};

// The asset has 24 accounting months and 36 fiscal months already depreciated.
TEST_P(NewGroup, MustDepreciateLongerThanTheAssetAlreadyHas) {
    const GroupCase& c = GetParam();
    StartNewWithAsset(TAsset{}, 24, 36);
    // Selects the count to compare with: "C" the 24 accounting months, "F" the 36 fiscal ones.
    S->cdsTransferContabil->FieldByName("IDTIPOFECHAOPER").SetAsString(c.Closing);
    if (c.Error)
        port.ExpectError(c.Error);
    TypeGroup(c.Typed);
    // The padded code reaches the record even when the group is refused. The fixed five zeros fit
    // only one-digit input.
    EXPECT_EQ(Field(*S->cdsItCapa, "CDGRUPOITCNOVO"), "00000" + std::string(c.Typed));
    if (c.Shown) {
        EXPECT_EQ(Field(*S->cdsItCapa, "NMGRUPONOVO"), c.Shown);
        EXPECT_EQ(Focused(), S->depDtOper);
    } else {
        EXPECT_EQ(Focused(), S->dbeCdNovoGrupo);
    }
    EXPECT_TRUE(Methods().empty()); // groups are read from the database
}

const char* const kLongerLife = "Grupo de bem não pode ter a Vida Útil menor do que a quantidade "
                                "de meses já depreciados para o bem escolhido.";

// The group's life must be strictly longer. Group 3 only equals the months already depreciated and
// is refused under both closing kinds; group 4, one month longer, passes under both.
INSTANTIATE_TEST_SUITE_P(
    Item, NewGroup,
    ::testing::Values(
        // A new operation has no closing kind yet: nothing to compare.
        GroupCase{"NoClosingYet", "", "3", "Veículos", nullptr},
        GroupCase{"AccountingEqual", "C", "3", nullptr, kLongerLife},
        GroupCase{"AccountingOneMonthLonger", "C", "4", "Ferramentas", nullptr},
        GroupCase{"FiscalEqual", "F", "3", nullptr, kLongerLife},
        GroupCase{"FiscalOneMonthLonger", "F", "4", "Ferramentas", nullptr},
        GroupCase{"NotDepreciating", "C", "9", nullptr, "Grupo de bem não cadastrado."},
        GroupCase{"Unknown", "", "7", nullptr, "Grupo de bem não cadastrado."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Item, TheGroupLookupOffersOnlyTheCompanysDepreciatingGroups) {
    StartNewWithAsset();
    std::vector<std::string> offered;
    port.ExpectLookup("Grupo de Bem", [&](TDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next())
            offered.push_back(ds.FieldByName("CDGRUPOBEM").AsString());
        // The loop has run to the end of the data, so the cursor is put back on a row, 000004,
        // before accepting.
        ds.Last();
        return true;
    });
    TUser::Click(*S->btnNovoGrupoBem);
    // Group 9, which is refused when typed because it does not depreciate, must not be offered
    // either.
    EXPECT_EQ(offered, (std::vector<std::string>{"000003", "000004"}));
    EXPECT_EQ(Field(*S->cdsItCapa, "CDGRUPOITCNOVO"), "000004");
    EXPECT_EQ(Field(*S->cdsItCapa, "NMGRUPONOVO"), "Ferramentas");
}

TEST_F(Item, ChangingTheGroupClearsTheCalculatedLifeAndRate) {
    StartNewWithAsset();
    RateAnswer(20, 60);
    TypeGroup("4");
    TypeDeprecType("2");
    ASSERT_EQ(S->cdsItCapa->FieldByName("QTMESDEPITCNOVO").AsFloat(), 60);
    // Set by hand, so that the clearing is tested whatever caption the calculation left.
    S->lblNovoAno->SetCaption("(5 anos )");

    // A single backspace is enough: the old results no longer belong to the edited code, even
    // before the field is left.
    TUser::Type(*S->dbeCdNovoGrupo, "\b");
    for (const char* field : {"NMGRUPONOVO", "QTMESDEPITCNOVO", "VRTAXDEPITCNOVO"})
        EXPECT_TRUE(S->cdsItCapa->FieldByName(field).IsNull()) << field;
    EXPECT_EQ(S->lblNovoAno->Caption(), "");
}

// ---- the new depreciation type

TEST_F(Item, ATypedDepreciationTypeFillsItsNameOnlyAndTheRateFollows) {
    StartNewWithAsset();
    RateAnswer(20, 60);
    TypeGroup("4");
    // Drops the requests made so far, so that only those caused by the depreciation type are
    // counted below.
    rec.ClearRecord();
    TypeDeprecType("2");
    EXPECT_EQ(Field(*S->cdsItCapa, "CDTIPDEPITCNOVO"), "000002");
    EXPECT_EQ(Field(*S->cdsItCapa, "NMDEPRECNOVO"), "Acelerada");
    // Typing a code fills in the name alone; incentive and coefficient arrive only through the
    // lookup.
    EXPECT_TRUE(S->cdsItCapa->FieldByName("INCENTNOVO").IsNull());
    EXPECT_TRUE(S->cdsItCapa->FieldByName("COEFNOVO").IsNull());
    EXPECT_EQ(Methods(), std::vector<std::string>{"Calculo_ZEP"});
}

TEST_F(Item, AChosenDepreciationTypeBringsItsIncentiveAndCoefficient) {
    StartNewWithAsset();
    port.ExpectLookup("Tipo Depreciação",
                      [](TDataSet& ds) { return ds.Locate("CDTIPODEPREC", {"000002"}); });
    TUser::Click(*S->btnNovoTipoDep);
    EXPECT_EQ(Field(*S->cdsItCapa, "NMDEPRECNOVO"), "Acelerada");
    EXPECT_EQ(S->cdsItCapa->FieldByName("INCENTNOVO").AsFloat(), 5);
    EXPECT_EQ(S->cdsItCapa->FieldByName("COEFNOVO").AsFloat(), 2);

    // Typing over it: the incentive and coefficient go with the old code.
    TUser::Type(*S->dbeCdTipoDepNovo, "\b");
    for (const char* field : {"NMDEPRECNOVO", "INCENTNOVO", "COEFNOVO"})
        EXPECT_TRUE(S->cdsItCapa->FieldByName(field).IsNull()) << field;
}

TEST_F(Item, TheDepreciationTypeIsCheckedOnlyWithTheGroupGiven) {
    StartNewWithAsset();
    TypeDeprecType("7"); // no such type, but no group yet either: nothing happens
    EXPECT_TRUE(Methods().empty());

    RateAnswer(20, 60);
    TypeGroup("4");
    port.ExpectError("Tipo de depreciação não cadastrado.");
    // The "7" typed earlier is still in the field. Entering and leaving it again runs the check,
    // this time with a group present.
    TUser::Focus(*S->dbeCdTipoDepNovo);
    TUser::Focus(*S->depDtOper);
    EXPECT_EQ(Focused(), S->dbeCdTipoDepNovo);
    // A rate answer is ready, so the absence of a request comes from the refusal alone.
    EXPECT_TRUE(Methods().empty()) << "no rate for a refused type";
}

struct RequiredCase {
    const char* Name;
    std::function<void(TfrmTransfContabil&)> Check;
    const char* Text;
    TDBEdit* TfrmTransfContabil::*Focus;
};

class RequiredItem : public TTransfScreenTest,
                     public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredItem, AnEmptyCodeIsRefusedOnTheDataPage) {
    StartNewWithAsset();
    // Starts on the other page, since a control on a hidden page cannot take the focus: the check
    // has to bring the data page forward first.
    S->pgcDadosOper->SetActivePage(S->tshObservacao);
    port.ExpectError(GetParam().Text);
    EXPECT_THROW(GetParam().Check(*S), EAbort);
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    EXPECT_EQ(Focused(), S->*GetParam().Focus);
}

INSTANTIATE_TEST_SUITE_P(
    Item, RequiredItem,
    ::testing::Values(RequiredCase{"Group", [](auto& s) { s.Vd_CdGrupoBem(true); },
                                   "Grupo de bem deve ser informado.",
                                   &TfrmTransfContabil::dbeCdNovoGrupo},
                      RequiredCase{"DepreciationType", [](auto& s) { s.Vd_TipoDeprec(true); },
                                   "Tipo de depreciação deve ser informado.",
                                   &TfrmTransfContabil::dbeCdTipoDepNovo}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the item record

TEST_F(Item, APostedItemIsStampedWithTheOperationAndTheOperator) {
    StartNewWithAsset();
    S->cdsItCapa->Post();
    TDataSet& item = *S->cdsItCapa;
    // The quantity 3 goes into both the old and the new field, and the operator is stamped for
    // both inclusion and update. NRSEQCAPAOPEBEM is still null after the post.
    const std::vector<std::pair<const char*, TValue>> expected = {
        {"CDEMPRESA", "01"},          {"IDSIMULOPERABEM", "R"},     {"NRSEQCAPAOPEBEM", TValue()},
        {"NRSEQITCAPAOPE", "7"},      {"QTITCAPAOPEANTE", 3.0},     {"QTITCAPAOPENOVO", 3.0},
        {"VRITCAPAOPERA", 0.0},       {"CDOPEATUITCAPA", "OPER01"}, {"OPERATU", "Operador Um"},
        {"CDOPEINCITCAPA", "OPER01"}, {"OPERINCL", "Operador Um"}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(item.FieldByName(field).Value(), value) << field;
}

TEST_F(Item, AnItemIsNotPostedWithARefusedDepreciationType) {
    StartNewWithAsset();
    RateAnswer(20, 60);
    TypeGroup("4");
    // Set directly, without leaving the field, so it is the post that has to find the bad code.
    S->dbeCdTipoDepNovo->SetText("7");
    port.ExpectError("Tipo de depreciação não cadastrado.");
    EXPECT_THROW(S->cdsItCapa->Post(), EAbort);
    // The refused item stays in insertion, so the operator can correct the code and post again.
    EXPECT_EQ(S->cdsItCapa->State(), TDataSetState::Insert);
}

} // namespace
