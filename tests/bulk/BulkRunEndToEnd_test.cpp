// The bulk run against a real zep-server process on each product, over transfers the batch
// screen made: a refusal is reported and the rest goes on, a stopped run resumes with exactly
// what is left, postings and their cancels follow the lot, and the cancels put every asset back.

#include "bulk/BulkRun.h"

#include "tests/batch/TransferBatchFixture.h"

#include "catalog/Catalogs.h"
#include "library/Consiste.h"
#include "library/Oribal.h"
#include "server/ServerContract.h"
#include "tests/catalog/LoadedCatalogs.h"
#include "tests/support/TestParams.h"

#include <map>
#include <set>
#include <tuple>

using namespace plat;

namespace {

constexpr int kAssets = 1000;

class BulkRunEndToEnd : public batchtest::TTransferBatchFixture {
protected:
    /// The batch over every asset, and the operations of it that the processing accepts: their
    /// assets are outside the new group, have depreciated fewer months than it gives, and have no
    /// other operation.
    void MakeOperations() {
        StartServer(kAssets, 1);
        if (IsSkipped())
            return;
        OpenTransferScreen();
        const std::string group = RunTransferBatch("");
        const TResultSet r = sql->Query(
            "SELECT C.NRSEQCAPAOPEBEM, C.CDBEMATIVO FROM CAPAOPERABEM C JOIN ITCAPAOPERABEM I ON "
            "I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM JOIN BEMATIVO B "
            "ON "
            "B.CDEMPRESA = C.CDEMPRESA AND B.CDBEMATIVO = C.CDBEMATIVO JOIN GRUPOBEM G ON "
            "G.CDEMPRESA "
            "= C.CDEMPRESA AND G.CDGRUPOBEM = I.CDGRUPOITCNOVO WHERE C.CDEMPRESA = '01' "
            "AND I.CDGRUPOITCNOVO = :G AND C.IDSITCAPAOPER = '1' AND B.CDGRUPOBEM <> :G AND "
            "B.DTBAIXATOTABEMA IS NULL AND I.QTMESDEPITCNOVO > B.QTMESJADEPBEM AND "
            "G.QTMESDEPREGRBEM > B.QTMESJADEPBEM AND NOT EXISTS "
            "(SELECT 1 FROM CAPAOPERABEM O WHERE O.CDEMPRESA = C.CDEMPRESA AND O.CDBEMATIVO = "
            "C.CDBEMATIVO AND O.NRSEQCAPAOPEBEM <> C.NRSEQCAPAOPEBEM) ORDER BY C.NRSEQCAPAOPEBEM",
            {{"G", group}});
        for (const auto& row : r.Rows) {
            numbers.push_back(ValueToText(row[0]));
            assets.push_back(ValueToText(row[1]));
        }
        ASSERT_GT(numbers.size(), kAssets / 3u);
        selection.Company = "01";
        selection.Start = TClock::Today().AddDays(-1);
        selection.End = TClock::Today().AddDays(1);
        selection.Ident = "09";
        selection.Assets = assets;
    }

    std::unique_ptr<zep::TBulkRun> Bulk(zep::TOperationCommand command, int connections = 1) {
        const int port = server->Port();
        const std::string token = Oribal::Login().Session;
        return std::make_unique<zep::TBulkRun>(
            command,
            [port, token] {
                auto c = std::make_unique<TNetConnection>();
                c->SetHost("127.0.0.1");
                c->SetPort(port);
                c->SetServerName(std::string(zep::kServerName));
                c->SetToken(token);
                return c;
            },
            connections);
    }

    /// The outcomes of a run by operation.
    static std::map<std::string, zep::TBulkLine> ByOperation(const zep::TBulkRun& run) {
        std::map<std::string, zep::TBulkLine> lines;
        for (const auto& l : run.Report())
            EXPECT_TRUE(lines.emplace(l.Operation, l).second) << "reported twice: " << l.Operation;
        return lines;
    }

    /// The operations the server refused as busy (nothing written); any other refusal but the
    /// expected one fails the test.
    static int Busy(const zep::TBulkRun& run, const std::string& expected) {
        int busy = 0;
        for (const auto& l : run.Report()) {
            if (l.Outcome != zep::TBulkOutcome::Refused || l.Operation == expected)
                continue;
            const bool transient = l.Message.find("nada foi gravado") != std::string::npos;
            EXPECT_TRUE(transient) << l.Operation << ": " << l.Message;
            busy += transient;
        }
        return busy;
    }
    int Count(const std::string& query, const TParams& params = {}) {
        return Number(query, params);
    }
    /// The parameters with a date added.
    static TParams Dated(const char* name, TDateTime date, TParams params = {}) {
        params.ParamByName(name).SetAsDateTime(date);
        return params;
    }

