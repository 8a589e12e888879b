// Processing, posting and cancelling either on the seeded operations: what each refuses, and that a
// refused call leaves the database as it was.
//
// Seeded (company 01): 1 pending transfer of asset 2; 2 pending fiscal revaluation of asset 3;
// 3 processed transfer of asset 5 with balanced entries; 4 posted transfer of asset 6 in a past
// month whose lot is released; 5 processed revaluation of asset 7, written off since.

#include "appserver/Admin.h"
#include "appserver/detail/AccountingLot.h"
#include "appserver/detail/Wordings.h"
#include "platform/data/Format.h"
#include "server/ServerContract.h"
#include "tests/appserver/TestServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zeptest;
using plat::TValue;
using zep::server::TProduct;
using zep::server::detail::Wording;

namespace {

// Serves SetProcessar and SetContabilizar alike, as the cases below pass both the same list.
std::vector<plat::TRemoteValue> ProcessArgs(const char* number) {
    return {Txt("01"), Txt(""), Txt(number), Txt("R"), Txt("000000000002")};
}
// For SetCancelar. Cancelling a posting takes the shorter list below.
std::vector<plat::TRemoteValue> CancelArgs(const char* number) {
    return {Txt("01"), Txt(number), Txt("R"), Txt("000000000002"), Txt("C"), Txt("TC")};
}
std::vector<plat::TRemoteValue> CancelPostingArgs(const char* number) {
    return {Txt("01"), Txt(number), Txt("R"), Txt("000000000002")};
}

/// The by-reference positions of a method, as the contract has them.
std::vector<std::size_t> ByRef(const std::string& method) {
    std::vector<std::size_t> positions;
    // A method without a contract gives a null signature; the loop condition checks it first, so
    // the result is an empty list.
    const zep::TMethodSpec* signature = zep::FindServerMethod(method);
    for (std::size_t i = 0; signature && i < signature->Params.size(); ++i)
        if (signature->Params[i].Kind == zep::TArgKind::RefText)
            positions.push_back(i);
    return positions;
}

/// Everything a processing step may change, as one text.
std::string Digest(zep::server::TDatabase& db) {
    std::string out;
    // Each query has an ORDER BY, because two digests are compared as plain text and rows returned
    // in another order would look like a change. LOTECTBL is read by named columns, so a change in
    // any other column of it goes unnoticed.
    for (const char* sql :
         {"SELECT * FROM BEMATIVO WHERE CDEMPRESA = '01' ORDER BY CDBEMATIVO",
          "SELECT * FROM CAPAOPERABEM ORDER BY CDEMPRESA, NRSEQCAPAOPEBEM",
          "SELECT * FROM SNAPPROCBEM ORDER BY NRSEQCAPAOPEBEM, NMCOLUNABEM",
          "SELECT * FROM CTBLITCAPAOPER ORDER BY NRSEQCAPAOPEBEM, NRSEQCTBLITCAPA",
          "SELECT CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL FROM LOTECTBL ORDER BY DTMESLOTECTBL",
          "SELECT * FROM ITLOTECTBL ORDER BY NRSEQCAPAOPEBEM, NRSEQCTBLITCAPA"})
        db.QueryEach(sql, {}, [&](const zep::server::TRow& r) {
            // The separator keeps neighbouring values apart: without it, 1 and 23 would read the
            // same as 12 and 3.
            for (const TValue& v : r)
                out += plat::ValueToText(v) + "|";
            out += "\n";
        });
    return out;
}

/// Moves pending operation 1 onto asset 5, which operation 3 already processed.
void SecondOperationOnAsset5(zep::server::TDatabase& db, bool sameDayAsOperation3) {
    // The asset's code stands both in the operation and in its item, so both rows are moved;
    // changing one alone would leave the operation contradicting itself.
    db.Exec("UPDATE CAPAOPERABEM SET CDBEMATIVO = '0000000005' WHERE NRSEQCAPAOPEBEM = "
            "'0000000001'",
            {});
    db.Exec("UPDATE ITCAPAOPERABEM SET CDBEMATIVO = '0000000005' WHERE NRSEQCAPAOPEBEM = "
            "'0000000001'",
            {});
    // With the flag the operation also takes the date of operation 3, which is what the same-day
    // rule looks for. Without it the operation keeps its own date.
    if (sameDayAsOperation3)
        db.Exec("UPDATE CAPAOPERABEM SET DTCAPAOPEBEM = (SELECT DTCAPAOPEBEM FROM CAPAOPERABEM "
                "WHERE NRSEQCAPAOPEBEM = '0000000003') WHERE NRSEQCAPAOPEBEM = '0000000001'",
                {});
}

// One refused call: Setup, which may be null, bends the seeded data until the rule applies, then
// Method is called with Args. Name becomes part of the test's name.
struct RefusalCase {
    const char* Name;
    std::function<void(TModuleClient&)> Setup;
    const char* Method;
    std::vector<plat::TRemoteValue> Args;
    std::string Expected; ///< part of the refusal's text
};

class Refusals : public testing::TestWithParam<std::tuple<TProduct, RefusalCase>> {};

TEST_P(Refusals, NameTheReasonAndChangeNothing) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    // Setup runs before the first digest, so its own changes are part of the starting state and
    // only what the refused call does is compared.
    if (c.Setup)
        c.Setup(client);
    const std::string before = Digest(client.Db());
    // The by-reference positions come from the contract, so a case lists only its arguments. The
    // init-capture is there because c is a structured binding.
    const std::string refusal =
        ErrorOf([&, &c = c] { client.Call(c.Method, c.Args, ByRef(c.Method)); });
    // Only a part of the text is required, since some refusals add details such as a number or a
    // field name.
    EXPECT_NE(refusal.find(c.Expected), std::string::npos) << refusal;
    EXPECT_EQ(Digest(client.Db()), before);
}

