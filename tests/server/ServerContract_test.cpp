/*
 * Checks the table of server methods and the guard that compares a call with it before anything is
 * sent. One test walks the whole table, builds arguments that fit each signature and looks at what
 * the recording transport received. The wrong calls take the same route with a mismatch, and must
 * end in a logic_error that names the method and the reason, with no connection made. The
 * remaining tests run the check alone, for the wording of a refusal and for the two accepted forms
 * of a change packet.
 */
#include "server/ServerContract.h"

#include "tests/server/RecordingModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

using plat::Arg;
using plat::PacketArg;
using plat::Ref;
using plat::TArg;

namespace {

class ContractCall : public ::testing::Test, protected zeptest::TRecordingModule {};

/// Arguments that fit a signature: the fixed texts where there are some, a text, a date, an empty
/// change packet, or one of `vars` by reference.
std::vector<TArg> FittingArgs(const zep::TMethodSpec& m, std::vector<std::string>& vars) {
    // Sized once before the loop: each Ref points at an element, and growing the vector later
    // could move them. The caller owns it so that the variables outlive this function.
    vars.assign(m.Params.size(), "ref");
    std::vector<TArg> args;
    for (std::size_t i = 0; i < m.Params.size(); ++i) {
        const zep::TParamSpec& p = m.Params[i];
        switch (p.Kind) {
        case zep::TArgKind::Text:
            // A parameter with a fixed text accepts no other, so that text is passed. The rest get
            // a text numbered by position, such as "v1" for the second parameter.
            args.push_back(p.Fixed ? Arg(*p.Fixed)
                                   : Arg(std::string_view("v" + std::to_string(i))));
            break;
        case zep::TArgKind::Date:
            // The position is added so that two dates in one call differ: parameters 1 and 2 get
            // 46001 and 46002.
            args.push_back(Arg(plat::TDateTime(46000 + i)));
            break;
        case zep::TArgKind::Changes:
            args.push_back(PacketArg(""));
            break;
        case zep::TArgKind::RefText:
            args.push_back(Ref(vars[i]));
            break;
        }
    }
    return args;
}

} // namespace

TEST_F(ContractCall, EveryMethodAcceptsItsSignatureAndReachesTheServer) {
    const auto& methods = zep::ServerMethods();
    ASSERT_EQ(methods.size(), 31u);
    std::set<std::string_view> names;
    for (const auto& m : methods) {
        SCOPED_TRACE(std::string(m.Name));
        EXPECT_TRUE(names.insert(m.Name).second) << "method listed twice";
        // Compares addresses: the lookup must return the entry of the table itself, not an equal
        // copy.
        EXPECT_EQ(zep::FindServerMethod(m.Name), &m);
        std::vector<std::string> vars;
        zep::CallServer(conn, m.Name, FittingArgs(m, vars));
        // The recorder keeps the calls of earlier passes too, so the last one belongs to this
        // method.
        const auto calls = recorder.Calls();
        const auto& sent = calls.back();
        EXPECT_EQ(sent.Server, zep::kServerName);
        EXPECT_EQ(sent.Request.Method, m.Name);
        ASSERT_EQ(sent.Request.Args.size(), m.Params.size());
        // Positions count from 0 and rise, so GetTransContabil, whose fourth parameter is by
        // reference, expects {3}.
        std::vector<std::size_t> refs;
        for (std::size_t i = 0; i < m.Params.size(); ++i)
            if (m.Params[i].Kind == zep::TArgKind::RefText)
                refs.push_back(i);
        EXPECT_EQ(sent.Request.ByRef, refs);
    }
}

namespace {

// Ref needs a variable that still exists after the lambda has returned its arguments, so a local
// would not do.
std::string gVar = "x";

struct BadCase {
    const char* name;
    const char* method;
    std::function<std::vector<TArg>()> args;
    const char* why; ///< a fragment the programming error must name
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class WrongCall : public ContractCall, public ::testing::WithParamInterface<BadCase> {};

} // namespace

TEST_P(WrongCall, IsAProgrammingErrorAndSendsNothing) {
    const BadCase& c = GetParam();
    try {
        zep::CallServer(conn, c.method, c.args());
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.method), std::string::npos) << what;
        EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(recorder.ConnectCount(), 0) << "a refused call does not even connect";
}

// The first string becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores. Argument numbers in the messages count from 1.
INSTANTIATE_TEST_SUITE_P(
    ServerContract, WrongCall,
    ::testing::Values(
        BadCase{"TooFew", "GetItBem",
                [] {
                    return std::vector{Arg("01"), Arg("1")};
                },
                "2 arguments given"},
        BadCase{"TooMany", "GetCdPatrBem",
                [] {
                    return std::vector{Arg("01"), Arg("A"), Arg("B")};
                },
                "3 arguments given"},
        BadCase{"None", "SetEspecOperaBem", [] { return std::vector<TArg>{}; },
                "0 arguments given"},
        BadCase{"NumberForText", "BloqNDeprec",
                [] {
                    return std::vector{Arg("01"), Arg(7.0)};
                },
                "argument 2 (asset) is a number"},
        BadCase{"EmptyForText", "BloqNDeprec",
                [] {
                    // Arg() is an empty value, which is not the same as an empty text; a text
                    // parameter refuses it.
                    return std::vector{Arg("01"), Arg()};
                },
                "argument 2 (asset) is empty"},
        BadCase{"TextForDate", "GetVerificaSitlote",
                [] {
                    return std::vector{Arg("01"), Arg("A"), Arg("01/03/2026")};
                },
                "argument 3 (firstDayOfMonth) is a text"},
        BadCase{"ValueForReference", "GetItBem",
                [] {
                    return std::vector{Arg("01"), Arg("1"), Arg("TC")};
                },
                "argument 3 (StTipoOper) not passed by reference"},
        BadCase{"ReferenceForValue", "GetDeprBem",
                [] {
                    // The first reference is correct for GetDeprBem, so the error must point at
                    // the second argument.
                    return std::vector{Ref(gVar), Ref(gVar)};
                },
                "argument 2 (company) passed by reference"},
        BadCase{"TextForChanges", "SetCtblItCapaoper", [] { return std::vector{Arg("{}")}; },
                "argument 1 (changes) is a text"},
        BadCase{"OtherSimulation", "PrxCapaOperaBem",
                [] {
                    return std::vector{Arg("01"), Arg("S")};
                },
                "argument 2 (simulation) is \"S\""},
        BadCase{"FilledEmptyText", "SetProcessar",
                [] {
                    // The second parameter is fixed as an empty text, so "x" is refused although
                    // it is a text.
                    return std::vector{Arg("01"), Arg("x"), Arg("1"), Arg("R"), Arg("OP")};
                },
                "argument 2 (empty) is \"x\""},
        BadCase{"UnknownMethod", "GetItemBem", [] { return std::vector{Arg("01")}; },
                "no such method"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerContract, RefusalNamesTheExpectedSignature) {
    try {
        zep::CheckServerCall("GetTransContabil", {Arg("01")});
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("GetTransContabil(company: text, startDate: date, "
                                             "endDate: date, stData: text by reference)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ServerContract, ChangesTakeAPacketOrTheEmptyValue) {
    std::string kind = "TC";
    EXPECT_NO_THROW(
        zep::CheckServerCall("SetTransContabil", {PacketArg(R"({"fields":[],"changes":[]})"),
                                                  PacketArg(""), Ref(kind)}));
}
