// Operators reach only the companies they were granted.

#include "tests/appserver/TestServer.h"

#include "appserver/Admin.h"

#include <gtest/gtest.h>

using namespace zeptest;
using zep::server::TProduct;

namespace {

class AccessByCompany : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
    }
    std::string Refusal(const std::string& op, const std::string& company) {
        return ErrorOf([&] { zep::server::RequireCompanyGrant(client_->Db(), op, company); });
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(AccessByCompany, GrantAndRevokeChangeWhatAnOperatorReaches) {
    // The demo analyst keeps to company 01.
    EXPECT_EQ(Refusal("000000000003", "01"), "");
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    auto& db = client_->Db();
    zep::server::SetCompanyGrant(db, "3", "2", true);
    zep::server::SetCompanyGrant(db, "3", "2", true); // twice changes nothing
    EXPECT_EQ(Refusal("000000000003", "02"), "");
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "999999999999", "01", true); }),
              "Operador 999999999999 não cadastrado.");
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "000000000003", "77", true); }),
              "Empresa 77 não cadastrada.");
}

INSTANTIATE_TEST_SUITE_P(Products, AccessByCompany, BothProducts(), ProductName);

} // namespace
