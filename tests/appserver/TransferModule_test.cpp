/*
 * Compares the methods the server registers with the contract it shares with the screens, and
 * checks how both sides refuse a call that does not fit. The first test matches the names in both
 * directions, with kNotServedYet accounting for the gap. The second runs a table of wrong calls:
 * the client's check sees the call first, then the server's dispatcher gets the same method and
 * arguments directly, without a transport, so the server's refusal does not depend on the
 * client's.
 */
#include "appserver/TransferModule.h"

#include "server/ServerContract.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plat::TRemoteValue;

// The contract's methods this server does not serve yet. Each method that lands comes off this
// list; once it is empty, the server serves the whole contract.
const std::set<std::string_view> kNotServedYet = {
    "GetVdEspec",    "SetEspecOperaBem", "SetCarregaEspec", "GetContCtbl",       "GetHistPadr",
    "GetVdContCtbl", "GetVdHistPadr",    "GetVdNrSeqCtbl",  "SetCtblItCapaoper",
};

TEST(TransferModule, ServesEveryMethodOfTheContractOrListsItAsNotServedYet) {
    const std::vector<std::string_view> served = zep::server::ServedMethods();
    const std::set<std::string_view> servedSet(served.begin(), served.end());
    EXPECT_EQ(servedSet.size(), served.size()) << "a method is registered twice";
    // Both counts are 0 or 1, so being unequal means exactly one holds. A method that is served
    // and still listed gives 1 and 1, a forgotten one 0 and 0, and both fail.
    for (const zep::TMethodSpec& m : zep::ServerMethods())
        EXPECT_NE(servedSet.count(m.Name), kNotServedYet.count(m.Name))
            << m.Name
            << (servedSet.count(m.Name) ? " is served: take it off kNotServedYet"
                                        : " is neither served nor listed");
    // The loop above starts from the contract, so it cannot notice a served or listed name that
    // the contract lacks; these two loops can.
    for (std::string_view name : served)
        EXPECT_NE(zep::FindServerMethod(name), nullptr) << name << " is not in the contract";
    for (std::string_view name : kNotServedYet)
        EXPECT_NE(zep::FindServerMethod(name), nullptr) << name << " is not in the contract";
}

/// A call as it travels, refused by the screens before sending and by the server on arrival.
struct WrongCall {
    const char* Name;
    const char* Method;
    std::vector<TRemoteValue> Args;
    // Positions count from 0, while the messages count from 1: {0, 1} for GetDeprBem is refused at
    // argument 2.
    std::vector<std::size_t> ByRef;
    const char* ServerMessage;
    /// False for a method of the contract the server does not serve yet: the screens may send it.
    bool ClientRefuses = true;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of WrongCall;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const WrongCall& c, std::ostream* os) {
    *os << c.Name;
}

class BothSides : public testing::TestWithParam<WrongCall> {};

/// The call as the screens would make it.
std::vector<plat::TArg> ClientArgs(const WrongCall& c, std::string& variable) {
    // The variable belongs to the caller, so that it outlives the returned arguments. It is one
    // for all references: with {0, 1} it ends up holding the second text, which does not matter to
    // a case about how arguments are passed.
    std::vector<plat::TArg> args;
    for (std::size_t i = 0; i < c.Args.size(); ++i) {
        const bool ref = std::find(c.ByRef.begin(), c.ByRef.end(), i) != c.ByRef.end();
        if (ref) {
            variable = c.Args[i].Text();
            args.push_back(plat::Ref(variable));
        } else {
            args.push_back(plat::Arg(c.Args[i]));
        }
    }
    return args;
}

TEST_P(BothSides, RefuseACallThatDoesNotFitTheContract) {
    const WrongCall& c = GetParam();
    std::string variable;
    if (c.ClientRefuses)
        EXPECT_THROW(zep::CheckServerCall(c.Method, ClientArgs(c, variable)), std::logic_error);
    else
        EXPECT_NO_THROW(zep::CheckServerCall(c.Method, ClientArgs(c, variable)));

    // Nothing migrates or seeds this database, so the expected message has to come from checks
    // made before any table is read.
    zeptest::TTestDatabase database(zep::server::TProduct::SQLite);
    auto db = database.Connect();
    zep::server::TNumberIssuer numbers(1);
    zep::server::TReferenceCache references(0);
    zep::server::TCallEnv env{*db, "000000000001", numbers, references};
    // Returning normally is a failure too, and an exception of another type leaves the body and is
    // reported by gtest.
    try {
        zep::server::CallTransferModule(env, {c.Method, c.Args, c.ByRef});
        ADD_FAILURE() << "the server ran the call";
    } catch (const plat::EOperatorError& e) {
        EXPECT_EQ(std::string(e.what()), c.ServerMessage);
    }
}

TRemoteValue T(const char* text) {
    return TRemoteValue::FromText(text);
}

// TooFew also lacks the reference GetItBem wants for its third argument, so its message shows that
// the count is checked first. TextForChanges sends "{}" as text: the kind of the value decides,
// not what it looks like. A method not served yet gets the same server message as an unknown one,
// but only the unknown one is stopped by the client.
INSTANTIATE_TEST_SUITE_P(
    TransferModule, BothSides,
    testing::Values(
        WrongCall{"TooFew",
                  "GetItBem",
                  {T("01")},
                  {},
                  "Método GetItBem: esperados 3 argumentos, recebidos 1."},
        WrongCall{"ValueForReference",
                  "GetItBem",
                  {T("01"), T("1"), T("TC")},
                  {},
                  "Método GetItBem: o argumento 3 deve ser passado por referência."},
        WrongCall{"ReferenceForValue",
                  "GetDeprBem",
                  {T("1"), T("01")},
                  {0, 1},
                  "Método GetDeprBem: o argumento 2 não deve ser passado por referência."},
        WrongCall{"PacketForText",
                  "GetCdPatrBem",
                  {T("01"), TRemoteValue::FromPacket(R"({"fields":[],"rows":[]})")},
                  {},
                  "Método GetCdPatrBem: o argumento 2 deve ser um texto, não um pacote."},
        WrongCall{"TextForChanges",
                  "SetTransContabil",
                  {T("{}"), TRemoteValue(), T("TC")},
                  {2},
                  "Método SetTransContabil: o argumento 1 deve ser um pacote ou vazio, não um "
                  "texto."},
        WrongCall{"OtherSimulation",
                  "PrxCapaOperaBem",
                  {T("01"), T("S")},
                  {},
                  "Método PrxCapaOperaBem: o argumento 2 deve ser \"R\", não \"S\"."},
        WrongCall{"NotServedYet",
                  "GetVdEspec",
                  {T("01"), T("1"), T("1"), T("1"), T("1")},
                  {},
                  "Método GetVdEspec não disponível no módulo Zep00700.rdmTransferContabil.",
                  false},
        WrongCall{"NoSuchMethod",
                  "DropTables",
                  {},
                  {},
                  "Método DropTables não disponível no módulo Zep00700.rdmTransferContabil."}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
