// The batch screen against a real zep-server process on the demo data of each database
// product: a transfer batch over every asset of the company is stored in one call and its
// operations appear, pending, in the transfer screen's list.

#include "tests/batch/TransferBatchFixture.h"

#include "platform/data/Format.h"
#include "platform/forms/UserActions.h"
#include "tests/catalog/LoadedCatalogs.h"
#include "tests/support/TestParams.h"

using namespace plat;

namespace {

constexpr int kAssets = 300;

class CadAutoEndToEnd : public batchtest::TTransferBatchFixture {
protected:
    /// Operations of the list the transfer screen shows as pending.
    int PendingListed() {
        int n = 0;
        TDataSet& list = *S->cdsTransferContabil;
        for (list.First(); !list.Eof(); list.Next())
            n += list.FieldByName("IDSITCAPAOPER").DisplayText() == "Pendente";
        return n;
    }
};

TEST_P(CadAutoEndToEnd, ATransferBatchOverEveryAssetIsListedAsPending) {
    StartServer(kAssets, 2);
    if (IsSkipped())
        return;
    OpenTransferScreen();
    const int pendingBefore = PendingListed();
    const int stored = Number("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01'");
    const int assets = Number("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'");
    ASSERT_GE(assets, kAssets);

    const std::string group = RunTransferBatch("");

    EXPECT_EQ(Number("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01'"), stored + assets);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                     "CDGRUPOITCNOVO = '" +
                     group + "'"),
              assets);
    EXPECT_EQ(PendingListed(), pendingBefore + assets) << "the refreshed list shows them";
    EXPECT_EQ(port.BusyDepth(), 0);
    // The run's progress gave way to the count of the refreshed list.
    EXPECT_EQ(port.StatusText(),
              zeptest::TransferMsg().MsgFormat(
                  "OPER_QTDE", {std::to_string(S->cdsTransferContabil->RecordCount())}));
}

// Every item repeats the observation: with the longest one, a long batch's plain packets outgrow
// the message bound of both ends long before anything else does. Here the bound is small and
// the batch short, as 100,000 assets are against the default bound.
TEST_P(CadAutoEndToEnd, ABatchWithTheLongestObservationGoesInOneCallThatFitsTheBound) {
    constexpr std::size_t kBound = 128 * 1024;
    StartServer(40, 1, {"--max-message-bytes", std::to_string(kBound)});
    if (IsSkipped())
        return;
    OpenTransferScreen();
    S->netTransferContabil->SetMaxMessageSize(kBound);
    const int assets = Number("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'");
    // 2000 characters that each take two or three bytes written in a packet.
    const char* letters[] = {"ç", "\"", "\\", "ã", "€"};
    std::string observation;
    for (int i = 0; i < 2000; ++i)
        observation += letters[i % 5];

    const std::string group = RunTransferBatch(observation, [&](TfrmCadAuto& b) {
        EXPECT_GT(b.cdsItCapa->Data().size(), kBound) << "as plain packets it would not fit";
    });

    EXPECT_EQ(Number("SELECT COUNT(*) FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                     "CDGRUPOITCNOVO = :G AND DSOBSITCAPAOPER = :O",
                     {{"G", group}, {"O", observation}}),
              assets)
        << "every item keeps the whole text";
}

INSTANTIATE_TEST_SUITE_P(Products, CadAutoEndToEnd, zeptest::BothProducts(), zeptest::ProductName);

} // namespace
