#include "appserver/Schema.h"
#include "db/Migrations.h"
#include "platform/data/Format.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestParams.h"

#include <gtest/gtest.h>

#include <algorithm>

using plat::TValue;
using zep::server::TProduct;

namespace {

/// The operator's message of what `f` refused, or "" when it passed.
std::string Refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const plat::EOperatorError& e) {
        return e.what();
    }
    return "";
}

/// A database as an older server left it: some of this binary's files run, and only versions
/// recorded, as servers recorded them before files were recorded by name.
struct TOlderSequence {
    const char* Name;
    std::vector<std::string> FilesRun;
    std::vector<int> VersionsRecorded;
    std::vector<std::string> Lacking;
};
void PrintTo(const TOlderSequence& s, std::ostream* os) {
    *os << s.Name;
}

class Migrations : public testing::TestWithParam<std::tuple<TProduct, TOlderSequence>> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(Product());
        testDb_ = std::make_unique<zeptest::TTestDatabase>(Product());
        db_ = testDb_->Connect();
    }
    TProduct Product() const { return std::get<0>(GetParam()); }
    const TOlderSequence& Sequence() const { return std::get<1>(GetParam()); }

    /// Leaves the database as the older sequence did.
    void MakeOlder() {
        const auto files = zep::db::MigrationsFor(Product());
        for (const std::string& name : Sequence().FilesRun) {
            const auto it = std::find_if(files.begin(), files.end(),
                                         [&](const auto& m) { return m.Name == name; });
            ASSERT_NE(it, files.end()) << name;
            db_->ExecScript(it->Sql);
        }
        db_->ExecScript("CREATE TABLE VERSAOESQUEMA (NRVERSAOESQUEMA INTEGER NOT NULL, "
                        "DTAPLICESQUEMA TIMESTAMP NOT NULL, PRIMARY KEY (NRVERSAOESQUEMA))");
        for (int v : Sequence().VersionsRecorded)
            db_->Exec("INSERT INTO VERSAOESQUEMA VALUES (?, ?)",
                      {TValue(v), TValue(plat::TClock::Now())});
    }
    bool HasColumn(const std::string& table, const std::string& column) {
        try {
            db_->Query("SELECT " + column + " FROM " + table + " WHERE 1 = 0");
            return true;
        } catch (const zep::server::EDbError&) {
            return false;
        }
    }

    std::unique_ptr<zeptest::TTestDatabase> testDb_;
    std::unique_ptr<zep::server::TDatabase> db_;
};

TEST_P(Migrations, AnOlderSequenceIsFoundLackingAndMended) {
    MakeOlder();
    // The highest version recorded is 3, which older servers took for "all of 1 to 3".
    ASSERT_EQ(zep::server::SchemaVersion(*db_), 3);
    EXPECT_NE(Refusal([&] { zep::server::CheckSchema(*db_); }).find("execute zep-server migrate"),
              std::string::npos);

    const auto applied = zep::server::Migrate(*db_);
    for (const std::string& lacking : Sequence().Lacking)
        EXPECT_NE(std::find(applied.begin(), applied.end(), lacking), applied.end()) << lacking;
    // Files whose objects were there are recorded, not run again.
    EXPECT_EQ(std::find(applied.begin(), applied.end(), "0001_schema.sql"), applied.end());
    EXPECT_TRUE(HasColumn("CAPAOPERABEM", "NRORDPROCBEM"));
    EXPECT_TRUE(HasColumn("SNAPPROCBEM", "NMCOLUNABEM"));
    EXPECT_TRUE(HasColumn("CHAVEESCRITA", "DSCHAVEESCRITA"));
    EXPECT_TRUE(HasColumn("NUMEROEMITIDO", "NRPRISEQNUMERO"));
    EXPECT_TRUE(HasColumn("ACESSOEMPRESA", "CDEMPRESA"));
    EXPECT_NO_THROW(zep::server::CheckSchema(*db_));
    EXPECT_TRUE(zep::server::Migrate(*db_).empty());
}

const TOlderSequence kSequences[] = {
    // 0003 reached before 0002_processing.sql existed.
    {"ThirdBeforeSecond",
     {"0001_schema.sql", "0003_grants.sql", "0003_issued_numbers.sql"},
     {1, 3},
     {"0002_processing.sql"}},
    // Recorded as version 3 when 0003_grants.sql was the only file of that version.
    {"OnlyGrantsAsThird",
     {"0001_schema.sql", "0003_grants.sql"},
     {1, 3},
     {"0002_processing.sql", "0003_issued_numbers.sql"}},
};

