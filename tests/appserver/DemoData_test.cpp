/*
 * Migrates a fresh database for each product, fills it with demo data and checks the result,
 * mostly through CheckInvariants, which returns one message per broken rule and an empty list when
 * all hold. The DemoData tests share a fixture that leaves the schema migrated but unseeded, so
 * each test seeds with its own options or, for processing, uses a TModuleClient with its own
 * database. The constraint tests at the end skip the demo data and send single bad statements to a
 * migrated schema, comparing the kind of error raised.
 */
#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "platform/data/Format.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestParams.h"

#include <gtest/gtest.h>

using plat::TValue;
using zep::server::EDbError;
using zep::server::TProduct;

namespace {

class DemoData : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        // A skip here also keeps the test body from running, so no test sees the null pointers
        // left behind.
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        testDb_ = std::make_unique<zeptest::TTestDatabase>(GetParam());
        db_ = testDb_->Connect();
        zep::server::Migrate(*db_);
    }
    // Dereferences the row unchecked, so it suits only queries that return one, as COUNT(*)
    // without GROUP BY does.
    double Count(const std::string& sql, const std::vector<TValue>& params = {}) {
        return db_->QueryOne(sql, params)->at(0).Float();
    }
    std::unique_ptr<zeptest::TTestDatabase> testDb_;
    // Declared after testDb_, so the connection closes before the test database is torn down.
    std::unique_ptr<zep::server::TDatabase> db_;
};

TEST_P(DemoData, MigrationIsIdempotentAndRecordsItsVersion) {
    EXPECT_EQ(zep::server::SchemaVersion(*db_), zep::db::LatestVersion());
    // SetUp has already migrated, so this second run must report no step applied.
    EXPECT_TRUE(zep::server::Migrate(*db_).empty());
}

TEST_P(DemoData, SeededFiguresObeyTheInvariants) {
    zep::server::TDemoOptions options;
    options.Password = "demo";
    zep::server::SeedDemo(*db_, options);
    EXPECT_EQ(zep::server::CheckInvariants(*db_), std::vector<std::string>{});
    // Default options give 300 assets over all companies, of which 200 belong to company 01, as
    // the batch query test shows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BEMATIVO"), 300);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BEMATIVO WHERE DTBAIXATOTABEMA IS NOT NULL"), 2);
    EXPECT_GT(Count("SELECT COUNT(*) FROM BEMATIVO WHERE VRFALTADEPBEM = 0 AND QTMESDEPBEM > 0"),
              0);
    for (const char* situation : {"1", "2", "4"})
        EXPECT_GT(
            Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE IDSITCAPAOPER = ?", {TValue(situation)}),
            0)
            << situation;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LOTECTBL WHERE IDLIBLOTECTBL = 'S'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRUPOBEM WHERE IDDEPRECIAGRBEM = 'S' AND "
                    "IDDEPRECIAFISC = 'N' AND CDEMPRESA = '01'"),
              1);
    // A second seeding would duplicate everything: refused, nothing added.
    EXPECT_THROW(zep::server::SeedDemo(*db_, options), plat::EOperatorError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BEMATIVO"), 300);
}

TEST_P(DemoData, GeneratedAssetsContinueTheCodesAndKeepTheInvariants) {
    zep::server::TDemoOptions options;
    options.Password = "demo";
    options.AssetsFirstCompany = 10;
    options.AssetsSecondCompany = 1;
    zep::server::SeedDemo(*db_, options);
    // The seeding took codes 0000000001 to 0000000010 for company 01, so the first of the 250
    // generated codes must be 0000000011. Restarting at 1 would collide with the seeded assets.
    const auto codes = zep::server::GenerateAssets(*db_, "01", 250);
    ASSERT_EQ(codes.size(), 250u);
    EXPECT_EQ(codes.front(), "0000000011");
    EXPECT_EQ(zep::server::CheckInvariants(*db_), std::vector<std::string>{});
}