    /// The asset columns a processing may write, of the test's assets, as text.
    std::map<std::string, std::string> AssetFigures() {
        std::map<std::string, std::string> out;
        const TResultSet r = sql->Query(
            "SELECT CDBEMATIVO, CDGRUPOBEM, CDTIPODEPREC, VRTAXANODEPBEM, QTMESDEPBEM, "
            "QTMESFALTADBEM, DTFINDEPBEM, VRINIDEPBEM, VRFALTADEPBEM, QTMESDEPBEMFISC, "
            "QTMESFALTDBEMFIS, VRTXANODEPBEMFI, VRFALTDEPBEMFIS FROM BEMATIVO WHERE CDEMPRESA = "
            "'01' ORDER BY CDBEMATIVO");
        const std::set<std::string> ours(assets.begin(), assets.end());
        for (const auto& row : r.Rows) {
            const std::string asset = ValueToText(row[0]);
            if (!ours.contains(asset))
                continue;
            std::string figures;
            for (const TValue& v : row)
                figures += ValueToText(v) + "|";
            out[asset] = figures;
        }
        return out;
    }

    std::vector<std::string> numbers, assets;
    zep::TBulkSelection selection;
};

TEST_P(BulkRunEndToEnd, ARefusalIsReportedAStoppedRunResumesAndTheCancelsPutTheAssetsBack) {
    MakeOperations();
    if (IsSkipped())
        return;
    const auto fresh = AssetFigures();
    // One asset is written off after its operation was made: only the server can tell.
    const std::string writtenOff = assets[assets.size() / 2];
    const std::string refusedOp = numbers[assets.size() / 2];
    sql->Execute("UPDATE BEMATIVO SET DTBAIXATOTABEMA = :D WHERE CDEMPRESA = '01' AND "
                 "CDBEMATIVO = :B",
                 Dated("D", TClock::Today(), {{"B", writtenOff}}));
    const int total = static_cast<int>(numbers.size());

    // Stopped by the operator after some operations: those in flight finish.
    auto first = Bulk(zep::TOperationCommand::Process, 4);
    first->Select(selection);
    EXPECT_EQ(first->Counts().Selected, total);
    first->Run([&](const zep::TBulkCounts& c) {
        if (c.Done + c.Refused >= 100)
            first->Stop();
    });
    ASSERT_TRUE(first->Stopped());
    const zep::TBulkCounts stopped = first->Counts();
    EXPECT_GE(stopped.Done + stopped.Refused, 100);
    EXPECT_LT(stopped.Done + stopped.Refused, 110) << "four in flight at most";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                    "IDSITCAPAOPER = '2'"),
              stopped.Done + 2 /* the demo's own */);

    // Started again: exactly the rest, the done ones not selected. On a loaded machine SQLite
    // may refuse a write as busy ("nada foi gravado"): that operation is left, and the next run
    // does it.
    auto second = Bulk(zep::TOperationCommand::Process, 4);
    second->Select(selection);
    second->Run();
    EXPECT_TRUE(second->Failure().empty()) << second->Failure();
    const zep::TBulkCounts rest = second->Counts();
    EXPECT_EQ(rest.NotSelected, stopped.Done);
    const int busy = Busy(*second, refusedOp);
    EXPECT_EQ(stopped.Done + rest.Done + busy, total - 1);
    EXPECT_EQ(rest.Refused, 1 + busy);
    const auto lines = ByOperation(*second);
    ASSERT_TRUE(lines.contains(refusedOp));
    EXPECT_EQ(lines.at(refusedOp).Outcome, zep::TBulkOutcome::Refused);
    EXPECT_NE(lines.at(refusedOp).Message.find("foi baixado"), std::string::npos)
        << lines.at(refusedOp).Message;
    EXPECT_EQ(second->Summary(), zep::CountText(rest.Done) + " de " +
                                     zep::CountText(rest.Selected) + " operações processadas; " +
                                     zep::CountText(rest.Refused) + " recusadas; " +
                                     zep::CountText(rest.NotSelected) + " não selecionadas");
    for (int left = busy, tries = 0; left > 0 && tries < 5; ++tries) {
        auto again = Bulk(zep::TOperationCommand::Process, 4);
        again->Select(selection);
        again->Run();
        EXPECT_EQ(again->Counts().Selected, left + 1);
        left = Busy(*again, refusedOp);
    }
    // Each processed once, the first processing of its asset.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                    "IDSITCAPAOPER = '2'"),
              total - 1 + 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                    "IDSITCAPAOPER = '2' AND DTCAPAOPEBEM >= :D AND NRORDPROCBEM <> 1",
                    Dated("D", TClock::Today())),
              0);

    // The processing cancelled in bulk leaves every asset as the seed had it.
    int cancelled = 0;
    for (int left = total - 1; left > 0;) {
        auto cancel = Bulk(zep::TOperationCommand::Cancel, 2);
        cancel->Select(selection);
        cancel->Run();
        cancelled += cancel->Counts().Done;
        EXPECT_EQ(cancel->Counts().Done + Busy(*cancel, {}), left);
        if (cancel->Counts().Done == 0)
            break;
        left -= cancel->Counts().Done;
    }
    EXPECT_EQ(cancelled, total - 1);
    auto now = AssetFigures();
    auto expected = fresh;
    expected.erase(writtenOff);
    now.erase(writtenOff);
    EXPECT_EQ(now, expected);
}

