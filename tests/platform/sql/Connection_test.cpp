/*
 * Runs the same checks against PostgreSQL and SQLite through one connection interface, covering
 * parameters, result typing, errors, transactions, deadlines and reconnection, and asks GetParam()
 * where the two products differ. The fixture loads four asset rows before a test body runs, three
 * for company 01 and one for company 02, and counts such as 4, 3 and 0 further down are measured
 * against them. Tests that expect a failure usually end with a plain count, which shows both that
 * the data is as it should be and that the connection still works. A few tests at the end stand
 * outside the fixture because they open their own connection.
 */
#include "platform/sql/Connection.h"

#include "platform/data/DataSet.h"
#include "platform/data/Format.h"
#include "platform/sql/Transaction.h"
#include "tests/platform/sql/TestDb.h"
#include "tests/support/ThreadCpu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <thread>

using namespace plat;

namespace {

// The asset table of the suite's batch statements, in types both products read.
constexpr const char* kSchema = R"(
CREATE TABLE BEMATIVO (
  CDEMPRESA VARCHAR(2) NOT NULL,
  CDBEMATIVO VARCHAR(10) NOT NULL,
  CDPATRIBEMATIVO VARCHAR(20),
  NMBEMATIVO VARCHAR(50),
  CDGRUPOBEM VARCHAR(6),
  CDFILIAL VARCHAR(4),
  QTATUABEMATIVO INTEGER,
  VRFALTADEPBEM NUMERIC(15,2),
  VRTAXANODEPBEM DOUBLE PRECISION,
  DTAQUISICAO TIMESTAMP,
  DTBAIXA DATE,
  PRIMARY KEY (CDEMPRESA, CDBEMATIVO));
INSERT INTO BEMATIVO VALUES ('01','0000000001','P1','Torno','000001','0001',1,100.5,10,NULL,NULL);
INSERT INTO BEMATIVO VALUES ('01','0000000002','P2','Fresa','000002','0002',2,200,20,NULL,NULL);
INSERT INTO BEMATIVO VALUES ('01','0000000003','P3','Prensa','000010','0001',3,300,5.5,NULL,NULL);
INSERT INTO BEMATIVO VALUES ('02','0000000004','P4','Serra','000001','0001',4,400,10,NULL,NULL);
)";

class Connection : public zeptest::TDbTest {
protected:
    // The base must run first because it is what provides db. A skip or fatal failure inside the
    // base's SetUp returns only from that function, so this body still runs and has to test db
    // before using it.
    void SetUp() override {
        TDbTest::SetUp();
        if (db)
            db->ExecScript(kSchema);
    }

    // Turns one column into texts in row order, so a query compared with a fixed list needs an
    // ORDER BY. No rows give an empty list, and a column index past the end throws from at()
    // instead of reading beyond the row.
    std::vector<std::string> Column(const TResultSet& r, std::size_t c = 0) {
        std::vector<std::string> out;
        for (const auto& row : r.Rows)
            out.push_back(ValueToText(row.at(c)));
        return out;
    }
};

// ---- named parameters

struct TCompanyCase {
    const char* company;
    // "T" makes the second half of the OR true for all rows; with "F" only the company code
    // decides.
    const char* all;
    std::vector<std::string> assets;
};

// Company 99 owns no rows, so it separates the two halves of the condition: with "F" nothing comes
// back, with "T" all four assets do.
TEST_P(Connection, CodeOrAllTest) {
    const std::vector<TCompanyCase> cases{
        {"01", "F", {"P1", "P2", "P3"}},
        {"02", "F", {"P4"}},
        {"99", "T", {"P1", "P2", "P3", "P4"}},
        {"99", "F", {}},
    };
    for (const auto& c : cases) {
        const auto r = db->Query("SELECT CDPATRIBEMATIVO FROM BEMATIVO "
                                 "WHERE (CDEMPRESA = :P_CDEMPRESA) OR (:P_TCDEMPRESA = 'T') "
                                 "ORDER BY CDPATRIBEMATIVO",
                                 {{"P_CDEMPRESA", c.company}, {"P_TCDEMPRESA", c.all}});
        EXPECT_EQ(Column(r), c.assets) << c.company << " " << c.all;
    }
}

struct TListCase {
    // Codes are joined without a separator. In "000001000010" INSTR finds 000001 at position 1 and
    // 000010 at position 7, which selects P1 and P3, while 000002 gives 0 and leaves P2 out.
    const char* groups;
    const char* branches;
    std::vector<std::string> assets;
};

// The batch screen's asset statement: each list is "T" for all or codes matched by substring,
// and each list parameter occurs twice.
TEST_P(Connection, InstrMembershipLists) {
    const std::vector<TListCase> cases{
        {"T", "T", {"P1", "P2", "P3"}}, {"000001000010", "T", {"P1", "P3"}},
        {"000002", "T", {"P2"}},        {"T", "0001", {"P1", "P3"}},
        {"000001", "0002", {}},         {"", "T", {}},
    };
    for (const auto& c : cases) {
        const auto r = db->Query(
            "SELECT '' AS IDMARCADO, CDPATRIBEMATIVO, NMBEMATIVO, CDBEMATIVO FROM BEMATIVO "
            "WHERE CDEMPRESA = :P_CDEMPRESA "
            "AND ((INSTR(:P_CDGRUPOS, CDGRUPOBEM) <> 0) OR (:P_CDGRUPOS = 'T')) "
            "AND ((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) "
            "ORDER BY CDPATRIBEMATIVO",
            {{"P_CDEMPRESA", "01"}, {"P_CDGRUPOS", c.groups}, {"P_CDFILIAL", c.branches}});
        // Column 0 is the constant IDMARCADO, so the asset codes are in column 1.
        EXPECT_EQ(Column(r, 1), c.assets) << c.groups << " / " << c.branches;
    }
}