TEST_P(DemoData, TheBatchQueriesMatchCodesBySubstringOnBothProducts) {
    zep::server::TDemoOptions options;
    options.Password = "demo";
    zep::server::SeedDemo(*db_, options);
    // The asset query of the batch run, as the module sends it.
    const char* sql =
        "SELECT CDBEMATIVO, QTATUABEMATIVO, CDGRUPOBEM, QTMESDEPBEM,VRTAXANODEPBEM, "
        "VRFALTADEPBEM,CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = ? AND "
        "((INSTR(?, CDGRUPOBEM) <> 0) OR (? = 'T')) AND ((INSTR(?, CDBEMATIVO) <> 0) OR (? = 'T')) "
        "AND ((INSTR(?, CDFILIAL) <> 0) OR (? = 'T')) ORDER BY CDPATRIBEMATIVO";
    // Each list is bound twice, once as the text INSTR searches and once for the comparison with
    // 'T'. Passing "T" finds no code, but makes the second half of the OR true, so that filter
    // lets every row through. The order of the values must follow the question marks in the SQL.
    auto run = [&](const std::string& groups, const std::string& assets,
                   const std::string& branches) {
        return db_->Query(sql, {TValue("01"), TValue(groups), TValue(groups), TValue(assets),
                                TValue(assets), TValue(branches), TValue(branches)});
    };
    EXPECT_EQ(run("T", "T", "T").size(), 200u);
    // Lists are separated: codes of one width run together would match across their borders.
    const auto listed = run("T", "0000000002;0000000003", "T");
    // Exactly two rows show that the separator works. Without it the list would read
    // 00000000020000000003, whose second to eleventh characters spell 0000000020, and asset 20
    // would match as well.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0][0].Text(), "0000000002"); // a code, still text with its zeros
    for (const auto& row : run("000002;000003", "T", "0001"))
        EXPECT_TRUE(row[2].Text() == "000002" || row[2].Text() == "000003");
}

/// The seeded pending operations pass every check of processing whatever day of the month the
/// demo was seeded on, and processing them, a fiscal revaluation of the remaining value
/// included, keeps the invariants.
TEST_P(DemoData, PendingOperationsProcessOnAnyDayOfTheMonthAndKeepTheInvariants) {
    const plat::TDateTime today = plat::TClock::Today();
    const auto p = today.Decode();
    const plat::TDateTime first = plat::TDateTime::Encode(p.year, p.month, 1);
    const plat::TDateTime last =
        plat::TDateTime::Encode(p.month == 12 ? p.year + 1 : p.year, p.month % 12 + 1, 1)
            .AddDays(-1);
    // The clock is static and shared with other tests. The destructor restores it even when an
    // exception leaves the test early.
    struct TClockReset {
        ~TClockReset() { plat::TClock::Reset(); }
    } reset;
    // The 1st, the 15th and the last day of the current month.
    for (const plat::TDateTime day : {first, first.AddDays(14), last}) {
        plat::TClock::Set(plat::TDateTime(day.Days() + 0.5)); // noon
        // Created after the clock is set, so the demo is seeded as of the day under test. A new
        // client on each pass also means that no operation is already processed.
        zeptest::TModuleClient client(GetParam(), 12);
        EXPECT_EQ(zep::server::CheckInvariants(client.Db()), std::vector<std::string>{});
        // The fiscal revaluation restates the remaining value too, below what is left.
        client.Db().Exec("UPDATE ITCAPAOPERABEM SET VRFALTADEPNOVO = (SELECT VRFALTDEPBEMFIS / 2 "
                         "FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = '0000000003') "
                         "WHERE NRSEQCAPAOPEBEM = '0000000002'",
                         {});
        // ErrorOf gives an empty text when the call succeeds, so a refusal shows its message along
        // with the operation and the day.
        for (const char* number : {"0000000001", "0000000002"})
            EXPECT_EQ(zeptest::ErrorOf([&] {
                          client.Call("SetProcessar",
                                      {zeptest::Txt("01"), zeptest::Txt(""), zeptest::Txt(number),
                                       zeptest::Txt("R"), zeptest::Txt("000000000002")});
                      }),
                      "")
                << number << " on " << plat::DateToText(day);
        // Processed transfers need their entries for the invariants: operation 1 has none yet.
        client.Db().Exec("INSERT INTO CTBLITCAPAOPER SELECT CDEMPRESA, IDSIMULOPERABEM, "
                         "'0000000001', '0000000001', NRSEQCTBLITCAPA, IDTIPOOPERCONT, "
                         "VRCONTCTBLITC, DTINCCTBLITC, CDOPEATUCTBLITC, CDOPEINCCTBLITC, "
                         "DTATUOPECTBLITC, CDHISTPADR, LOCATE, CDCONTCTBL FROM CTBLITCAPAOPER "
                         "WHERE NRSEQCAPAOPEBEM = '0000000003'",
                         {});
        EXPECT_EQ(zep::server::CheckInvariants(client.Db()), std::vector<std::string>{})
            << plat::DateToText(day);
    }
}

