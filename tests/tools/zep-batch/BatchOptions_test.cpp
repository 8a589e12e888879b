// zep-batch's arguments: the selections, the server address and what ends the command at once.

#include "tools/zep-batch/BatchOptions.h"
#include "tools/zep-batch/Texts.h"

#include <gtest/gtest.h>

namespace {

using zepbatch::ParseOptions;
using zepbatch::Texts;
using zepbatch::TParsed;

// The base line leaves out --groups, --branches and --assets, so each test has to pass the
// selections itself, and leaving one out shows how the parser treats a missing one. Extra
// arguments go at the end, after the valid ones.
TParsed Parse(std::vector<std::string> extra, std::string server = "127.0.0.1:7070") {
    std::vector<std::string> args = {"zep-batch",  "--server",      server,   "--database",
                                     "demo.db",    "--operator",    "1",      "--password-file",
                                     "senha",      "--company",     "01",     "--date",
                                     "15/06/2026", "--type",        "000001", "--motive",
                                     "000001",     "--responsible", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<const char*> argv;
    // The pointers are taken only after the insert above: args must not grow or change from here
    // on, or argv would point at freed strings.
    for (const auto& a : args)
        argv.push_back(a.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

const std::vector<std::string> kAll = {"--groups", "all", "--branches", "all", "--assets", "all"};

TEST(BatchOptions, SelectionsAreAllOrTheListedCodes) {
    // An --assets value that is given but empty differs from a missing option: it parses without
    // ending the command and yields a list with no codes.
    const TParsed p = Parse({"--groups", "all", "--branches", "0001,0010", "--assets", ""});
    ASSERT_FALSE(p.Exit) << p.Message;
    EXPECT_TRUE(p.Options.Groups.All);
    EXPECT_FALSE(p.Options.Branches.All);
    EXPECT_EQ(p.Options.Branches.Codes, (std::vector<std::string>{"0001", "0010"}));
    EXPECT_FALSE(p.Options.Assets.All);
    EXPECT_TRUE(p.Options.Assets.Codes.empty());
    EXPECT_EQ(p.Options.Host, "127.0.0.1");
    EXPECT_EQ(p.Options.Port, 7070);
    EXPECT_FALSE(p.Options.RemainingLife);
}

TEST(BatchOptions, WhatEndsTheCommandAtOnce) {
    struct TCase {
        std::vector<std::string> Extra;
        std::string Server;
        int Code;
        std::string Text;
    };
    // Help ends with code 0, wrong arguments with 2. The server needs a numeric port in range: no
    // port, "70x" and 70000 (above 65535) are all refused with the address quoted back.
    const TCase cases[] = {
        {{"--help"}, "127.0.0.1:7070", 0, Texts().Msg("AJUDA_AJUDA")},
        {{"--groups", "all"}, "127.0.0.1:7070", 2, Texts().MsgFormat("ARG_FALTA", {"--branches"})},
        {kAll, "127.0.0.1", 2, Texts().MsgFormat("SERVIDOR_INV", {"127.0.0.1"})},
        {kAll, "127.0.0.1:70x", 2, Texts().MsgFormat("SERVIDOR_INV", {"127.0.0.1:70x"})},
        {kAll, "127.0.0.1:70000", 2, Texts().MsgFormat("SERVIDOR_INV", {"127.0.0.1:70000"})},
        {[] {
             auto a = kAll;
             a.insert(a.end(), {"--closing", "anual"});
             return a;
         }(),
         "127.0.0.1:7070", 2, Texts().MsgFormat("ARG_INV", {""})},
        {[] {
             // --new-group belongs to a transfer and --remaining-life to a revaluation, so giving
             // both is refused even though each has a value.
             auto a = kAll;
             a.insert(a.end(), {"--new-group", "000001", "--remaining-life", "60"});
             return a;
         }(),
         "127.0.0.1:7070", 2, Texts().MsgFormat("ARG_INV", {""})},
    };
    for (const TCase& c : cases) {
        const TParsed p = Parse(c.Extra, c.Server);
        // The cases carry no name, so the expected text tells them apart in a failure.
        SCOPED_TRACE(c.Text);
        EXPECT_TRUE(p.Exit);
        EXPECT_EQ(p.ExitCode, c.Code);
        EXPECT_NE(p.Message.find(c.Text), std::string::npos) << p.Message;
    }
}

} // namespace
