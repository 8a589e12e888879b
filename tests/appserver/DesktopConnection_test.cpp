// The desktop's own connection, on which the screens' lookup queries run, can read what they
// name and nothing it could harm or learn a secret from.

#include "tests/appserver/TestServer.h"

#include "platform/data/Format.h"
#include "platform/sql/Connection.h"

#include <gtest/gtest.h>

using namespace zeptest;
using zep::server::TProduct;

namespace {

class DesktopConnection : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
        const auto& s = client_->Database().Settings();
        // As the shell and zep-batch open it: read-only on SQLite; on PostgreSQL the desktop's
        // role, though the connection string names the database owner.
        desktop_ = plat::OpenDesktopDatabase(GetParam() == TProduct::SQLite ? s.Path : s.ConnInfo);
    }
    std::unique_ptr<TModuleClient> client_;
    std::unique_ptr<plat::TDbConnection> desktop_;
};

TEST_P(DesktopConnection, ReadsTheLookupTablesAndWritesNothing) {
    EXPECT_EQ(
        desktop_->Query("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = '01'").Rows.at(0).at(0),
        plat::TValue("Zep Indústria de Máquinas Ltda"));
    EXPECT_FALSE(desktop_->Query("SELECT CDGRUPOBEM FROM GRUPOBEM").Rows.empty());
    EXPECT_THROW(desktop_->Execute("UPDATE EMPRESA SET NMEMPRESA = 'x'"), plat::ESqlError);
    EXPECT_THROW(desktop_->Execute("DELETE FROM SESSAOOPERADOR"), plat::ESqlError);
    EXPECT_THROW(desktop_->Execute("INSERT INTO ACESSOEMPRESA (CDOPERADOR, CDEMPRESA, "
                                   "DTINCACESSO) VALUES ('000000000003', '02', '2026-01-01')"),
                 plat::ESqlError);
    EXPECT_EQ(client_->Db().QueryOne("SELECT COUNT(*) FROM SESSAOOPERADOR")->at(0).Float() > 0,
              true);
}

// The batch screen's branch and asset lists and its run read these on the desktop's connection.
TEST_P(DesktopConnection, ReadsTheBranchesAndAssetsTheBatchScreenLists) {
    EXPECT_FALSE(desktop_
                     ->Query("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDEMPRESA = '01' ORDER "
                             "BY CDFILIAL")
                     .Rows.empty());
    EXPECT_FALSE(desktop_
                     ->Query("SELECT CDBEMATIVO, CDPATRIBEMATIVO, NMBEMATIVO, QTATUABEMATIVO, "
                             "CDGRUPOBEM, QTMESDEPBEM, VRTAXANODEPBEM, VRFALTADEPBEM, CDTIPODEPREC "
                             "FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDFILIAL <> '' ORDER BY "
                             "CDPATRIBEMATIVO")
                     .Rows.empty());
}

// A file can be read by whoever may open it, so only the server's own product can keep the
// sessions and hashes from the desktop.
TEST_P(DesktopConnection, OnPostgreSQLSeesNoSessionsPasswordsOrOperations) {
    if (GetParam() != TProduct::PostgreSQL)
        GTEST_SKIP() << "an SQLite file has no roles";
    for (const char* query :
         {"SELECT COUNT(*) FROM SESSAOOPERADOR", "SELECT COUNT(*) FROM ACESSOOPERADOR",
          "SELECT COUNT(*) FROM CAPAOPERABEM", "SELECT COUNT(*) FROM ITCAPAOPERABEM",
          "SELECT COUNT(*) FROM ACESSOEMPRESA",
          // An asset's figures beyond what the lists and the run read.
          "SELECT VRAQUIBEMATIVO FROM BEMATIVO", "SELECT * FROM BEMATIVO"}) {
        try {
            desktop_->Query(query);
            ADD_FAILURE() << query;
        } catch (const plat::ESqlError& e) {
            EXPECT_EQ(e.Kind(), plat::TSqlErrorKind::Denied) << query;
            EXPECT_EQ(std::string(e.what()).find("permission"), std::string::npos)
                << "in Portuguese: " << e.what();
        }
    }
}

// The role holds against a user named in the connection string.
TEST_P(DesktopConnection, OnPostgreSQLLogsInAsTheDesktopRoleWhateverUserIsNamed) {
    if (GetParam() != TProduct::PostgreSQL)
        GTEST_SKIP() << "an SQLite file has no roles";
    const auto& s = client_->Database().Settings();
    const std::string owner =
        plat::ValueToText(client_->Db().QueryOne("SELECT current_user")->at(0));
    for (const std::string& database : {s.ConnInfo, s.ConnInfo + " user=" + owner}) {
        SCOPED_TRACE(database);
        auto desktop = plat::OpenDesktopDatabase(database);
        EXPECT_EQ(plat::ValueToText(desktop->Query("SELECT current_user").Rows.at(0).at(0)),
                  plat::kDesktopRole);
    }
}

INSTANTIATE_TEST_SUITE_P(Products, DesktopConnection, BothProducts(), ProductName);

} // namespace
