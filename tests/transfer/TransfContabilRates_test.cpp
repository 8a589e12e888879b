// The new rate of a revaluation, the checks of the revaluation box and its key handling.

#include "tests/transfer/TransfOperationSteps.h"

using namespace plat;
using namespace transftest;

namespace {

using Revaluation = TOperationSteps;

struct RateCase {
    const char* Name;
    const char* Life;  ///< typed remaining life ("" leaves it)
    const char* Value; ///< typed remaining value
    double Incentive, Coefficient;
    char Closing;
    double Rate, StoredMonths;
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.Name; }
};

class RevaluationRate : public TOperationSteps, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RevaluationRate, IsDerivedFromTheRemainingLifeIncentiveAndCoefficient) {
    const RateCase& c = GetParam();
    TypeRevaluation(c.Incentive, c.Coefficient, c.Closing, {});
    if (*c.Life)
        TypeLife(c.Life);
    if (*c.Value)
        TUser::Type(*S->dbeVrRes, c.Value);
    TUser::Focus(*S->depDtOper);
    rec.ClearRecord();
    Confirm({{"000123", "42", "06", std::string(1, static_cast<char>(std::toupper(c.Closing)))}});

    ASSERT_EQ(CallsOf("SetTransContabil"), 1);
    const TSent item = Sent(LastStore()[1]);
    EXPECT_DOUBLE_EQ(item("VRTAXDEPITCNOVO").Float(), c.Rate) << "unrounded";
    EXPECT_EQ(item("QTMESDEPITCNOVO"), TValue(c.StoredMonths));
    EXPECT_EQ(LastStore()[2], T("R"));
    EXPECT_EQ(CallsOf("Calculo_ZEP"), 0) << "a revaluation is rated on the screen";
}

// The asset's whole periods are 120 months (accounting) and 100 (fiscal).
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RevaluationRate,
    ::testing::Values(RateCase{"Life48", "48", "", 0, 1, 'c', 25, 48},
                      RateCase{"Life48Incentive10", "48", "", 10, 1, 'c', 27.5, 48},
                      RateCase{"Life48Incentive10Coefficient2", "48", "", 10, 2, 'C', 55, 48},
                      RateCase{"NoLifeAccountingPeriod", "", "500", 0, 1, 'c', 10, 0},
                      RateCase{"NoLifeFiscalPeriod", "", "500", 0, 1, 'f', 12, 0},
                      RateCase{"Life7Unrounded", "7", "", 0, 1, 'c', 100.0 / 7 * 12, 7}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RefusalCase {
    const char* Name;
    const char* Life;  ///< typed and left; "" clears the shown "0" and stays in the field
    const char* Value; ///< typed and left first
    char Closing;
    double Period; ///< the asset's whole accounting period
    const char* Text;
    const char* Focus; ///< the control the operator is sent back to
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }
};

class RevaluationRefusal : public TOperationSteps,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RevaluationRefusal, EndsTheConfirmOnTheDataPageWithNothingStored) {
    const RefusalCase& c = GetParam();
    TRemaining remaining;
    remaining.Period = c.Period;
    TypeRevaluation(0, 1, c.Closing, remaining);
    if (*c.Value)
        TUser::Type(*S->dbeVrRes, c.Value);
    const bool clearLife = c.Life && !*c.Life;
    if (clearLife) {
        TUser::Type(*S->dbeVdUtil, "\b");
    } else {
        if (c.Life)
            TypeLife(c.Life);
        TUser::Focus(*S->depDtOper);
        TUser::ChangePage(*S->pgcDadosOper, *S->tshObservacao);
    }
    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    port.ExpectError(c.Text);
    TUser::Click(*S->sbtConfirmar);

    ExpectNothingStored();
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    ASSERT_NE(Focused(), nullptr);
    EXPECT_EQ(Focused()->Name(), c.Focus);
}

