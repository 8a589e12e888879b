// A transfer and a revaluation typed from scratch against a real zep-server process on the demo
// data, confirmed, stored and listed as pending.

#include "tests/transfer/OperationEndToEnd.h"

#include "tests/support/TestParams.h"

using namespace plat;
using namespace transftest;

namespace {

using LifeCycleEndToEnd = TOperationEndToEnd;

TEST_P(LifeCycleEndToEnd, ATransferTypedFromScratchIsStoredAndListedPending) {
    const auto assets = FreeAssets(*sql);
    // An empty answer ends the test here, because front() on an empty container is undefined.
    ASSERT_FALSE(assets.empty());
    const auto& asset = assets.front();
    const std::string newGroup = NewGroupFor(*sql, asset);
    ASSERT_FALSE(newGroup.empty());

    TypeTransfer(asset, newGroup);
    EXPECT_EQ(S->dbeIdTipoOper->Text(), "Transferência contábil");
    // Looked at before the click, so the rate must come from typing the group and not from
    // confirming.
    EXPECT_FALSE(S->dbeNovoTaxaAnual->Text().empty()) << "the server rated the new group";
    TUser::Click(*S->sbtConfirmar);

    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[2].Text(), "09");
    EXPECT_EQ(stored[3].Text(), "C");
    EXPECT_EQ(stored[4].Text(), newGroup);
    // The group was picked from the data at run time, so no fixed rate can be expected, only a
    // positive one.
    EXPECT_GT(stored[6].Float(), 0);
}

TEST_P(LifeCycleEndToEnd, ARevaluationTypedFromScratchIsStoredWithTheRateOfItsRemainingLife) {
    const auto assets = FreeAssets(*sql);
    ASSERT_FALSE(assets.empty());
    // The transfer test takes the front asset and this one the back, so with two or more free
    // assets they work on different ones.
    const auto& asset = assets.back();
    const TResultSet type = sql->Query(
        "SELECT NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC WHERE CDEMPRESA = '01' AND "
        "CDTIPODEPREC = :P_TIPO",
        {{"P_TIPO", asset[7].Text()}});
    // Rows[0] is read further down, so exactly one row must match.
    ASSERT_EQ(type.Rows.size(), 1u);

    TypeRevaluation(asset, 'c', "12");
    EXPECT_EQ(S->dbeIdTipoOper->Text(), "Reavaliação");
    TUser::Click(*S->sbtConfirmar);

    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[2].Text(), "06");
    EXPECT_EQ(stored[3].Text(), "C");
    EXPECT_EQ(stored[5].Float(), 12);
    // Over 12 months the remainder goes in one year: 100 % a year, with the old incentive and
    // coefficient applied.
    const double coefficient = type.Rows[0][0].Float(), incentive = type.Rows[0][1].Float();
    // With an incentive of 50 and a coefficient of 2 this is 100 * 1.5 * 2 = 300; with 0 and 1 it
    // stays at 100. The tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(stored[6].Float(), 100 * (1 + incentive / 100) * coefficient, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Products, LifeCycleEndToEnd,
                         ::testing::Values(zep::server::TProduct::SQLite,
                                           zep::server::TProduct::PostgreSQL),
                         zeptest::ProductName);

} // namespace