// INSTR on PostgreSQL comes from the schema; it must mean what SQLite's built-in means.
TEST_P(Connection, InstrMeansThePositionOfTheSecondInTheFirst) {
    // The cases pin down the first match rather than the last (3, not 6, in 'abcabc'), 0 for no
    // match, 1 for an empty search text and Null for a Null argument. In UTF-8 ç and ã take two
    // bytes each, so the o of 'ção' is character 3 but byte 5.
    const auto r = db->Query("SELECT INSTR('abcabc', 'c'), INSTR('abc', 'x'), INSTR('abc', ''), "
                             "INSTR('ção', 'o'), INSTR(NULL, 'a')");
    ASSERT_EQ(r.Rows.size(), 1u);
    const auto& row = r.Rows[0];
    EXPECT_EQ(row[0], TValue(3));
    EXPECT_EQ(row[1], TValue(0));
    EXPECT_EQ(row[2], TValue(1));
    EXPECT_EQ(row[3], TValue(3)) << "positions count characters, not bytes";
    EXPECT_TRUE(row[4].IsNull());
}

TEST_P(Connection, ValuesWithQuotesAndSqlStayValues) {
    // Each text would do harm in its own way if it were pasted into the statement: closing the
    // literal, adding a second statement, widening the WHERE, or looking like a named parameter, a
    // numbered placeholder or an open comment.
    const std::vector<std::string> values{
        "O'Brien",       "x'; DROP TABLE BEMATIVO; --", "' OR '1'='1", "tem :P_OUTRO dentro",
        "$1 \\' \" /* ",
    };
    int n = 10;
    for (const auto& v : values) {
        // Gives the keys 11 to 15 under company 03, which has no seed rows, so no insert hits the
        // primary key.
        const std::string code = std::to_string(++n);
        db->Execute("INSERT INTO BEMATIVO (CDEMPRESA, CDBEMATIVO, NMBEMATIVO) "
                    "VALUES ('03', :P_CD, :P_NM)",
                    {{"P_CD", code}, {"P_NM", v}});
        const auto r =
            db->Query("SELECT NMBEMATIVO FROM BEMATIVO WHERE NMBEMATIVO = :P_NM", {{"P_NM", v}});
        // Exactly one row must match. A condition widened by the text with OR would return other
        // names as well. ASSERT stops at the first bad value, since later ones would run on a
        // table in doubt.
        ASSERT_EQ(Column(r), std::vector<std::string>{v});
    }
    const auto all = db->Query("SELECT COUNT(*) FROM BEMATIVO");
    // Four seed rows and five inserted ones make 9, so the table still exists and no value removed
    // or added a row.
    EXPECT_EQ(all.Rows.at(0).at(0), TValue(4 + static_cast<int>(values.size())));
}

// PostgreSQL would keep the text up to the NUL and SQLite all of it: both refuse it instead.
TEST_P(Connection, ATextWithANulIsRefusedAndNothingIsStored) {
    // The length is given explicitly because a string built from the bare literal would end at the
    // first NUL and hold only "antes".
    const std::string text("antes\0depois", 13);
    // Passes only when the call throws ESqlError of the right kind and text. A call that returns
    // is reported as stored, and an exception of another type escapes and fails the test. It
    // serves both the named and the positional route, which must refuse alike.
    auto refused = [](auto&& run) {
        try {
            run();
            ADD_FAILURE() << "stored";
        } catch (const ESqlError& e) {
            EXPECT_EQ(e.Kind(), TSqlErrorKind::InvalidText);
            EXPECT_STREQ(e.what(),
                         "Texto com caractere nulo não pode ser gravado no banco de dados.");
        }
    };
    refused([&] {
        db->Execute("INSERT INTO BEMATIVO (CDEMPRESA, CDBEMATIVO, NMBEMATIVO) "
                    "VALUES ('03', '90', :P_NM)",
                    {{"P_NM", text}});
    });
    refused([&] {
        db->ExecuteValues("INSERT INTO BEMATIVO (CDEMPRESA, CDBEMATIVO, NMBEMATIVO) "
                          "VALUES ('03', '91', ?)",
                          {TValue(text)});
    });
    // Both attempts used company 03, so one count covers the two of them.
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '03'").Rows.at(0).at(0),
              TValue(0));
}

// Unset is not the same as Null. A parameter that exists without a value is a mistake of the
// caller, reported as EDatabaseMisuse with its name, whereas one emptied with Clear() counts as
// given, as the next test shows.
TEST_P(Connection, UnsetParameterIsRefusedByName) {
    TParams params{{"P_CDEMPRESA", "01"}};
    params.ParamByName("P_FIL"); // created but never given a value
    try {
        db->Query("SELECT 1 FROM BEMATIVO WHERE CDEMPRESA = :P_CDEMPRESA AND CDFILIAL = :P_FIL",
                  params);
        FAIL() << "ran with an unset parameter";
    } catch (const EDatabaseMisuse& e) {
        EXPECT_STREQ(e.what(), "Parâmetro P_FIL não informado.");
    }
}