TEST_P(BulkRunEndToEnd, PostingsAndTheirCancelsFollowTheEntriesAndTheLot) {
    MakeOperations();
    if (IsSkipped())
        return;
    selection.Assets.resize(20);
    const std::vector<std::string> ours(numbers.begin(), numbers.begin() + 20);
    auto process = Bulk(zep::TOperationCommand::Process);
    process->Select(selection);
    process->Run();
    ASSERT_EQ(process->Counts().Done, 20);
    // Balanced entries on all but the last five.
    for (std::size_t i = 0; i + 5 < ours.size(); ++i)
        for (const auto& [order, side, account] :
             {std::tuple{"001", "D", "1.2.3.01.0001"}, std::tuple{"002", "C", "1.2.3.01.0002"}}) {
            sql->Execute(
                "INSERT INTO CTBLITCAPAOPER (CDEMPRESA, IDSIMULOPERABEM, NRSEQCAPAOPEBEM, "
                "NRSEQITCAPAOPE, NRSEQCTBLITCAPA, IDTIPOOPERCONT, VRCONTCTBLITC, DTINCCTBLITC, "
                "CDOPEATUCTBLITC, CDOPEINCCTBLITC, DTATUOPECTBLITC, CDHISTPADR, CDCONTCTBL) "
                "SELECT CDEMPRESA, 'R', NRSEQCAPAOPEBEM, NRSEQITCAPAOPE, :O, :S, 150.25, :T, "
                "'000000000001', '000000000001', :T, '0001', :A FROM ITCAPAOPERABEM WHERE "
                "CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = :N",
                Dated("T", TClock::Now(),
                      {{"O", order}, {"S", side}, {"A", account}, {"N", ours[i]}}));
        }

    auto post = Bulk(zep::TOperationCommand::Post, 4);
    post->Select(selection);
    post->Run();
    EXPECT_EQ(post->Counts().Done, 15);
    EXPECT_EQ(post->Counts().Refused, 5);
    const auto posted = ByOperation(*post);
    // Without entries the server refuses the posting with its own text.
    for (std::size_t i = 15; i < ours.size(); ++i) {
        EXPECT_EQ(posted.at(ours[i]).Outcome, zep::TBulkOutcome::Refused) << ours[i];
        EXPECT_NE(posted.at(ours[i]).Message.find(ours[i]), std::string::npos)
            << posted.at(ours[i]).Message;
    }

    // A released lot: the screen's own check refuses every cancel, nothing is called.
    sql->Execute("UPDATE LOTECTBL SET IDLIBLOTECTBL = 'S' WHERE CDEMPRESA = '01'");
    auto refused = Bulk(zep::TOperationCommand::CancelPosting, 2);
    refused->Select(selection);
    refused->Run();
    EXPECT_EQ(refused->Counts().Refused, 15);
    for (const auto& l : refused->Report())
        if (l.Outcome == zep::TBulkOutcome::Refused) {
            EXPECT_EQ(l.Message, zeptest::TransferMsg().Msg("LOTE_LIB"));
        }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                    "IDSITCAPAOPER = '4'"),
              15 + 1 /* the demo's own */);

    // Reopened: the cancels go through.
    sql->Execute("UPDATE LOTECTBL SET IDLIBLOTECTBL = 'N' WHERE CDEMPRESA = '01' AND "
                 "DTMESLOTECTBL = :M",
                 Dated("M", Consiste::PriDiaMes(TClock::Today())));
    auto reopened = Bulk(zep::TOperationCommand::CancelPosting, 2);
    reopened->Select(selection);
    reopened->Run();
    EXPECT_EQ(reopened->Counts().Done, 15);
    EXPECT_EQ(reopened->Counts().Refused, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ITLOTECTBL WHERE CDEMPRESA = '01' AND "
                    "DTMESLOTECTBL = :M",
                    Dated("M", Consiste::PriDiaMes(TClock::Today()))),
              0);
}

INSTANTIATE_TEST_SUITE_P(Products, BulkRunEndToEnd, zeptest::BothProducts(), zeptest::ProductName);

} // namespace