// A revaluation is checked against the months and value its closing kind's books still had to
// depreciate: those are its old figures, as the screen stores them, and what the screen shows as
// the old remaining life. A processed one is compared with the asset as its snapshot kept it.
TEST_P(DemoData, RevaluationsCarryTheOldFiguresOfTheirClosingKind) {
    zep::server::TDemoOptions options;
    options.Password = "demo";
    options.AssetsFirstCompany = 12;
    zep::server::SeedDemo(*db_, options);
    struct TOld {
        const char* Item;
        const char* Accounting;
        const char* Fiscal;
    };
    // Counts the comparisons made, since a query returning no operations would otherwise let the
    // test pass without checking anything.
    int checked = 0;
    for (const zep::server::TRow& op :
         db_->Query("SELECT C.NRSEQCAPAOPEBEM, C.IDTIPOFECHAOPER FROM CAPAOPERABEM C WHERE "
                    "C.CDEMPRESA = '01' AND C.IDIDENTCAPAOPER = '06' ORDER BY C.NRSEQCAPAOPEBEM",
                    {})) {
        const std::string number = op[0].Text();
        const bool fiscal = op[1].Text() == "F";
        for (const TOld& o : {TOld{"QTMESDEPITCANTE", "QTMESFALTADBEM", "QTMESFALTDBEMFIS"},
                              TOld{"VRFALTADEPANTE", "VRFALTADEPBEM", "VRFALTDEPBEMFIS"},
                              TOld{"VRTAXDEPITCANTE", "VRTAXANODEPBEM", "VRTXANODEPBEMFI"}}) {
            // Closing kind F compares with the fiscal column of the asset, and other kinds with
            // the accounting one.
            const std::string column = fiscal ? o.Fiscal : o.Accounting;
            // The column name is used twice: joined into the SQL to read the asset, and bound as a
            // value to find its snapshot row. The snapshot condition sits in the LEFT JOIN, not in
            // the WHERE, so a pending operation keeps its row with a null VRANTERIOR and COALESCE
            // falls back to the asset's present value. A processed one takes the snapshot, because
            // processing has changed the asset since.
            const auto row = db_->QueryOne(
                std::string("SELECT I.") + o.Item + ", COALESCE(S.VRANTERIOR, B." + column +
                    ") FROM ITCAPAOPERABEM I JOIN BEMATIVO B ON B.CDEMPRESA = I.CDEMPRESA "
                    "AND B.CDBEMATIVO = I.CDBEMATIVO LEFT JOIN SNAPPROCBEM S ON S.CDEMPRESA "
                    "= I.CDEMPRESA AND S.NRSEQCAPAOPEBEM = I.NRSEQCAPAOPEBEM AND "
                    "S.NMCOLUNABEM = ? WHERE I.CDEMPRESA = '01' AND I.NRSEQCAPAOPEBEM = ?",
                {TValue(column), TValue(number)});
            ASSERT_TRUE(row) << number;
            // Both sides are turned into text, so the comparison does not depend on the type each
            // column comes back as.
            EXPECT_EQ(plat::ValueToText((*row)[0]), plat::ValueToText((*row)[1]))
                << number << " " << o.Item << " against " << column;
            ++checked;
        }
    }
    // Two revaluations in company 01 times three pairs of columns.
    EXPECT_EQ(checked, 6) << "the fiscal revaluation pending and the accounting one processed";
}