TEST_P(Connection, NullParameterMatchesNothingButIsSet) {
    TParams params;
    params.ParamByName("P_DT").Clear();
    // An equality with Null is never true, so the first half matches no row. The second half sees
    // the parameter as Null and picks the four seed rows, all of which have no acquisition date.
    // The same name stands twice and one value must reach both places.
    const auto r = db->Query("SELECT COUNT(*) FROM BEMATIVO WHERE DTAQUISICAO = :P_DT OR "
                             "(:P_DT IS NULL AND DTAQUISICAO IS NULL)",
                             params);
    EXPECT_EQ(r.Rows.at(0).at(0), TValue(4));
}

// ---- typed parameters and result typing

TEST_P(Connection, TypedParametersRoundTrip) {
    FormatSettings().DecimalSeparator = ','; // the texts sent must not follow the screen's
    TParams p;
    p.ParamByName("P_CD").SetAsString("0000000099");
    p.ParamByName("P_QT").SetAsInteger(7);
    p.ParamByName("P_VR").SetAsFloat(1234.25);
    p.ParamByName("P_TX").SetAsFloat(0.1);
    // A leap day with 250 milliseconds shows that neither the calendar date nor the fraction is
    // lost on the way to the database and back.
    const TDateTime when = TDateTime::Encode(2024, 2, 29, 13, 45, 10, 250);
    p.ParamByName("P_DT").SetAsDateTime(when);
    p.ParamByName("P_BX").SetAsDateTime(TDateTime::Encode(2024, 3, 1));
    EXPECT_EQ(db->Execute("INSERT INTO BEMATIVO (CDEMPRESA, CDBEMATIVO, QTATUABEMATIVO, "
                          "VRFALTADEPBEM, VRTAXANODEPBEM, DTAQUISICAO, DTBAIXA) "
                          "VALUES ('05', :P_CD, :P_QT, :P_VR, :P_TX, :P_DT, :P_BX)",
                          p),
              1);

    // Here a date and a float are given as texts and must still compare as their column types. The
    // seed rows have no DTAQUISICAO and so fail the >=, and 13:45:10.250 lies after 13:45:10,
    // which leaves only the new row. The equality on 0.1 holds only if the number was stored
    // without rounding.
    const auto r = db->Query("SELECT CDBEMATIVO, QTATUABEMATIVO, VRFALTADEPBEM, VRTAXANODEPBEM, "
                             "DTAQUISICAO, DTBAIXA FROM BEMATIVO WHERE DTAQUISICAO >= :P_FROM "
                             "AND VRTAXANODEPBEM = :P_TX",
                             {{"P_FROM", "2024-02-29T13:45:10"}, {"P_TX", "0.1"}});
    ASSERT_EQ(r.Rows.size(), 1u);
    // The list covers the first five columns, and the loop runs to its length. For DTBAIXA only
    // the value is checked, further down. NUMERIC and DOUBLE PRECISION both read as Float.
    const std::vector<TFieldType> types{TFieldType::String, TFieldType::Integer, TFieldType::Float,
                                        TFieldType::Float, TFieldType::DateTime};
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(r.Fields[i].DataType, types[i]) << r.Fields[i].Name;
    // The size comes from the declared VARCHAR(10), not from the length of the text found.
    EXPECT_EQ(r.Fields[0].Size, 10);
    const auto& row = r.Rows[0];
    EXPECT_EQ(row[0], TValue("0000000099"));
    EXPECT_EQ(row[1], TValue(7));
    EXPECT_EQ(row[2], TValue(1234.25));
    EXPECT_EQ(row[3], TValue(0.1));
    EXPECT_EQ(row[4], TValue(when));
    EXPECT_EQ(row[5], TValue(TDateTime::Encode(2024, 3, 1)));
}

// PostgreSQL writes a time with zone in the session's zone; the time as written is the one kept.
TEST_P(Connection, TimestampWithZoneKeepsTheSessionTime) {
    if (GetParam() != TDbProduct::PostgreSQL)
        GTEST_SKIP() << "SQLite has no time zones";
    db->ExecScript("SET TIME ZONE 'America/Sao_Paulo'");
    // In January São Paulo is three hours behind UTC, so 13:11:12.5Z is written by the session as
    // 10:11:12.5. That local time is what the value must hold, with the half second as 500
    // milliseconds.
    const auto r = db->Query("SELECT CAST(:P_T AS TIMESTAMP WITH TIME ZONE) AS T",
                             {{"P_T", "2024-01-05T13:11:12.5Z"}});
    EXPECT_EQ(r.Fields.at(0).DataType, TFieldType::DateTime);
    EXPECT_EQ(r.Rows.at(0).at(0), TValue(TDateTime::Encode(2024, 1, 5, 10, 11, 12, 500)));
}

