/*
 * Checks a message catalogue built from "key|text" lines: how a line is split, which of two equal
 * keys answers, and what an unknown key does. The tests share one six-line sample, built anew in
 * each. Expected texts and positions refer to that sample.
 */
#include "catalog/MessageCatalog.h"

#include <gtest/gtest.h>

#include <stdexcept>

using zep::TMessageCatalog;

namespace {

TMessageCatalog Small() {
    // The lines cover a second bar, a repeated key, a missing bar, a trailing blank and an empty
    // key.
    return TMessageCatalog("TfrmTeste", "msgPadrao",
                           {"A|primeiro", "B|com barra | no meio", "A|segundo", "SEMBARRA",
                            "C|fim com branco ", "|sem chave"});
}

} // namespace

TEST(MessageCatalog, KeyIsBeforeFirstBarAndTextIsKeptWhole) {
    const auto m = Small();
    EXPECT_EQ(m.Msg("B"), "com barra | no meio");
    EXPECT_EQ(m.Msg("C"), "fim com branco ");
    EXPECT_EQ(m.Msg("SEMBARRA"), "");
    EXPECT_EQ(m.Msg(""), "sem chave");
}

TEST(MessageCatalog, DuplicateKeyKeepsBothEntriesAndFindsTheFirst) {
    const auto m = Small();
    EXPECT_EQ(m.Msg("A"), "primeiro");
    ASSERT_EQ(m.Entries().size(), 6u);
    EXPECT_EQ(m.Entries()[2].Key, "A");
    EXPECT_EQ(m.Entries()[2].Text, "segundo");
}

TEST(MessageCatalog, LinesRoundTripInOrder) {
    const auto m = Small();
    // Rebuilding from Lines would lose an entry if duplicates were merged.
    const TMessageCatalog copy("TfrmTeste", "msgPadrao", m.Lines());
    ASSERT_EQ(copy.Entries().size(), m.Entries().size());
    for (std::size_t i = 0; i < m.Entries().size(); ++i) {
        EXPECT_EQ(copy.Entries()[i].Key, m.Entries()[i].Key) << i;
        EXPECT_EQ(copy.Entries()[i].Text, m.Entries()[i].Text) << i;
    }
    EXPECT_EQ(copy.Lines()[1], "B|com barra | no meio");
}

TEST(MessageCatalog, AbsentKeyIsAProgrammingErrorNamingKeyAndCatalogue) {
    const auto m = Small();
    EXPECT_FALSE(m.Find("a").has_value()) << "keys are case-sensitive";
    // A trailing blank makes a different key, so keys are not trimmed.
    EXPECT_FALSE(m.Contains("B "));
    // Caught by hand because the message is checked too.
    try {
        m.Msg("NAO_EXISTE");
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("NAO_EXISTE"), std::string::npos) << what;
        EXPECT_NE(what.find("TfrmTeste.msgPadrao"), std::string::npos) << what;
    }
}
