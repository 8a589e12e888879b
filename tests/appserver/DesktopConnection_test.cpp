// The desktop's own connection, on which the screens' lookup queries run, can read what they
// name and nothing it could harm or learn a secret from.

#include "tests/appserver/TestServer.h"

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
        // As the shell opens it: read-only on SQLite, the desktop's role on PostgreSQL.
        desktop_ = GetParam() == TProduct::SQLite
                       ? plat::OpenSQLiteReadOnly(s.Path)
                       : plat::OpenPostgreSQL(s.ConnInfo + " user=zep_desktop");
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

// A file can be read by whoever may open it, so only the server's own product can keep the
// sessions and hashes from the desktop.
TEST_P(DesktopConnection, OnPostgreSQLSeesNoSessionsPasswordsOrOperations) {
    if (GetParam() != TProduct::PostgreSQL)
        GTEST_SKIP() << "an SQLite file has no roles";
    for (const char* table :
         {"SESSAOOPERADOR", "ACESSOOPERADOR", "CAPAOPERABEM", "ITCAPAOPERABEM", "ACESSOEMPRESA"})
        EXPECT_THROW(desktop_->Query(std::string("SELECT COUNT(*) FROM ") + table), plat::ESqlError)
            << table;
}

INSTANTIATE_TEST_SUITE_P(Products, DesktopConnection, BothProducts(), ProductName);

} // namespace