TEST_P(Connection, DeclaredFieldsFixExpressionTypesAndNames) {
    // Only the first asset gets a date, so MAX(DTAQUISICAO) has a value in the first group and
    // Null in the other two.
    db->Execute("UPDATE BEMATIVO SET DTAQUISICAO = :P_DT WHERE CDBEMATIVO = '0000000001'",
                {{"P_DT", "2023-05-06T00:00:00"}});
    // Results of ||, MAX and COUNT have no table column to take a type or size from, so the caller
    // states them. The declared size of 16 is kept although the key itself has 12 characters, 2 of
    // company and 10 of asset. IDMARCADO is left undeclared and still arrives as the fourth field.
    const std::vector<TFieldDef> declared{{"CHAVE", TFieldType::String, 16},
                                          {"QUANDO", TFieldType::DateTime},
                                          {"TOTAL", TFieldType::Float}};
    // Grouping by the primary key makes a group of every asset, so each TOTAL is 1.
    const auto r = db->Query("SELECT CDEMPRESA||CDBEMATIVO AS CHAVE, MAX(DTAQUISICAO) AS QUANDO, "
                             "COUNT(*) AS TOTAL, '' AS IDMARCADO FROM BEMATIVO "
                             "WHERE CDEMPRESA = :P_E GROUP BY CDEMPRESA, CDBEMATIVO "
                             "ORDER BY CDBEMATIVO",
                             {{"P_E", "01"}}, declared);
    ASSERT_EQ(r.Fields.size(), 4u);
    EXPECT_EQ(r.Fields[0].Name, "CHAVE");
    EXPECT_EQ(r.Fields[0].Size, 16);
    EXPECT_EQ(r.Fields[1].DataType, TFieldType::DateTime);
    // PostgreSQL folds unquoted names to lower case and SQLite keeps them as written, so the
    // upper-case name has to be restored for one of them.
    EXPECT_EQ(r.Fields[3].Name, "IDMARCADO") << "names read the same on both products";
    ASSERT_EQ(r.Rows.size(), 3u);
    EXPECT_EQ(r.Rows[0][0], TValue("010000000001"));
    EXPECT_EQ(r.Rows[0][1], TValue(TDateTime::Encode(2023, 5, 6)));
    EXPECT_TRUE(r.Rows[1][1].IsNull());
    EXPECT_EQ(r.Rows[0][2], TValue(1));
    EXPECT_TRUE(r.Rows[0][3].IsNull()) << "an empty text is Null in a dataset";
}

TEST_P(Connection, QueryIntoDataSetLooksLikeAPacket) {
    // The fields are declared before the query, and they decide what the data set keeps:
    // NMBEMATIVO is selected but not declared, so it is dropped. QTATUABEMATIVO is an INTEGER
    // column declared as Float, and the data set must still give it back as the integer 3.
    TDataSet ds("cds");
    ds.AddField({"CDBEMATIVO", TFieldType::String, 10});
    ds.AddField({"QTATUABEMATIVO", TFieldType::Float});
    db->Query("SELECT CDBEMATIVO, NMBEMATIVO, QTATUABEMATIVO FROM BEMATIVO "
              "WHERE CDEMPRESA = :P_E ORDER BY CDBEMATIVO",
              {{"P_E", "01"}}, ds);
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldCount(), 2) << "undeclared columns are dropped";
    ds.Last();
    EXPECT_EQ(ds.FieldByName("CDBEMATIVO").AsString(), "0000000003");
    EXPECT_EQ(ds.FieldByName("QTATUABEMATIVO").AsInteger(), 3);
}

// ---- errors

struct TErrorCase {
    const char* label;
    const char* sql;
    // Must be in lower case, since the message is lowered before the search.
    const char* words;   ///< part of the product's message
    const char* pgState; ///< SQLSTATE on PostgreSQL
    int sqliteCode;      ///< extended result code on SQLite
};

TEST_P(Connection, ProductErrorsCarryTheProductsMessage) {
    // SQLite gives code 1 both for a syntax error and for an unknown table, so there only the
    // words tell them apart. PostgreSQL names the key columns of a duplicate in the detail, not in
    // the primary message, so finding "cdbemativo" requires the detail to be part of what().
    const std::vector<TErrorCase> cases{
        {"syntax", "SELEC 1", "syntax error", "42601", 1},
        {"unknown table", "SELECT * FROM NAOEXISTE", "naoexiste", "42P01", 1},
        {"duplicate key",
         "INSERT INTO BEMATIVO (CDEMPRESA, CDBEMATIVO) VALUES ('01', '0000000001')", "cdbemativo",
         "23505", 1555 /* SQLITE_CONSTRAINT_PRIMARYKEY */},
    };
    for (const auto& c : cases) {
        try {
            db->Execute(c.sql);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const ESqlError& e) {
            std::string msg = e.what();
            // PostgreSQL reports names in lower case and SQLite as written, so lowering lets one
            // expected text serve both. The cast is needed because tolower is undefined for
            // negative values, which bytes of accented letters are where char is signed.
            for (char& ch : msg)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_NE(msg.find(c.words), std::string::npos) << c.label << ": " << e.what();
            if (GetParam() == TDbProduct::PostgreSQL)
                EXPECT_EQ(e.SqlState(), c.pgState) << c.label;
            else
                EXPECT_EQ(e.NativeCode(), c.sqliteCode) << c.label;
        }
    }
}

// SQLite's layer refuses these misuses itself (EDatabaseMisuse); on PostgreSQL the server does
// (ESqlError).
void ExpectRefused(bool pg, const std::function<void()>& misuse) {
    if (pg)
        EXPECT_THROW(misuse(), ESqlError);
    else
        EXPECT_THROW(misuse(), EDatabaseMisuse);
}

