#include "appserver/detail/Wordings.h"
#include "catalog/Catalogs.h"

#include <gtest/gtest.h>

namespace {

/// The first text of a key in the transfer screen's catalogue, as the screen finds it.
std::string CatalogueText(std::string_view key) {
    for (const std::string& line : zep::TransferContabilLines())
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '|')
            return line.substr(key.size() + 1);
    return "(no such key)";
}

TEST(Wordings, TheServersRefusalsRepeatTheCatalogueByteForByte) {
    ASSERT_FALSE(zep::server::detail::CatalogueWordings().empty());
    for (const auto& [key, text] : zep::server::detail::CatalogueWordings())
        EXPECT_EQ(text, CatalogueText(key)) << key;
    EXPECT_EQ(zep::server::detail::Wording("VALOR_INF"), "Valor deve ser informado");
    EXPECT_THROW(zep::server::detail::Wording("NAO_EXISTE"), std::logic_error);
}

} // namespace
