// The one code check every check of the transfer screen goes through: how the rows answer, the
// unchanged-code shortcut, the adjusted or typed code, and an empty code.

#include "transfer/CodeCheck.h"

#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

using namespace plat;
using namespace zep::transfer;

namespace {

/// A refusal ends the action; the key tells which.
struct TRefused : std::runtime_error {
    explicit TRefused(const char* key) : std::runtime_error(key) {}
};

// One line of the table below: how the reply is read, how many rows it has, and whether the caller
// says the code is unchanged.
struct Case {
    const char* Name;
    TRowAnswer Answer;
    int Rows;
    bool Unchanged;
    const char* Refusal; ///< nullptr: accepted
    bool Copied;         ///< the accepted row reached Accept
};

class RowAnswer : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        reply.AddField({"NAME", TFieldType::String, 20});
        reply.CreateDataSet();
    }
    // Names the rows from "nome 1" up and goes back to the first, so a copied name tells which row
    // Accept was given. With 0 rows the reply stays empty.
    void Fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            reply.Append();
            reply.FieldByName("NAME").SetAsString("nome " + std::to_string(i + 1));
            reply.Post();
        }
        reply.First();
    }
    // Builds a check on "7" with a width of 3, so both the write-back and the question should get
    // "007". Its keys stand for an empty code, no row and a row that refuses, in that order. The
    // lambdas and the reply pointer refer to this fixture, so the check must not outlive it.
    // Without the unchanged flag the function is empty, which is how a caller offers no shortcut.
    TCodeCheck Check(TRowAnswer answer, bool unchanged) {
        return {.Typed = "7",
                .Adjust = {3, [this](const std::string& c) { writtenBack = c; }},
                .Keys = {"X_INF", "X_N_CAD", "X_CAD"},
                .Answer = answer,
                .Ask = {[this](const std::string& c) { asked = c; }, &reply},
                .Unchanged = unchanged ? std::function<bool()>([] { return true; }) : nullptr,
                .Accept = [this](const TDataSet& row) { copied = Str(row, "NAME"); },
                .Refuse = [](const char* key) { throw TRefused(key); }};
    }

    TClientDataSet reply;
    std::string writtenBack, asked;
    // Optional, so that Accept not having run differs from Accept having copied an empty name.
    std::optional<std::string> copied;
};

TEST_P(RowAnswer, DecidesByTheRowsOfTheReply) {
    const Case& c = GetParam();
    Fill(c.Rows);
    const TCodeCheck check = Check(c.Answer, c.Unchanged);
    if (c.Refusal) {
        try {
            CheckCode(check, kRequired);
            FAIL() << "accepted";
        } catch (const TRefused& e) {
            EXPECT_STREQ(e.what(), c.Refusal);
        }
    } else {
        EXPECT_TRUE(CheckCode(check, kRequired));
    }
    // Holds in every case, refused and unchanged ones too: by default the unchanged shortcut sets
    // aside the verdict, not the question.
    EXPECT_EQ(writtenBack, "007") << "the adjusted code is written back";
    EXPECT_EQ(asked, "007") << "and asked for";
    EXPECT_EQ(copied.has_value(), c.Copied);
    if (c.Copied) {
        EXPECT_EQ(*copied, "nome 1");
    }
}