TEST_P(Connection, SecondStatementIsRefusedAndNothingRuns) {
    ExpectRefused(GetParam() == TDbProduct::PostgreSQL, [&] {
        db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = :P_E; DELETE FROM BEMATIVO",
                    {{"P_E", "01"}});
    });
    // Had the first DELETE run, one row would be left, and had both run, none. Four means that the
    // text was refused before any part of it took effect.
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(4));
    // A trailing semicolon or comment is one statement.
    EXPECT_EQ(db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = :P_E; -- fim", {{"P_E", "02"}}),
              1);
}

// ---- transactions

TEST_P(Connection, TransactionRollsBackUnlessCommitted) {
    // Queries anew at each call, so it shows the state at that moment.
    const auto count = [&] { return db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0]; };
    try {
        // The exception leaves the scope before a Commit, so t is destroyed, and the work rolled
        // back, before the catch block is entered. The checks after it therefore see the finished
        // rollback.
        TTransaction t(*db, TTransaction::TMode::Immediate);
        // The three rows are gone inside the transaction, which proves there was something to
        // undo.
        EXPECT_EQ(db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = '01'"), 3);
        throw EOperatorError("falhou");
    } catch (const EOperatorError&) {
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(count(), TValue(4));
    {
        TTransaction t(*db);
        db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = '02'");
        t.Commit();
    }
    // The guard is destroyed after Commit here as well, and that must not undo the committed
    // delete: 4 less 1 is 3.
    EXPECT_EQ(count(), TValue(3));
}

TEST_P(Connection, NestedBeginAndStrayCommitAreRefused) {
    EXPECT_THROW(db->Commit(), EDatabaseMisuse);
    TTransaction outer(*db);
    // Because the constructor throws, inner never exists and its destructor does not run.
    // Otherwise it could roll back the transaction that belongs to outer.
    EXPECT_THROW(TTransaction inner(*db), EDatabaseMisuse);
    EXPECT_TRUE(db->InTransaction()) << "the refused inner begin leaves the outer open";
}

TEST_P(Connection, ScriptRunsEveryStatement) {
    db->ExecScript(
        "CREATE TABLE A (X INTEGER); INSERT INTO A VALUES (1); INSERT INTO A VALUES (2);");
    EXPECT_EQ(db->Query("SELECT SUM(X) FROM A").Rows[0][0], TValue(3));
    // Execute reports changed rows. SQLite's own change counter is not reset by a SELECT, so a
    // count passed on unchecked would still show the 1 of the last INSERT.
    EXPECT_EQ(db->Execute("SELECT X FROM A"), 0) << "rows read are no change";
}

// ---- positional statements

TEST_P(Connection, PositionalValuesBindInOrderAndRowsArriveAsStored) {
    // Of the four question marks in the first statement only two are parameters, matching the two
    // values given. The last statement has one mark and no values, and must be refused rather than
    // run with a Null in its place.
    const bool pg = GetParam() == TDbProduct::PostgreSQL;
    // A mark in quoted text or a comment is no parameter.
    EXPECT_EQ(db->ExecuteValues("UPDATE BEMATIVO SET NMBEMATIVO = ? /* ? */ WHERE CDEMPRESA = ? "
                                "AND NMBEMATIVO <> '?'",
                                {TValue("Novo"), TValue("01")}),
              3);
    db->ExecuteValues(
        "UPDATE BEMATIVO SET DTAQUISICAO = ?, QTATUABEMATIVO = ? WHERE CDBEMATIVO = ?",
        {TValue(IsoToDateTime("2024-03-05T10:11:12")), TValue(7.0), TValue("0000000001")});
    std::vector<std::vector<TValue>> rows;
    // No fields are declared or derived here, so each value keeps the form in which its product
    // delivers it. That is why the dates differ between the two below.
    db->QueryEach("SELECT NMBEMATIVO, QTATUABEMATIVO, VRFALTADEPBEM, DTAQUISICAO, DTBAIXA "
                  "FROM BEMATIVO WHERE CDEMPRESA = ? ORDER BY CDBEMATIVO",
                  {TValue("01")}, [&](const std::vector<TValue>& r) { rows.push_back(r); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], TValue("Novo"));
    EXPECT_EQ(rows[0][1], TValue(7.0));
    EXPECT_EQ(rows[0][2], TValue(100.5));
    // Dates: a date-time on PostgreSQL, the ISO text SQLite stores.
    EXPECT_EQ(rows[0][3],
              pg ? TValue(IsoToDateTime("2024-03-05T10:11:12")) : TValue("2024-03-05T10:11:12"));
    EXPECT_TRUE(rows[0][4].IsNull());
    ExpectRefused(pg, [&] { db->ExecuteValues("DELETE FROM BEMATIVO WHERE CDEMPRESA = ?", {}); });
}

TEST_P(Connection, AnExceptionFromARowStopsTheQueryAndPassesAsItIs) {
    // Each product generates a million rows in its own way, so the exception comes while nearly
    // all of the result is still unread.
    const char* many = GetParam() == TDbProduct::PostgreSQL
                           ? "SELECT g FROM generate_series(1, 1000000) g"
                           : "WITH RECURSIVE G(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM G "
                             "WHERE N < 1000000) SELECT N FROM G";
    int seen = 0;
    EXPECT_THROW(db->QueryEach(many, {},
                               [&](const std::vector<TValue>&) {
                                   if (++seen == 3)
                                       throw std::logic_error("basta");
                               }),
                 std::logic_error);
    // No row is delivered after the one that threw. The count that follows also needs the rest of
    // the abandoned result to be discarded, or the connection could not take another statement.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(4));
}

TEST_P(Connection, AQueryRunFromItsOwnRowsLeavesTheOuterRunWholeOrFailsLoudly) {
    const char* sql = "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = ? ORDER BY CDBEMATIVO";
    std::vector<std::string> outer;
    int inner = 0;
    // Each outer row is recorded before the inner query starts, so a refused inner query leaves
    // one outer entry and no inner ones.
    auto nested = [&] {
        db->QueryEach(sql, {TValue("01")}, [&](const std::vector<TValue>& r) {
            outer.push_back(r[0].Text());
            db->QueryEach(sql, {TValue("01")}, [&](const std::vector<TValue>&) { ++inner; });
        });
    };
    if (GetParam() == TDbProduct::SQLite) {
        nested();
        EXPECT_EQ(outer, (std::vector<std::string>{"0000000001", "0000000002", "0000000003"}));
        // Three outer rows times three inner rows. A smaller number would mean that the two runs
        // of the same statement text had disturbed each other.
        EXPECT_EQ(inner, 9);
        return;
    }
    // PostgreSQL reads one result at a time: the inner statement is refused, never allowed to
    // cut the outer read short, and the connection stays usable.
    EXPECT_THROW(nested(), std::logic_error);
    EXPECT_EQ(inner, 0);
    // The refusal must hold on the other routes too: a script run from a row and a commit from a
    // row. COMMIT goes through db->Commit() so that the method itself is tested, not the text.
    for (const char* statement : {"UPDATE BEMATIVO SET NMBEMATIVO = NMBEMATIVO", "COMMIT"}) {
        EXPECT_THROW(db->QueryEach(sql, {TValue("01")},
                                   [&](const std::vector<TValue>&) {
                                       if (std::string_view(statement) == "COMMIT")
                                           db->Commit();
                                       else
                                           db->ExecScript(statement);
                                   }),
                     std::logic_error)
            << statement;
    }
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'").Rows[0][0],
              TValue(3));
}