void Sql(TModuleClient& c, const std::string& sql) {
    c.Db().Exec(sql, {});
}

// The table is built before main runs, so Wording must work without any set-up done there. A new
// case needs nothing but a row here, and it then runs for both products.
const RefusalCase kRefusals[] = {
    {"ProcessedAlready", nullptr, "SetProcessar", ProcessArgs("0000000003"),
     Wording("Trans_J_Proc")},
    {"PostedAlready", nullptr, "SetProcessar", ProcessArgs("0000000004"), Wording("Trans_J_Proc")},
    {"UnknownOperation", nullptr, "SetProcessar", ProcessArgs("0000009999"),
     "operação não cadastrada"},
    {"AssetWrittenOff",
     [](TModuleClient& c) {
         // Any write-off date marks the asset as gone; the date of its last depreciation is simply
         // one at hand.
         Sql(c, "UPDATE BEMATIVO SET DTBAIXATOTABEMA = DTULTDEPBEM WHERE CDEMPRESA = '01' AND "
                "CDBEMATIVO = '0000000002'");
     },
     "SetProcessar", ProcessArgs("0000000001"), "foi baixado"},
    {"DateNotAfterTheLastDepreciation",
     [](TModuleClient& c) {
         // The operation's date is made equal to the last depreciation, the nearest date still
         // refused: it has to be later, not just as late.
         Sql(c, "UPDATE CAPAOPERABEM SET DTCAPAOPEBEM = (SELECT DTULTDEPBEM FROM BEMATIVO WHERE "
                "CDEMPRESA = '01' AND CDBEMATIVO = '0000000002') WHERE NRSEQCAPAOPEBEM = "
                "'0000000001'");
     },
     "SetProcessar", ProcessArgs("0000000001"), Wording("DTOPER_MAIOR")},
    {"SameGroupAndType",
     [](TModuleClient& c) {
         // Group and depreciation type are both set to what asset 2 has already, so the transfer
         // would change neither.
         Sql(c, "UPDATE ITCAPAOPERABEM SET CDGRUPOITCNOVO = '000002', CDTIPDEPITCNOVO = "
                "(SELECT CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = "
                "'0000000002') WHERE NRSEQCAPAOPEBEM = '0000000001'");
     },
     "SetProcessar", ProcessArgs("0000000001"), Wording("GRUPOBEM_DIFERENTE")},
    {"GroupPeriodNotAboveMonthsDepreciated",
     // Asset 2 has depreciated more than the 60 months of group 000003.
     [](TModuleClient& c) {
         Sql(c, "UPDATE ITCAPAOPERABEM SET CDGRUPOITCNOVO = '000003' WHERE NRSEQCAPAOPEBEM = "
                "'0000000001'");
     },
     "SetProcessar", ProcessArgs("0000000001"), Wording("DEPR_>_VDUT")},
    {"NewGroupDoesNotDepreciate",
     [](TModuleClient& c) {
         // Group 000006 depreciates in neither set of books, as the flags test further down
         // confirms.
         Sql(c, "UPDATE ITCAPAOPERABEM SET CDGRUPOITCNOVO = '000006' WHERE NRSEQCAPAOPEBEM = "
                "'0000000001'");
     },
     "SetProcessar", ProcessArgs("0000000001"), Wording("GRUPOBEM_CAD")},
    {"RevaluationWithoutLifeOrValue",
     [](TModuleClient& c) {
         // Zero months and a null value count alike as not given, so the revaluation has nothing
         // to apply.
         Sql(c, "UPDATE ITCAPAOPERABEM SET QTMESDEPITCNOVO = 0, VRFALTADEPNOVO = NULL WHERE "
                "NRSEQCAPAOPEBEM = '0000000002'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("VD_Reavaliação")},
    {"RevaluationLifeAboveMonthsLeft",
     [](TModuleClient& c) {
         Sql(c, "UPDATE ITCAPAOPERABEM SET QTMESDEPITCNOVO = 999 WHERE NRSEQCAPAOPEBEM = "
                "'0000000002'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("VDNOVO>VDORI")},
    // Within the months the accounting books have left, above those of the fiscal books.
    {"FiscalRevaluationLifeAboveTheFiscalMonthsLeft",
     [](TModuleClient& c) {
         // The new life of 12 months is one above the 11 left in the fiscal books and well below
         // the 40 of the accounting books. A check against the wrong column would let it pass.
         Sql(c, "UPDATE ITCAPAOPERABEM SET QTMESDEPITCNOVO = 12 WHERE NRSEQCAPAOPEBEM = "
                "'0000000002'");
         Sql(c, "UPDATE BEMATIVO SET QTMESFALTDBEMFIS = 11, QTMESFALTADBEM = 40 WHERE CDEMPRESA = "
                "'01' AND CDBEMATIVO = '0000000003'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("VDNOVO>VDORI")},
    {"RevaluationValueAboveRemaining",
     [](TModuleClient& c) {
         Sql(c, "UPDATE ITCAPAOPERABEM SET VRFALTADEPNOVO = 999999999 WHERE NRSEQCAPAOPEBEM = "
                "'0000000002'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("VDNOVO>VDORI2")},
    {"FiscalRevaluationOfAGroupWithoutFiscalDepreciation",
     [](TModuleClient& c) {
         // Operation 2 is a fiscal revaluation of an asset in group 000003, so switching off the
         // group's fiscal flag alone is enough.
         Sql(c, "UPDATE GRUPOBEM SET IDDEPRECIAFISC = 'N' WHERE CDEMPRESA = '01' AND CDGRUPOBEM = "
                "'000003'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("Bem_NDep_F")},
    {"AccountingRevaluationOfAGroupWithoutDepreciation",
     [](TModuleClient& c) {
         // The operation is first turned into an accounting one. As a fiscal one it would be
         // judged by the other flag, and switching off the accounting flag would not bring this
         // refusal.
         Sql(c, "UPDATE CAPAOPERABEM SET IDTIPOFECHAOPER = 'C' WHERE NRSEQCAPAOPEBEM = "
                "'0000000002'");
         Sql(c, "UPDATE GRUPOBEM SET IDDEPRECIAGRBEM = 'N' WHERE CDEMPRESA = '01' AND CDGRUPOBEM "
                "= '000003'");
     },
     "SetProcessar", ProcessArgs("0000000002"), Wording("Bem_NDep_C")},
    {"SecondTransferOfTheAssetOnTheSameDay",
     [](TModuleClient& c) { SecondOperationOnAsset5(c.Db(), true); }, "SetProcessar",
     ProcessArgs("0000000001"), "a transferência contábil 0000000003 do mesmo bem e da mesma data"},
    {"PostPending", nullptr, "SetContabilizar", ProcessArgs("0000000001"),
     "a operação não está processada"},
    {"PostPosted", nullptr, "SetContabilizar", ProcessArgs("0000000004"), Wording("Cont_J_Proc")},
    {"PostRevaluation", nullptr, "SetContabilizar", ProcessArgs("0000000005"),
     "somente uma transferência contábil de fechamento contábil"},
    {"PostWithoutEntries",
     [](TModuleClient& c) {
         // Operation 3 stays processed but loses its entries, so the call gets past the check of
         // its state and fails for want of anything to post.
         Sql(c, "DELETE FROM CTBLITCAPAOPER WHERE NRSEQCAPAOPEBEM = '0000000003'");
     },
     "SetContabilizar", ProcessArgs("0000000003"), Wording("PRO_CTBL")},
    {"PostImbalanced",
     [](TModuleClient& c) {
         // The entries of operation 3 balance as seeded, so the amount added to entry 002 is the
         // whole difference. The refusal shows that half cent with two decimals, as 0,01.
         Sql(c, "UPDATE CTBLITCAPAOPER SET VRCONTCTBLITC = VRCONTCTBLITC + 0.005 WHERE "
                "NRSEQCAPAOPEBEM = '0000000003' AND NRSEQCTBLITCAPA = '002'");
     },
     "SetContabilizar", ProcessArgs("0000000003"),
     "Débitos e créditos da contabilização não conferem (diferença 0,01)."},
    {"PostIntoAReleasedLot",
     [](TModuleClient& c) {
         // The month is taken from the operation itself, so the case holds whatever date the
         // seeding gave it. The first seven characters of an ISO date are the year and month:
         // 2024-03-15 gives 2024-03.
         const auto date = zep::server::TDatabase::DateOf(
             c.Db()
                 .QueryOne("SELECT DTCAPAOPEBEM FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = "
                           "'0000000003'")
                 ->at(0));
         zep::server::SetLotReleased(
             c.Db(), "01", plat::DateTimeToIso(date.DateTime()).substr(0, 7), true, "000000000001");
     },
     "SetContabilizar", ProcessArgs("0000000003"), "está liberado"},
    {"CancelPostingOfAReleasedLot", nullptr, "SetCancelaContabiliza",
     CancelPostingArgs("0000000004"), Wording("LOTE_LIB")},
    {"CancelPostingOfAProcessedOperation", nullptr, "SetCancelaContabiliza",
     CancelPostingArgs("0000000003"), "a operação não está contabilizada"},
    {"CancelPending", nullptr, "SetCancelar", CancelArgs("0000000001"),
     "a operação não está processada"},
    {"CancelPosted", nullptr, "SetCancelar", CancelArgs("0000000004"),
     "cancele a contabilização antes"},
    {"CancelNotTheLatestProcessed",
     [](TModuleClient& c) {
         // The dates are left different on purpose: on the same day operation 1 would be refused
         // and the setup itself would fail. Once it is processed, operation 3 is no longer the
         // last one on asset 5.
         SecondOperationOnAsset5(c.Db(), false);
         c.Call("SetProcessar", ProcessArgs("0000000001"));
     },
     "SetCancelar", CancelArgs("0000000003"),
     "a operação 0000000001 do mesmo bem foi processada depois desta"},
    {"CancelAfterTheAssetChanged",
     [](TModuleClient& c) {
         // One month moves from those left to those depreciated, as a later depreciation would do.
         // The asset no longer matches what the processing left, and the refusal names the first
         // field, QTMESFALTADBEM.
         Sql(c, "UPDATE BEMATIVO SET QTMESFALTADBEM = QTMESFALTADBEM - 1, QTMESJADEPBEM = "
                "QTMESJADEPBEM + 1 WHERE CDEMPRESA = '01' AND CDBEMATIVO = '0000000005'");
     },
     "SetCancelar", CancelArgs("0000000003"),
     "foi alterado depois do processamento (campo QTMESFALTADBEM)"},
    {"FlagsOfAnUnknownAsset",
     nullptr,
     "BloqNDeprec",
     {Txt("01"), Txt("0000009999")},
     "bem não cadastrado"},
};

// Combines both products with the whole table, so each refusal is tried on each product in a test
// of its own.
INSTANTIATE_TEST_SUITE_P(Products, Refusals,
                         testing::Combine(BothProducts(), testing::ValuesIn(kRefusals)),
                         ProductCaseName());

class ProcessReads : public testing::TestWithParam<TProduct> {};

TEST_P(ProcessReads, FlagsAndLotSituationAnswerOneRowEach) {
    ZEP_SKIP_UNLESS_PRODUCT(GetParam());
    TModuleClient client(GetParam(), 12);
    // Assets 2, 4 and 12 are in groups 000002 (both books), 000004 (no fiscal), 000006 (none);
    // a code is brought to its width.
    struct Flags {
        // The code as a client sends it, which may be shorter than the stored ten digits.
        const char* Asset;
        const char* Accounting;
        const char* Fiscal;
    };
    // The three groups cover both flags set, only the accounting one, and neither, so swapped
    // columns would show up in the second row. Its code 4 has to find the asset stored as
    // 0000000004.
    for (const Flags& f :
         {Flags{"0000000002", "S", "S"}, Flags{"4", "S", "N"}, Flags{"0000000012", "N", "N"}}) {
        const std::string asset = f.Asset;
        auto flags = client.Load("BloqNDeprec", {Txt("01"), Txt(asset)});
        // Checked with ASSERT because the fields read below need a current row.
        ASSERT_EQ(flags->RecordCount(), 1) << asset;
        EXPECT_EQ(flags->FieldByName("IDDEPRECIAGRBEM").AsString(), f.Accounting) << asset;
        EXPECT_EQ(flags->FieldByName("IDDEPRECIAFISC").AsString(), f.Fiscal) << asset;
    }
    // Gives the date of the operation, not a lot; the server finds the lot from that date's month.
    const auto lotOf = [&](const char* number) {
        return zep::server::TDatabase::DateOf(
                   client.Db()
                       .QueryOne("SELECT DTCAPAOPEBEM FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = ?",
                                 {TValue(number)})
                       ->at(0))
            .DateTime();
    };
    // One row is expected even when the month has no lot, so a caller can read RESULTADO without
    // testing for an empty answer.
    auto situation = [&](plat::TDateTime day) {
        auto lot = client.Load("GetVerificaSitlote",
                               {Txt("01"), Txt("0000000006"), plat::TRemoteValue::FromDate(day)});
        EXPECT_EQ(lot->RecordCount(), 1);
        return lot->FieldByName("RESULTADO").AsString();
    };
    // Operation 4's lot is released; any day of its month finds it. No lot at all reads "N".
    EXPECT_EQ(situation(zep::server::detail::LotMonth(lotOf("0000000004"))), "S");
    EXPECT_EQ(situation(lotOf("0000000004")), "S");
    // March 2001 has no lot, which must answer N and not fail or come back empty.
    EXPECT_EQ(situation(plat::TDateTime::Encode(2001, 3, 17)), "N");
    // Posting operation 3 puts its entries into the lot of its month. That lot must stay open, or
    // later postings of the same month would be refused as into a released one.
    client.Call("SetContabilizar", ProcessArgs("0000000003"));
    EXPECT_EQ(situation(lotOf("0000000003")), "N") << "a lot made by a posting is not released";
}

INSTANTIATE_TEST_SUITE_P(Products, ProcessReads, BothProducts(), ProductName);

class FiscalRevaluation : public testing::TestWithParam<TProduct> {};

// The remaining life of a fiscal revaluation is measured against the months the fiscal books have
// left, equal ones included, whatever the accounting books have left.
TEST_P(FiscalRevaluation, IsJudgedByTheMonthsTheFiscalBooksHaveLeft) {
    ZEP_SKIP_UNLESS_PRODUCT(GetParam());
    TModuleClient client(GetParam(), 12);
    // Sets the limit case: a new life of 12 months against exactly 12 left in the fiscal books,
    // which must be accepted. The refusal table has the other side, 12 against 11.
    Sql(client, "UPDATE ITCAPAOPERABEM SET QTMESDEPITCNOVO = 12 WHERE NRSEQCAPAOPEBEM = "
                "'0000000002'");
    // The accounting books get only 5 months, fewer than the new life, so the call would be
    // refused if it were judged by them.
    Sql(client, "UPDATE BEMATIVO SET QTMESFALTDBEMFIS = 12, QTMESFALTADBEM = 5 WHERE CDEMPRESA = "
                "'01' AND CDBEMATIVO = '0000000003'");
    // A refusal would throw here and end the test, so reaching the query already means that the
    // operation was accepted.
    client.Call("SetProcessar", ProcessArgs("0000000002"));
    // One query fetches the asset's months in both books and the operation's state, joined by
    // company and asset.
    const auto asset = client.Db().QueryOne(
        "SELECT B.QTMESFALTDBEMFIS, B.QTMESFALTADBEM, C.IDSITCAPAOPER FROM BEMATIVO B JOIN "
        "CAPAOPERABEM C ON C.CDEMPRESA = B.CDEMPRESA AND C.CDBEMATIVO = B.CDBEMATIVO WHERE "
        "C.CDEMPRESA = '01' AND C.NRSEQCAPAOPEBEM = '0000000002'",
        {});
    ASSERT_TRUE(asset);
    EXPECT_EQ(plat::ValueToText((*asset)[0]), "12");
    EXPECT_EQ(plat::ValueToText((*asset)[1]), "5") << "the accounting books are not touched";
    // The state shows that the operation was really carried through, which the months cannot tell:
    // the new life equals the old one.
    EXPECT_EQ((*asset)[2].Text(), "2");
}

INSTANTIATE_TEST_SUITE_P(Products, FiscalRevaluation, BothProducts(), ProductName);

} // namespace
