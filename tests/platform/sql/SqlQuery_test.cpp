/*
 * Checks TSqlQuery from statement to rows: SQL is set, parameters are filled by name, Open exposes
 * the result as a data set and ExecSQL only changes rows. The TEST_P cases run on SQLite and
 * PostgreSQL, each against a freshly made EMPRESA table of two rows. The SqlQueryParams cases do
 * without that fixture and look at how parameters follow edits of the SQL and where a query
 * without a connection of its own finds one.
 */
#include "platform/sql/SqlQuery.h"

#include "tests/platform/sql/TestDb.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

class SqlQuery : public zeptest::TDbTest {
protected:
    void SetUp() override {
        TDbTest::SetUp();
        // When the base skips PostgreSQL for want of a server, db is still null here, and the
        // script below would run through a null pointer.
        if (!db)
            return;
        db->ExecScript("CREATE TABLE EMPRESA (CDEMPRESA VARCHAR(2) PRIMARY KEY, "
                       "NMEMPRESA VARCHAR(40));"
                       "INSERT INTO EMPRESA VALUES ('01', 'Matriz');"
                       "INSERT INTO EMPRESA VALUES ('02', 'Filial Sul');");
        qry.SetConnection(db.get());
        // 'T' in P_TCDEMPRESA selects every company; with another value only the one whose code is
        // in P_CDEMPRESA comes back.
        qry.SetSQL({"SELECT CDEMPRESA, NMEMPRESA", "  FROM EMPRESA",
                    " WHERE (CDEMPRESA = :P_CDEMPRESA) OR (:P_TCDEMPRESA = 'T')",
                    " ORDER BY CDEMPRESA", " "});
    }

    TSqlQuery qry{"qryEmpresa"};
};

TEST_P(SqlQuery, OpensLikeADataSet) {
    qry.ParamByName("P_CDEMPRESA").SetAsString("");
    qry.ParamByName("P_TCDEMPRESA").SetAsString("T");
    int scrolls = 0;
    qry.AfterScroll = [&](TDataSet&) { ++scrolls; };
    qry.Open();
    EXPECT_EQ(qry.State(), TDataSetState::Browse);
    EXPECT_EQ(qry.RecordCount(), 2);
    EXPECT_EQ(qry.FieldByName("NMEMPRESA").AsString(), "Matriz");
    EXPECT_EQ(qry.Fields(0).Size(), 2);
    // Opening counts as one scroll, onto the first row, however many rows were read.
    EXPECT_EQ(scrolls, 1);

    // Parameter values survive a close; reopening reads afresh.
    qry.Close();
    // The lower-case name reaches the same parameter: with the old 'T' still in force the reopened
    // query would return two rows, not one.
    qry.ParamByName("p_tcdempresa").SetAsString("F");
    qry.ParamByName("P_CDEMPRESA").SetAsString("02");
    qry.Open();
    EXPECT_EQ(qry.RecordCount(), 1);
    EXPECT_EQ(qry.FieldByName("NMEMPRESA").AsString(), "Filial Sul");
}

// Declaring one field limits the data set to it, although the statement returns two columns.
// Comparing addresses shows that Open binds the declared object instead of building another, so
// references to it stay valid.
TEST_P(SqlQuery, DeclaredFieldsKeepTheirSettingsAcrossOpens) {
    TField& name = qry.AddField({"NMEMPRESA", TFieldType::String, 40, "Nome"});
    qry.ParamByName("P_CDEMPRESA").SetAsString("01");
    qry.ParamByName("P_TCDEMPRESA").SetAsString("F");
    qry.Open();
    EXPECT_EQ(qry.FieldCount(), 1);
    EXPECT_EQ(&qry.FieldByName("NMEMPRESA"), &name);
    EXPECT_EQ(name.DisplayLabel(), "Nome");
    EXPECT_EQ(name.AsString(), "Matriz");
}