TEST_P(Connection, InsertRowsSpansSeveralStatements) {
    db->ExecScript("CREATE TABLE L (N INTEGER NOT NULL, T VARCHAR(10))");
    std::vector<std::vector<TValue>> rows;
    // Odd numbers get a text and even ones Null, so the rows of a statement mix both. From 1 to
    // 1203 there are 602 odd numbers, and COUNT(T) skips the Nulls.
    for (int i = 1; i <= 1203; ++i)
        rows.push_back({TValue(i), i % 2 ? TValue("x") : TValue()});
    db->InsertRows("L", {"N", "T"}, rows);
    const auto r = db->Query("SELECT COUNT(*), SUM(N), COUNT(T) FROM L").Rows.at(0);
    EXPECT_EQ(r[0], TValue(1203));
    // The sum, 724206, catches a row lost at the seam between two statements while another is sent
    // twice, which the row count alone would miss.
    EXPECT_EQ(r[1], TValue(1203 * 1204 / 2));
    EXPECT_EQ(r[2], TValue(602));
}

// ---- failures by kind

TEST_P(Connection, ViolationsAreClassifiedWithWhatTheProductNames) {
    const bool pg = GetParam() == TDbProduct::PostgreSQL;
    // The key of G has no name, so PostgreSQL makes up g_pkey, while the named constraints come
    // back folded to lower case.
    db->ExecScript("CREATE TABLE G (CDG VARCHAR(2) PRIMARY KEY, NM VARCHAR(9) NOT NULL, "
                   "CONSTRAINT CK_G_NM CHECK (NM <> 'X')); "
                   "CREATE TABLE H (CDH VARCHAR(2) PRIMARY KEY, CDG VARCHAR(2), "
                   "CONSTRAINT FK_H_G FOREIGN KEY (CDG) REFERENCES G (CDG)); "
                   "INSERT INTO G VALUES ('01', 'A')");
    struct TCase {
        const char* sql;
        TSqlErrorKind kind;
        const char* constraint; ///< as PostgreSQL names it; SQLite names only CHECK ones
        const char* column;     ///< as SQLite names it; PostgreSQL names only NOT NULL ones
    };
    // Each of the first four statements breaks one rule only. Leaving out NM does not also violate
    // the CHECK, since a comparison with Null is unknown and a CHECK lets that pass. SQLite
    // usually leaves foreign keys unenforced unless the connection turns them on, so the H case
    // depends on that as well.
    const std::vector<TCase> cases{
        {"INSERT INTO G VALUES ('01', 'B')", TSqlErrorKind::Unique, "g_pkey", "G.CDG"},
        {"INSERT INTO G VALUES ('02', 'X')", TSqlErrorKind::Check, "ck_g_nm", "CK_G_NM"},
        {"INSERT INTO G (CDG) VALUES ('03')", TSqlErrorKind::NotNull, "", "G.NM"},
        {"INSERT INTO H VALUES ('01', '99')", TSqlErrorKind::ForeignKey, "fk_h_g", ""},
        {"SELECT * FROM NAOEXISTE", TSqlErrorKind::Other, "", ""},
    };
    for (const auto& c : cases) {
        try {
            db->Execute(c.sql);
            ADD_FAILURE() << c.sql << ": no error";
        } catch (const ESqlError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << c.sql;
            if (pg) {
                EXPECT_EQ(e.Constraint(), c.constraint) << c.sql;
                EXPECT_EQ(e.Column(), c.kind == TSqlErrorKind::NotNull ? "nm" : "") << c.sql;
            } else if (c.kind == TSqlErrorKind::Check) {
                // For a CHECK the column slot of the case holds the constraint name as SQLite
                // spells it, in upper case, because the constraint slot has PostgreSQL's
                // lower-case form.
                EXPECT_EQ(e.Constraint(), c.column) << c.sql;
            } else {
                EXPECT_EQ(e.Column(), c.column) << c.sql;
            }
        }
    }
}

