// Error replies name at most 40 characters of any value they repeat, however long the value the
// client sent.

#include "tests/appserver/TestServer.h"

#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "server/ServerContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace zeptest;
using zep::server::TProduct;

namespace {

/// The longest run of `c` in a text.
std::size_t LongestRun(const std::string& text, char c) {
    std::size_t longest = 0, run = 0;
    for (char x : text) {
        run = x == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

/// A value of each argument that the demo data answers to, so that a call gets as far as the
/// long argument lets it.
plat::TRemoteValue Plausible(const zep::TParamSpec& p) {
    static const std::map<std::string_view, std::string> values = {
        {"company", "01"},
        {"operation", "0000000001"},
        {"item", "0000000001"},
        {"asset", "0000000002"},
        {"entryKind", "D"},
        {"mode", "1"},
        {"typeCode", "000009"},
        {"patrimony", "PAT-01-000002"},
        {"newGroup", "000002"},
        {"newDeprecType", "000001"},
        {"operator", "000000000001"},
        {"responsible", "000000000001"},
        {"characteristicCode", "000002"},
        {"account", "1.2.3.01.0001"},
        {"historyCode", "0001"},
        {"entryOrder", "001"},
        {"closingType", "C"},
        {"StTipoOper", "TC"},
        {"stData", "T"},
        {"operationKind", "TC"},
    };
    if (p.Fixed)
        return Txt(std::string(*p.Fixed));
    if (p.Kind == zep::TArgKind::Changes)
        return Empty();
    if (p.Kind == zep::TArgKind::Date || p.Name == "operationDate")
        return Txt(plat::DateToText(plat::TClock::Today()));
    const auto it = values.find(p.Name);
    return Txt(it == values.end() ? std::string() : it->second);
}

class ErrorTexts : public testing::TestWithParam<TProduct> {};

TEST_P(ErrorTexts, NameAtMost40CharactersOfAnArgument) {
    ZEP_SKIP_UNLESS_PRODUCT(GetParam());
    TModuleClient client(GetParam(), 12);
    const std::string huge(1024 * 1024, '7');
    // A packet whose field name and value are both the long text, the value in a date field.
    plat::TDataPacket p{
        {plat::TFieldDef(huge), plat::TFieldDef("DTCAPAOPEBEM", plat::TFieldType::DateTime)}, {}};
    const std::string packet = plat::EncodeDataPacket(p);
    const std::string hugePacket =
        packet.substr(0, packet.size() - 2) + "[\"" + huge + "\",\"" + huge + "\"]]}";
    int refused = 0;
    auto check = [&](const std::string& method, std::vector<plat::TRemoteValue> args,
                     const std::vector<std::size_t>& byRef, const std::string& what) {
        const std::string error = ErrorOf([&] { client.Call(method, std::move(args), byRef); });
        if (error.empty())
            return;
        ++refused;
        EXPECT_LE(LongestRun(error, '7'), plat::kShownChars)
            << what << ": " << error.substr(0, 200);
        EXPECT_LT(error.size(), 1000u) << what << ": " << error.substr(0, 200);
    };
    for (const zep::TMethodSpec& m : zep::ServerMethods()) {
        std::vector<plat::TRemoteValue> base;
        std::vector<std::size_t> byRef;
        for (const zep::TParamSpec& param : m.Params) {
            if (param.Kind == zep::TArgKind::RefText)
                byRef.push_back(base.size());
            base.push_back(Plausible(param));
        }
        for (std::size_t i = 0; i < m.Params.size(); ++i) {
            auto args = base;
            args[i] = m.Params[i].Kind == zep::TArgKind::Changes ? Pkt(hugePacket) : Txt(huge);
            check(std::string(m.Name), std::move(args), byRef,
                  std::string(m.Name) + " " + std::string(m.Params[i].Name));
        }
    }
    check(huge, {}, {}, "method");
    // Many pairs are refused; the others take the text as a search and answer, or store nothing
    // of it.
    EXPECT_GT(refused, 30);
}

INSTANTIATE_TEST_SUITE_P(Products, ErrorTexts, BothProducts(), ProductName);

} // namespace