// With ByCount, 0 rows give X_N_CAD, 1 is accepted and 2 give X_CAD. AnyRowRefuses turns the
// reading round: no row is the good answer, and it leaves Accept nothing to copy.
INSTANTIATE_TEST_SUITE_P(
    CodeCheck, RowAnswer,
    ::testing::Values(
        Case{"AnyRowAccepts_None", TRowAnswer::AnyRowAccepts, 0, false, "X_N_CAD", false},
        Case{"AnyRowAccepts_Two", TRowAnswer::AnyRowAccepts, 2, false, nullptr, true},
        Case{"ByCount_None", TRowAnswer::ByCount, 0, false, "X_N_CAD", false},
        Case{"ByCount_One", TRowAnswer::ByCount, 1, false, nullptr, true},
        Case{"ByCount_Two", TRowAnswer::ByCount, 2, false, "X_CAD", false},
        // An unchanged code passes whatever came back, and copies nothing.
        Case{"ByCount_TwoUnchanged", TRowAnswer::ByCount, 2, true, nullptr, false},
        Case{"ByCount_NoneUnchanged", TRowAnswer::ByCount, 0, true, nullptr, false},
        Case{"AnyRowRefuses_None", TRowAnswer::AnyRowRefuses, 0, false, nullptr, false},
        Case{"AnyRowRefuses_One", TRowAnswer::AnyRowRefuses, 1, false, "X_CAD", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CodeCheck, AnEmptyCodeIsRefusedOnlyWhenRequiredAndIsNeverAskedFor) {
    int asked = 0;
    TClientDataSet reply;
    // Two blanks count as empty. The reply has no fields, as the check must end before reading it.
    TCodeCheck check{.Typed = "  ",
                     .Keys = {"X_INF", "X_CAD"},
                     .Ask = {[&](const std::string&) { ++asked; }, &reply},
                     .Refuse = [](const char* key) { throw TRefused(key); }};
    // An empty code that is allowed gives false without a refusal, so a caller can tell it from an
    // accepted code.
    EXPECT_FALSE(CheckCode(check, kMayBeEmpty));
    try {
        CheckCode(check, kRequired);
        FAIL() << "accepted";
    } catch (const TRefused& e) {
        EXPECT_STREQ(e.what(), "X_INF");
    }
    EXPECT_EQ(asked, 0);
}

TEST(CodeCheck, WithoutAWidthTheCodeIsSentAsTyped) {
    TClientDataSet reply;
    reply.AddField({"NAME", TFieldType::String, 20});
    reply.CreateDataSet();
    reply.Append();
    reply.FieldByName("NAME").SetAsString("x");
    reply.Post();
    std::string asked;
    // Without Adjust the dot and the trailing blank reach the question untouched. Accept is left
    // out as well, and the one row is still enough to pass.
    EXPECT_TRUE(CheckCode({.Typed = "12.3 ",
                           .Keys = {"X_INF", "X_CAD"},
                           .Ask = {[&](const std::string& c) { asked = c; }, &reply},
                           .Refuse = [](const char* key) { throw TRefused(key); }},
                          kRequired));
    EXPECT_EQ(asked, "12.3 ");
}

TEST(CodeCheck, ARefusalThatReturnsIsAFault) {
    TClientDataSet reply;
    reply.AddField({"NAME", TFieldType::String, 20});
    reply.CreateDataSet();
    // The empty reply leads to a refusal, and this Refuse returns instead of throwing. CheckCode
    // must then throw itself, or the caller would carry on with a refused code.
    EXPECT_THROW(CheckCode({.Typed = "1",
                            .Keys = {"X_INF", "X_CAD"},
                            .Ask = {[](const std::string&) {}, &reply},
                            .Refuse = [](const char*) {}},
                           kRequired),
                 std::logic_error);
}

} // namespace

TEST(CodeCheck, AnUnchangedCodeThatNeedsNoAskingIsNotAskedFor) {
    TClientDataSet reply;
    reply.AddField({"NAME", TFieldType::String, 20});
    reply.CreateDataSet();
    reply.Append();
    reply.FieldByName("NAME").SetAsString("x");
    reply.Post();
    for (const bool unchanged : {true, false}) {
        int asked = 0;
        // The reply holds one row, which AnyRowRefuses turns down, so the unchanged pass can
        // succeed only because NotAsked skips the question. The middle key is null because this
        // reading has no refusal for a missing row.
        const TCodeCheck check{.Typed = "7",
                               .Keys = {"X_INF", nullptr, "X_CAD"},
                               .Answer = TRowAnswer::AnyRowRefuses,
                               .Ask = {[&](const std::string&) { ++asked; }, &reply},
                               .Unchanged = [unchanged] { return unchanged; },
                               .WhenUnchanged = TUnchangedRule::NotAsked,
                               .Refuse = [](const char* key) { throw TRefused(key); }};
        if (unchanged)
            EXPECT_TRUE(CheckCode(check, kRequired));
        else
            EXPECT_THROW(CheckCode(check, kRequired), TRefused);
        EXPECT_EQ(asked, unchanged ? 0 : 1);
    }
}