// ---- deadlines

TEST_P(Connection, ADeadlineInterruptsTheRunningStatementAndRollbackStillRuns) {
    // Both statements run far beyond the deadline. The SQLite one counts a long recursion and
    // yields a single row at its end, so it has to be interrupted while it computes, not between
    // two rows.
    const char* slow = GetParam() == TDbProduct::PostgreSQL
                           ? "SELECT pg_sleep(30)"
                           : "WITH RECURSIVE G(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM G "
                             "WHERE N < 1000000000) SELECT COUNT(*) FROM G";
    // Returns Other when nothing is thrown too, so a statement that wrongly succeeds fails the
    // comparison with Timeout.
    const auto kind = [&](auto&& run) {
        try {
            run();
        } catch (const ESqlError& e) {
            return e.Kind();
        }
        return TSqlErrorKind::Other;
    };
    // The transaction and its DELETE come before the deadline is set, so there is real work for
    // the rollback to undo.
    db->Begin();
    db->Execute("DELETE FROM BEMATIVO");
    const auto start = std::chrono::steady_clock::now();
    db->SetDeadline(start + std::chrono::milliseconds(300));
    EXPECT_EQ(kind([&] { db->QueryEach(slow, {}, [](const std::vector<TValue>&) {}); }),
              TSqlErrorKind::Timeout);
    // Ten seconds leave ample room over the 300 milliseconds on a busy machine, yet stay well
    // below the 30 of pg_sleep, so passing means the statement was cut off.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Past the deadline nothing starts, a commit neither; the rollback undoes the work.
    EXPECT_EQ(kind([&] { db->Execute("SELECT 1"); }), TSqlErrorKind::Timeout);
    EXPECT_EQ(kind([&] { db->Commit(); }), TSqlErrorKind::Timeout);
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    // The deadline stays on the connection until it is cleared. With it still in place the count
    // below would end in a timeout.
    db->SetDeadline(std::nullopt);
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(4));
}

// A statement's reply is looked for without sleeping only briefly: a slow one is waited for
// asleep. (SQLite runs the statement on the calling thread.)
TEST_P(Connection, ASlowStatementIsAwaitedAsleep) {
    if (GetParam() != TDbProduct::PostgreSQL)
        GTEST_SKIP();
    // Measures processor time, not elapsed time. A wait that kept polling would burn about 400
    // milliseconds here, while one that sleeps uses almost none and stays under the limit of 100.
    const auto before = zeptest::ThreadCpuTime();
    db->Query("SELECT pg_sleep(0.4)");
    EXPECT_LT(zeptest::ThreadCpuTime() - before, std::chrono::milliseconds(100));
}

// Tests of this suite defined further down run as well, because GoogleTest expands parameterized
// suites when it initializes, not at this point in the text.
ZEP_INSTANTIATE_ON_BOTH_PRODUCTS(Connection);

} // namespace

namespace {

// PostgreSQL abandons a transaction at its first failure and turns its COMMIT into a rollback;
// SQLite undoes only the failed statement. Either way a commit must not report lost work as done.
TEST_P(Connection, CommitAfterAFailedStatement) {
    TTransaction t(*db);
    db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = '02'");
    EXPECT_THROW(db->Execute("INSERT INTO NAOEXISTE VALUES (1)"), ESqlError);
    if (GetParam() == TDbProduct::PostgreSQL) {
        // PostgreSQL answers the COMMIT of a failed transaction with a rollback and no error, so
        // the connection has to notice the difference and throw. The transaction is over all the
        // same, and the guard has nothing left to roll back.
        EXPECT_THROW(t.Commit(), ESqlError);
        EXPECT_FALSE(db->InTransaction());
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(4));
    } else {
        // Only the failed INSERT was undone, so the commit keeps the earlier DELETE and three rows
        // remain.
        t.Commit();
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(3));
    }
}

TEST(PostgreSQLOpen, UnreachableServerIsAnErrorWithTheLibrarysMessage) {
    try {
        // Nothing is expected to listen on port 1 of the local machine, so no database is needed,
        // and the timeout bounds the wait if the attempt is not refused at once.
        OpenPostgreSQL("host=127.0.0.1 port=1 connect_timeout=2 dbname=x");
        FAIL();
    } catch (const ESqlError& e) {
        const std::string msg = e.what();
        // Searching backwards from position 0 can match only at the start, so 0 means the message
        // begins with this text. In UTF-8 the text takes 47 bytes, so a length over 50 needs
        // something after it.
        EXPECT_EQ(msg.rfind("Não foi possível conectar ao banco de dados: ", 0), 0u) << msg;
        EXPECT_GT(msg.size(), 50u) << "the library's reason follows";
        EXPECT_EQ(e.Kind(), TSqlErrorKind::Connection);
    }
}

} // namespace