INSTANTIATE_TEST_SUITE_P(Products, Migrations,
                         testing::Combine(zeptest::BothProducts(), testing::ValuesIn(kSequences)),
                         [](const auto& info) {
                             return std::string(plat::ProductName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).Name;
                         });

class MigrationRecords : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        testDb_ = std::make_unique<zeptest::TTestDatabase>(GetParam());
        db_ = testDb_->Connect();
    }
    std::unique_ptr<zeptest::TTestDatabase> testDb_;
    std::unique_ptr<zep::server::TDatabase> db_;
};

TEST_P(MigrationRecords, EveryFileIsRecordedOnceAndAChangedOrUnknownOneIsRefused) {
    const auto files = zep::db::MigrationsFor(GetParam());
    EXPECT_EQ(zep::server::Migrate(*db_).size(), files.size());
    EXPECT_NO_THROW(zep::server::CheckSchema(*db_));
    EXPECT_TRUE(zep::server::Migrate(*db_).empty());

    db_->Exec("UPDATE MIGRACAOESQUEMA SET DSHASHMIGRACAO = ? WHERE NMARQMIGRACAO = ?",
              {TValue(std::string(64, '0')), TValue("0002_processing.sql")});
    for (auto step : {+[](zep::server::TDatabase& d) { zep::server::Migrate(d); },
                      +[](zep::server::TDatabase& d) { zep::server::CheckSchema(d); }})
        EXPECT_NE(Refusal([&] { step(*db_); }).find("0002_processing.sql gravada no banco"),
                  std::string::npos);

    db_->Exec("DELETE FROM MIGRACAOESQUEMA WHERE NMARQMIGRACAO = ?",
              {TValue("0002_processing.sql")});
    db_->Exec(
        "INSERT INTO MIGRACAOESQUEMA VALUES (?, ?, ?)",
        {TValue("9999_future.sql"), TValue(std::string(64, '0')), TValue(plat::TClock::Now())});
    EXPECT_NE(Refusal([&] { zep::server::Migrate(*db_); }).find("9999_future.sql"),
              std::string::npos);
}

TEST_P(MigrationRecords, AFileAppliedOnlyInPartIsRefusedAndNothingChanges) {
    const auto files = zep::db::MigrationsFor(GetParam());
    for (const auto& m : files)
        if (m.Version == 1)
            db_->ExecScript(m.Sql);
    db_->ExecScript("ALTER TABLE CAPAOPERABEM ADD COLUMN NRORDPROCBEM INTEGER");
    db_->ExecScript("CREATE TABLE VERSAOESQUEMA (NRVERSAOESQUEMA INTEGER NOT NULL, "
                    "DTAPLICESQUEMA TIMESTAMP NOT NULL, PRIMARY KEY (NRVERSAOESQUEMA))");
    db_->Exec("INSERT INTO VERSAOESQUEMA VALUES (1, ?)", {TValue(plat::TClock::Now())});

    const std::string refusal = Refusal([&] { zep::server::Migrate(*db_); });
    EXPECT_NE(refusal.find("0002_processing.sql está aplicada só em parte"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("tabela SNAPPROCBEM"), std::string::npos) << refusal;
    EXPECT_FALSE(db_->QueryOne("SELECT 1 FROM MIGRACAOESQUEMA").has_value());
}

INSTANTIATE_TEST_SUITE_P(Products, MigrationRecords, zeptest::BothProducts(), zeptest::ProductName);

TEST(MigrationObjects, AreReadFromTheStatementsOutsideComments) {
    const auto objects = zep::db::ObjectsOf("-- CREATE TABLE NOTME (A INT);\n"
                                            "create table if not exists Alfa (A INT);\n"
                                            "ALTER TABLE alfa ADD COLUMN Beta INTEGER\n"
                                            "    CONSTRAINT FK_X REFERENCES Gama (G);\n"
                                            "ALTER TABLE ALFA ADD Delta INTEGER;\n"
                                            "CREATE UNIQUE INDEX UQ_ALFA ON ALFA (BETA);\n"
                                            "CREATE INDEX IX_ALFA ON ALFA (DELTA);\n");
    EXPECT_EQ(objects.Tables, std::vector<std::string>{"ALFA"});
    using TColumn = std::pair<std::string, std::string>;
    EXPECT_EQ(objects.Columns, (std::vector<TColumn>{{"ALFA", "BETA"}, {"ALFA", "DELTA"}}));
    EXPECT_EQ(objects.Indexes, (std::vector<std::string>{"UQ_ALFA", "IX_ALFA"}));
}

} // namespace
