/*
 * Checks two groups of library helpers. Code, date, blank-text and account-picture helpers are
 * called directly and their results compared. The reply helpers run against a scripted port: a
 * test first registers the error it expects, then runs the call inside Application().Dispatch,
 * where a failure ends the action instead of reaching the test, and finally asks the port what was
 * shown and what is still pending.
 */
#include "library/Consiste.h"
#include "library/Oribal.h"
#include "library/Showavi.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/Application.h"
#include "platform/net/RemoteError.h"

#include "platform/forms/ScriptedInteraction.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A text of digits is trimmed and zero-filled on the left up to width, but not cut when longer:
// "1234567" at width 6 stays whole. Anything else, "-1" included, is just trimmed, and a blank
// text gives no zeros.
struct AjustaCase {
    const char* text;
    int width;
    const char* expected;
};

class AjustaTest : public ::testing::TestWithParam<AjustaCase> {};

TEST_P(AjustaTest, PadsDigitCodesAndTrimsOthers) {
    const auto& c = GetParam();
    EXPECT_EQ(Consiste::Ajusta(c.text, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, AjustaTest,
                         ::testing::Values(AjustaCase{"1", 2, "01"}, AjustaCase{"7", 3, "007"},
                                           AjustaCase{" 12 ", 6, "000012"},
                                           AjustaCase{"01", 2, "01"},
                                           AjustaCase{"1234567", 6, "1234567"},
                                           AjustaCase{"A1", 6, "A1"}, AjustaCase{" AB ", 6, "AB"},
                                           AjustaCase{"", 2, ""}, AjustaCase{"   ", 2, ""},
                                           AjustaCase{"-1", 3, "-1"}));

TEST(Consiste, FirstDayOfMonthAndBlankTexts) {
    // The time goes along with the day: 29 February 13:05 becomes 1 February at midnight.
    EXPECT_EQ(Consiste::PriDiaMes(TDateTime::Encode(2024, 2, 29, 13, 5)),
              TDateTime::Encode(2024, 2, 1));
    EXPECT_EQ(Consiste::PriDiaMes(TDateTime::Encode(2026, 12, 1)), TDateTime::Encode(2026, 12, 1));
    EXPECT_TRUE(Consiste::EmptyString(" \t "));
    EXPECT_FALSE(Consiste::EmptyString(" x "));
    EXPECT_EQ(Consiste::AllTrim("  a b \t"), "a b");
    EXPECT_EQ(Consiste::DateMask(), "!99/99/0000;1;_");
}

TEST(Oribal, AccountPictureKeepsItsLiterals) {
    Oribal::TLoginValues v;
    v.AccountPicture = "9.9.99.999";
    Oribal::SetLogin(v);
    EXPECT_EQ(Oribal::DBPict(2), "9.9.99.999;1;_");
    EXPECT_EQ(Oribal::DBPict(1), "");
}

class ReplyCheck : public ::testing::Test {
protected:
    TScriptedInteraction port;
};

TEST_F(ReplyCheck, SuccessYieldsTheReplyAndAServerErrorEndsTheActionHidingTheBusyIndication) {
    const TRemoteValue ok = Consiste::CheckResultServ([] {
        Showavi::TBusy busy(Showavi::kBusyRead);
        return TRemoteValue::FromText("0001");
    });
    EXPECT_EQ(ok.Text(), "0001");

    port.ExpectError("Bem bloqueado para transferência.");
    bool ranOn = false;
    Application().Dispatch([&] {
        Consiste::CheckResultServ([]() -> TRemoteValue {
            Showavi::TBusy busy(Showavi::kBusyWrite);
            throw ERemoteError(1, "Bem bloqueado para transferência.");
        });
        ranOn = true;
    });
    EXPECT_FALSE(ranOn) << "the action ends after the message";
    EXPECT_FALSE(Showavi::Active());
    EXPECT_EQ(port.BusyKinds(), (std::vector<int>{Showavi::kBusyRead, Showavi::kBusyWrite}));
    // TBusy is a local of the throwing lambda, so its destructor runs during unwinding and brings
    // the depth back to zero.
    EXPECT_EQ(port.BusyDepth(), 0);
    EXPECT_TRUE(port.Pending().empty());
}

TEST_F(ReplyCheck, AReplyWithoutAPacketIsRefused) {
    TClientDataSet ds;
    port.ExpectError("O servidor de aplicação não devolveu os dados esperados (recebido: número).");
    // The reply is the number 3, not a packet; the message names the kind received and the dataset
    // stays closed.
    Application().Dispatch([&] { Consiste::LoadReply(ds, TRemoteValue::FromNumber(3)); });
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(port.Pending().empty());
}

} // namespace