namespace {

// A server that turned read-only (a demoted primary) or ends the session (an administrator's
// shutdown) will not take this connection's writes again: both count as a lost connection, so
// the server drops it, and the next statement connects afresh.
TEST_P(Connection, AReadOnlyOrTerminatedServerCountsAsALostConnection) {
    if (GetParam() != TDbProduct::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL's codes";
    // A statement that succeeds also gives Other, so it cannot pass for a lost connection.
    const auto kind = [&](const char* sql) {
        try {
            db->Execute(sql);
        } catch (const ESqlError& e) {
            return e.Kind();
        }
        return TSqlErrorKind::Other;
    };
    db->Execute("SET default_transaction_read_only = on");
    EXPECT_EQ(kind("DELETE FROM BEMATIVO"), TSqlErrorKind::Connection);
    db->Execute("SET default_transaction_read_only = off");
    // The refused DELETE removed nothing. The table is found without its schema name, so this is
    // still the session the fixture set up.
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM BEMATIVO").Rows[0][0], TValue(4));
    EXPECT_EQ(kind("SELECT pg_terminate_backend(pg_backend_pid())"), TSqlErrorKind::Connection);
    // Uses no table, because the connection opened in place of the ended one lacks the test's
    // schema on its path.
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));
}

// A COMMIT whose connection is closed under it (here: a deferred check slower than the deadline
// plus its grace) may still commit on the server: the caller must hear "unknown", never "not
// stored".
TEST_P(Connection, ACommitCutOffByTheDeadlineIsOfUnknownOutcome) {
    if (GetParam() != TDbProduct::PostgreSQL)
        GTEST_SKIP() << "SQLite commits on the calling thread";
    // A deferred trigger runs at COMMIT, so the DELETE returns at once and the three-second sleep
    // falls entirely in the commit. It fires for each row, and company 02 has only one.
    db->ExecScript("CREATE FUNCTION SLOW_CHECK() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN PERFORM pg_sleep(3); RETURN NULL; END $$; "
                   "CREATE CONSTRAINT TRIGGER TG_SLOW AFTER DELETE ON BEMATIVO DEFERRABLE "
                   "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION SLOW_CHECK()");
    // The connection opened again after this one is closed does not have the test's schema
    // on its path.
    const std::string table =
        db->Query("SELECT current_schema()").Rows.at(0).at(0).Text() + ".BEMATIVO";
    db->Begin();
    db->Execute("DELETE FROM BEMATIVO WHERE CDEMPRESA = '02'");
    // Set after the DELETE, so that the commit is the only statement the deadline can cut off.
    db->SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    try {
        db->Commit();
        ADD_FAILURE() << "the commit outlasted its deadline and its grace, yet succeeded";
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.Kind(), TSqlErrorKind::CommitUnknown) << e.what();
    }
    db->SetDeadline(std::nullopt);
    // The server went on and committed.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Three rows show that the server did commit although the caller was cut off. For that, the
    // time Commit took and the two-second wait must together outlast the trigger's three seconds.
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM " + table).Rows[0][0], TValue(3));
}

// A dropped connection is opened again for the next statement, but never in the middle of a
// transaction, whose first half died with the connection.
TEST_P(Connection, DroppedConnectionReopensOutsideATransaction) {
    if (GetParam() != TDbProduct::PostgreSQL)
        GTEST_SKIP() << "a SQLite connection cannot be dropped";
    const char* kill = "SELECT pg_terminate_backend(pg_backend_pid())";
    // The statement that lost its connection reports the error. Only the next one gets a new
    // connection.
    EXPECT_THROW(db->Query(kill), ESqlError);
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));

    db->Begin();
    EXPECT_THROW(db->Query(kill), ESqlError);
    // A new connection here would run this statement alone, without the work before it. The
    // refusal lasts until the transaction is ended, by the failing Commit below or by a Rollback.
    EXPECT_THROW(db->Execute("SELECT 1"), ESqlError) << "the rest must not run without it";
    EXPECT_THROW(db->Commit(), ESqlError) << "lost work is not reported as committed";
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));
    db->Begin();
    EXPECT_THROW(db->Query(kill), ESqlError);
    // Unlike Commit, Rollback must not throw on a dead connection: the server has already
    // discarded the work, which is what the caller asked for. It also frees the connection to be
    // opened again.
    db->Rollback();
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));
}

} // namespace

namespace {

TEST(PostgreSQLOpen, SessionStatementsRunAgainAfterAReconnection) {
    ZEP_REQUIRE_PG();
    // The second argument is run on the new session. An application name is a good probe, since it
    // belongs to the session and is lost with it.
    auto db = OpenPostgreSQL(zeptest::PgConnString(), "SET application_name = 'zep_sessao'");
    const auto name = [&] { return db->Query("SHOW application_name").Rows.at(0).at(0); };
    EXPECT_EQ(name(), TValue("zep_sessao"));
    EXPECT_THROW(db->Query("SELECT pg_terminate_backend(pg_backend_pid())"), ESqlError);
    // A fresh session would show its default name, so reading the same value again proves that the
    // statement was repeated on the new connection.
    EXPECT_EQ(name(), TValue("zep_sessao"));
}

} // namespace