TEST_P(SqlQuery, RunsTheFormOfTheProductInUse) {
    TSqlQuery q("qryFilial", db.get());
    // The general statement would fail here; each product takes its own or the Oracle form.
    q.SetSQL("SELECT NMEMPRESA FROM TABELA_QUE_NAO_EXISTE");
    q.SetProductSQL("Oracle", "SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = :P_E");
    // Neither product under test is InterBase, so this form must be passed over in favour of the
    // Oracle one.
    q.SetProductSQL("InterBase",
                    "SELECT NMEMPRESA FROM EMPRESA, PARAM(:P_E) E WHERE CDEMPRESA = E.PARAM");
    q.ParamByName("P_E").SetAsString("02");
    q.Open();
    EXPECT_EQ(q.FieldByName("NMEMPRESA").AsString(), "Filial Sul");

    // Once the product in use has a form of its own, that form wins over the Oracle one.
    q.SetProductSQL(GetParam(), "SELECT 'own form' AS NMEMPRESA");
    EXPECT_FALSE(q.Active()) << "a new statement closes the rows of the old one";
    q.Open();
    EXPECT_EQ(q.FieldByName("NMEMPRESA").AsString(), "own form");
    EXPECT_EQ(q.SQLFor(GetParam()), "SELECT 'own form' AS NMEMPRESA");
}

TEST_P(SqlQuery, ExecSqlChangesRowsAndLeavesTheDataSet) {
    TSqlQuery upd("qryUpd", db.get());
    upd.SetSQL("UPDATE EMPRESA SET NMEMPRESA = :P_NM WHERE CDEMPRESA <> :P_CD");
    upd.ParamByName("P_NM").SetAsString("Outra");
    upd.ParamByName("P_CD").SetAsString("01");
    // Only '02' differs from '01', hence one changed row.
    EXPECT_EQ(upd.ExecSQL(), 1);
    EXPECT_FALSE(upd.Active());
    EXPECT_THROW(upd.Open(), EDatabaseMisuse) << "a statement without rows cannot be opened";
    EXPECT_FALSE(upd.Active());
}

// The two failures differ in kind: a parameter left unset is misuse by the caller, while a missing
// table is an error from the database.
TEST_P(SqlQuery, FailedOpenLeavesTheQueryClosed) {
    qry.ParamByName("P_CDEMPRESA").SetAsString("01");
    EXPECT_THROW(qry.Open(), EDatabaseMisuse) << "P_TCDEMPRESA was never set";
    EXPECT_FALSE(qry.Active());
    qry.SetSQL("SELECT X FROM NADA");
    EXPECT_THROW(qry.Open(), ESqlError);
    EXPECT_FALSE(qry.Active());
}

ZEP_INSTANTIATE_ON_BOTH_PRODUCTS(SqlQuery);

// ---- without a database

TEST(SqlQueryParams, OnlyNamesOfTheStatementsAndTheirValuesSurviveAnEdit) {
    TSqlQuery q("qry");
    q.SetSQL("SELECT 1 WHERE :P_A = :P_B");
    q.SetProductSQL("Oracle", "SELECT 1 FROM DUAL WHERE :P_C = 'T'");
    q.ParamByName("P_A").SetAsString("a");
    q.ParamByName("P_C").SetAsString("c");
    EXPECT_THROW(q.ParamByName("P_Z"), EDatabaseMisuse);

    // The parameters are the union of the names in all the forms. P_C survives this edit because
    // the Oracle form still uses it, P_B goes because nothing does, and emptying the Oracle form
    // then drops P_C too.
    q.SetSQL("SELECT :P_A");
    EXPECT_EQ(q.ParamByName("P_A").AsString(), "a");
    EXPECT_EQ(q.ParamByName("P_C").AsString(), "c");
    EXPECT_THROW(q.ParamByName("P_B"), EDatabaseMisuse);
    q.SetProductSQL("Oracle", "");
    EXPECT_THROW(q.ParamByName("P_C"), EDatabaseMisuse);
}

TEST(SqlQueryParams, UsesTheDefaultConnectionAndRefusesToRunWithout) {
    TSqlQuery q("qryX");
    q.SetSQL("SELECT 1 AS UM");
    // Cleared first so that a default left by another test cannot let the query run.
    SetDefaultConnection(nullptr);
    EXPECT_THROW(q.Open(), EDatabaseMisuse);
    auto db = OpenSQLite(":memory:");
    SetDefaultConnection(db.get());
    q.Open();
    EXPECT_EQ(q.FieldByName("UM").AsInteger(), 1);
    q.Close();
    // The default is a raw pointer to the local db, which is destroyed at the end of this test;
    // left set, it would dangle for later ones.
    SetDefaultConnection(nullptr);
}

} // namespace