// By the time the full check runs the old figures are those of the closing kind: 96 months still
// to depreciate on the accounting books (of a period of 120) and a remaining value of 900; 90
// months on the fiscal books.
INSTANTIATE_TEST_SUITE_P(
    Checks, RevaluationRefusal,
    ::testing::Values(
        RefusalCase{"NoClosingKind", "48", "", 0, 120, "Tipo da operação deve ser informado.",
                    "cbbTpOper"},
        RefusalCase{"NeitherLifeNorValue", "", "", 'c', 120,
                    "Vida Útil ou Valor deve ser informado para que seja realizada a operação de "
                    "Reavaliação.",
                    "dbeVdUtil"},
        RefusalCase{"LifeAboveTheMonthsStillToDepreciate", "97", "", 'c', 120,
                    "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. ",
                    "dbeVdUtil"},
        // Within the accounting months and the asset's whole period, above the fiscal months.
        RefusalCase{"FiscalLifeAboveTheFiscalMonthsStillToDepreciate", "91", "", 'f', 120,
                    "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. ",
                    "dbeVdUtil"},
        RefusalCase{"ValueAboveOldValue", nullptr, "900,01", 'c', 120,
                    "Valor restante não pode ser maior que a valor inicial de depreciação do bem.",
                    "dbeVrRes"},
        // No remaining life and no period to fall back on: no rate can be derived.
        RefusalCase{"ZeroPeriod", nullptr, "500", 'c', 0,
                    "Vd. Útil Restante [Meses] não pode ser zero.", "dbeVdUtil"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Revaluation, ARevaluationEqualToTheCurrentGroupIsNotRefusedAsUnchanged) {
    TAsset asset;
    asset.Group = "000004";
    asset.Type = "000002";
    StartTyped(false);
    ChooseAsset(asset);
    ChooseClosing('c');
    TypeLife("96"); // exactly the months still to depreciate
    TUser::Focus(*S->depDtOper);
    rec.ClearRecord();
    Confirm({{"000123", "42", "06"}});
    EXPECT_EQ(CallsOf("SetTransContabil"), 1) << "equal remaining life passes too";
}

// The stored revaluation keeps the old figures of its closing kind, not the asset's whole
// period and accounting rate that the asset's full check copies first.
struct OldFiguresCase {
    const char* Name;
    char Closing;
    double Months, Rate, Value;
    friend void PrintTo(const OldFiguresCase& c, std::ostream* os) { *os << c.Name; }
};

class RevaluationOldFigures : public TOperationSteps,
                              public ::testing::WithParamInterface<OldFiguresCase> {};

TEST_P(RevaluationOldFigures, AreTheClosingKindsWhenStored) {
    const OldFiguresCase& c = GetParam();
    TypeRevaluation(0, 1, c.Closing, {});
    TypeLife("48");
    TUser::Focus(*S->depDtOper);
    rec.ClearRecord();
    Confirm({{"000123", "42", "06"}});

    ASSERT_EQ(CallsOf("SetTransContabil"), 1);
    EXPECT_EQ(CallsOf("GetBemAtiv"), 1) << "the closing kind's figures, fetched once more";
    const TSent item = Sent(LastStore()[1]);
    EXPECT_EQ(item("QTMESDEPITCANTE"), TValue(c.Months));
    EXPECT_EQ(item("VRTAXDEPITCANTE"), TValue(c.Rate));
    EXPECT_EQ(item("VRFALTADEPANTE"), TValue(c.Value));
}

INSTANTIATE_TEST_SUITE_P(ByClosingKind, RevaluationOldFigures,
                         ::testing::Values(OldFiguresCase{"Accounting", 'c', 96, 12.5, 900},
                                           OldFiguresCase{"Fiscal", 'f', 90, 13, 800}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- the revaluation box's keys

TEST_F(Revaluation, TheClosingKindIsChosenByItsLetterOnly) {
    TypeRevaluation(0, 1, 0, {});
    rec.Always("GetBemAtiv", Answer(RemainingPacket({})));
    TUser::Type(*S->cbbTpOper, "x");
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDTIPOFECHAOPER"), "");
    TUser::Type(*S->cbbTpOper, "f");
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDTIPOFECHAOPER"), "F");
    EXPECT_EQ(S->cbbTpOper->Text(), "Fiscal");
    TUser::Type(*S->cbbTpOper, "C");
    EXPECT_EQ(S->cbbTpOper->Text(), "Contábil");

    // Leaving it fetches the counters and the old figures of the chosen books.
    rec.ClearRecord();
    TUser::Focus(*S->dbeVdUtil);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"GetDeprBem", "GetBemAtiv"}));
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRFALTADEPANTE").AsFloat(), 900);
    EXPECT_EQ(S->dbeVrResAnt->Field()->FieldName(), "VRFALTADEPANTE");
}

TEST_F(Revaluation, RemainingLifeTakesDigitsAndTheValueOneDecimalSeparator) {
    TypeRevaluation(0, 1, 'c', {});
    TUser::Type(*S->dbeVdUtil, "\b4a-8");
    EXPECT_EQ(S->dbeVdUtil->Text(), "48");
    TUser::Type(*S->dbeVrRes, "12,5.3x");
    EXPECT_EQ(S->dbeVrRes->Text(), "12,53");
    TUser::Type(*S->dbeVrRes, "\b\b\b.7");
    EXPECT_EQ(S->dbeVrRes->Text(), "12.7");
}

} // namespace
