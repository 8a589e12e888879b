// The batch screen's transfer existence check, asked of the server through the transfer screen's
// connection on an instance that is never shown.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "tests/transfer/ScreenTestEnv.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Supplies the transfer screen that ExisteItem needs for its connection, without the reference
// tables or the batch unit's initialization used by the selection tests.
class CadAutoExisteItem : public ::testing::Test {
protected:
    // The body runs after the members below are initialized, so the pointer receives a form that
    // already exists.
    CadAutoExisteItem() { Cli_zep00700::frmTransfContabil = &transfer; }
    // Cleared so that no later test finds a pointer to this test's form.
    ~CadAutoExisteItem() override { Cli_zep00700::frmTransfContabil = nullptr; }

    // Declared before transfer because members are initialized in this order: the environment
    // stands before the form is created.
    TScreenTestEnv env;
    TfrmTransfContabil& transfer = Application().CreateForm<TfrmTransfContabil>();
};

struct Case {
    double Reply;
    bool Exists;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << "reply " << c.Reply; }
};

class CadAutoExisteItemReply : public CadAutoExisteItem,
                               public ::testing::WithParamInterface<Case> {};

TEST_P(CadAutoExisteItemReply, AnswersTrueOnlyAboveZero) {
    env.Transport.Reply("GetIxisteItem", TRemoteValue::FromNumber(GetParam().Reply));
    // Built directly and never shown; the call goes out through the transfer screen's pointer.
    TfrmCadAuto hidden;
    EXPECT_EQ(hidden.ExisteItem("000004", "0000000042", "01"), GetParam().Exists);

    const std::vector<TRecordedCall> calls = env.Transport.Calls();
    // ASSERT, not EXPECT: with no recorded call, the reads of calls[0] below would be out of
    // range.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Request.Method, "GetIxisteItem");
    // The codes travel as text, so leading zeros such as those of "0000000042" are kept.
    const std::vector<TRemoteValue> expected = {TRemoteValue::FromText("000004"),
                                                TRemoteValue::FromText("0000000042"),
                                                TRemoteValue::FromText("01")};
    EXPECT_EQ(calls[0].Request.Args, expected) << "new group, asset, company";
    EXPECT_TRUE(env.Port.BusyKinds().empty()) << "the check shows no busy indication";
}

INSTANTIATE_TEST_SUITE_P(Replies, CadAutoExisteItemReply,
                         ::testing::Values(Case{0, false}, Case{-1, false}, Case{1, true},
                                           Case{3, true}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes "Minus1" and
                             // 3 becomes "3".
                             const double n = info.param.Reply;
                             return (n < 0 ? "Minus" : "") +
                                    std::to_string(static_cast<int>(n < 0 ? -n : n));
                         });

TEST_F(CadAutoExisteItem, AnyInstanceGivesTheSameAnswerForTheSameTexts) {
    // One reply is scripted for each call; the second instance must ask the server again and not
    // reuse the first answer.
    env.Transport.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    env.Transport.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    TfrmCadAuto first, second;
    EXPECT_TRUE(first.ExisteItem("000004", "0000000042", "01"));
    EXPECT_TRUE(second.ExisteItem("000004", "0000000042", "01"));
    const std::vector<TRecordedCall> calls = env.Transport.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Request.Args, calls[1].Request.Args);
}

TEST_F(CadAutoExisteItem, ARefusedReplyIsShownAndEndsTheAskingAction) {
    env.Transport.Fail("GetIxisteItem", 500, "Falha ao consultar as transferências.");
    env.Port.ExpectError("Falha ao consultar as transferências.");
    TfrmCadAuto hidden;
    // The error is shown first and EAbort then ends the caller's action, so a failed check cannot
    // be taken for "does not exist".
    EXPECT_THROW(hidden.ExisteItem("000004", "0000000042", "01"), EAbort);
    // Nothing pending means the expected error was really shown.
    EXPECT_TRUE(env.Port.Pending().empty());
}

// Uses no fixture, since that would set the pointer. Without a transfer screen the call throws and
// does not answer false.
TEST(CadAutoWithoutTransferScreen, ExisteItemRefusesToGuess) {
    Cli_zep00700::frmTransfContabil = nullptr;
    TfrmCadAuto hidden;
    EXPECT_THROW(hidden.ExisteItem("000004", "0000000042", "01"), std::logic_error);
    Application().Reset();
}

} // namespace