TEST_P(DemoData, InvariantsNameAProcessedOperationWithoutItsSnapshotOrBalance) {
    zep::server::TDemoOptions options;
    options.Password = "demo";
    options.AssetsFirstCompany = 12;
    zep::server::SeedDemo(*db_, options);
    // Two separate kinds of damage: operation 5 loses its snapshot, and one entry of operation 3
    // grows by 1, so that its entries no longer agree.
    db_->Exec("DELETE FROM SNAPPROCBEM WHERE NRSEQCAPAOPEBEM = '0000000005'", {});
    db_->Exec("UPDATE CTBLITCAPAOPER SET VRCONTCTBLITC = VRCONTCTBLITC + 1 WHERE "
              "NRSEQCAPAOPEBEM = '0000000003' AND NRSEQCTBLITCAPA = '001'",
              {});
    // The whole list is compared, so undamaged operations must not be named, and operation 3 must
    // come before operation 5 although it was damaged second.
    EXPECT_EQ(zep::server::CheckInvariants(*db_),
              (std::vector<std::string>{
                  "operação 01/0000000003: transferência processada sem contabilização que confere",
                  "operação 01/0000000005: processada sem os valores anteriores do bem"}));
}

struct ConstraintCase {
    const char* Name;
    const char* Sql;
    EDbError::TKind Kind;
};

class SchemaConstraints : public testing::TestWithParam<std::tuple<TProduct, ConstraintCase>> {};

TEST_P(SchemaConstraints, RefuseValuesOutsideTheirDomains) {
    const auto [product, c] = GetParam();
    // The fixture has no SetUp, so the product check and the database set-up happen in the body.
    ZEP_SKIP_UNLESS_PRODUCT(product);
    zeptest::TTestDatabase testDb(product);
    auto db = testDb.Connect();
    zep::server::Migrate(*db);
    // Rows the cases rely on: company 01 is the one duplicated and the parent of the group, while
    // type 000009 is the only type, which leaves 000006 without a parent.
    db->ExecScript("INSERT INTO EMPRESA VALUES ('01', 'Empresa'); "
                   "INSERT INTO TIPOOPERBEM VALUES ('01', '000009', 'Transf.', '09')");
    try {
        db->ExecScript(c.Sql);
        // Reached only if the statement raised nothing. An exception of another type is not caught
        // here and fails the test too.
        ADD_FAILURE() << c.Name << " was accepted";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Kind(), c.Kind) << e.what();
    }
}

// Each statement is meant to break one constraint alone, so the expected kind is unambiguous. A
// case added here must respect the other constraints, or the two products might report different
// ones first.
const ConstraintCase kConstraintCases[] = {
    {"ShortCompanyCode", "INSERT INTO EMPRESA VALUES ('1', 'X')", EDbError::TKind::Check},
    {"DuplicateCompany", "INSERT INTO EMPRESA VALUES ('01', 'X')", EDbError::TKind::Unique},
    {"MotiveOfUnknownType", "INSERT INTO MOTIVOOPER VALUES ('01', '000006', '000001', 'M')",
     EDbError::TKind::ForeignKey},
    {"GroupFlagOutsideDomain",
     "INSERT INTO GRUPOBEM VALUES ('01', '000001', 'G', 60, 'X', 'S', 60)", EDbError::TKind::Check},
    {"MissingName", "INSERT INTO EMPRESA (CDEMPRESA) VALUES ('02')", EDbError::TKind::NotNull},
};

INSTANTIATE_TEST_SUITE_P(Products, DemoData, zeptest::BothProducts(), zeptest::ProductName);
// Combine runs each case on each product, giving a separately named test for every pair.
INSTANTIATE_TEST_SUITE_P(Products, SchemaConstraints,
                         testing::Combine(zeptest::BothProducts(),
                                          testing::ValuesIn(kConstraintCases)),
                         zeptest::ProductCaseName());

} // namespace
