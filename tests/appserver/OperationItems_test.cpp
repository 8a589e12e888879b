// An operation always has exactly one item: the item alone cannot be deleted.

#include "tests/appserver/TestServer.h"

#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

#include <gtest/gtest.h>

using namespace zeptest;
using zep::server::TProduct;

namespace {

// The fixture opens a session for the product under test, so the test can reach the server's
// methods through Call and the stored rows through Db.
class OperationItems : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 10);
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(OperationItems, DeletingOnlyTheItemOfAnOperationIsRefused) {
    // The stored item of pending operation 1, as the screen loaded it.
    const auto item = plat::DecodeDataPacket(
        client_->Call("GetItBem", {Txt("01"), Txt("0000000001"), Txt("TC")}, {2}).Value.Packet());
    // Must stop the test on failure, because the deletion below is built from Rows[0].
    ASSERT_EQ(item.Rows.size(), 1u);
    plat::TChangePacket deletion{item.Fields, {}};
    // A deletion carries the old row and leaves the new one empty. It has to be the row as loaded,
    // with the field list of the same packet.
    deletion.Changes.push_back({plat::TChange::Op::Delete, item.Rows[0], {}});
    const std::string error = ErrorOf([&] {
        // The header packet is left empty, so the server receives the item's deletion without its
        // operation's.
        client_->Call("SetTransContabil",
                      {Empty(), Pkt(plat::EncodeChangePacket(deletion)), Txt("TC")}, {2});
    });
    EXPECT_NE(error.find("o item só pode ser excluído com a sua operação"), std::string::npos)
        << error;
    // Counting in the database shows that the refusal left the row in place.
    EXPECT_EQ(client_->Db()
                  .QueryOne("SELECT COUNT(*) FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                            "NRSEQCAPAOPEBEM = '0000000001'")
                  ->at(0)
                  .Float(),
              1.0);
}

INSTANTIATE_TEST_SUITE_P(Products, OperationItems, BothProducts(), ProductName);

} // namespace
