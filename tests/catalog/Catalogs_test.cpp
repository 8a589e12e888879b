#include "catalog/Catalogs.h"

#include <gtest/gtest.h>

#include <set>

using zep::TMessageCatalog;

namespace {

struct Case {
    const char* name;
    const TMessageCatalog& (*catalog)();
    const char* key;
    const char* text;
};

const TMessageCatalog& Transfer() {
    return zep::TransferContabilMessages();
}
const TMessageCatalog& Batch() {
    return zep::CadAutoMessages();
}

class CatalogLookup : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CatalogLookup, FindsTheScreensOwnText) {
    const Case& c = GetParam();
    EXPECT_EQ(c.catalog().Msg(c.key), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, CatalogLookup,
    ::testing::Values(
        // Accented keys.
        Case{"AccentedKey", Transfer, "REAVALIAÇÃO", "Reavaliação"},
        Case{"AccentedMixedCaseKey", Transfer, "VD_Reavaliação",
             "Vida Útil ou Valor deve ser informado para que seja realizada a operação de "
             "Reavaliação."},
        // Trailing blanks survive.
        Case{"TrailingBlankTransfer", Transfer, "VDNOVO>VDORI",
             "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. "},
        Case{"TrailingBlankBatch", Batch, "SEQFIN_<_SEQINI",
             "Sequencial final não pode ser menor do que o sequencial inicial. "},
        // The same key on both screens: each screen its own text.
        Case{"TipoOperTransfer", Transfer, "TIPOOPER_INF", "Tipo de operação deve ser informado."},
        Case{"TipoOperBatch", Batch, "TIPOOPER_INF", "Tipo de Operação deve ser informado."},
        Case{"ResponsavelTransfer", Transfer, "CDCDOPER_CAD", "Responsável não cadastrado."},
        Case{"ResponsavelBatch", Batch, "CDCDOPER_CAD", "Operador não cadastrado."},
        Case{"MotivoTransfer", Transfer, "MOTIVOOPER_INF",
             "Motivo de operação deve ser informado."},
        Case{"MotivoBatch", Batch, "MOTIVOOPER_INF", "Motivo da operação deve ser informado."},
        // Duplicate keys: the first entry wins.
        Case{"DuplicateFirstWins", Batch, "BEM_N_CAD", "Não há Bens cadastrados."},
        Case{"DuplicateSameText", Batch, "Cadastr_OK", "Cadastramento efetuado com sucesso."},
        // First and last entries, and keys with digits, ">" and a placeholder.
        Case{"TransferFirst", Transfer, "Excl", "Confirma exclusão?"},
        Case{"TransferLast", Transfer, "ZERO_INF", "Vd. Útil Restante [Meses] não pode ser zero."},
        Case{"Placeholder", Transfer, "CAPA_CAR",
             "Valor da contabilização é diferente do valor da operação (%s)."},
        Case{"KeyWithGreater", Transfer, "DEPR_>_VDUT",
             "Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses já "
             "depreciados para o bem escolhido."},
        Case{"BatchFirst", Batch, "BEM", "Bem Ativo"},
        Case{"BatchLast", Batch, "GRUPO_BEM_EXISTE",
             "Existe uma transferência desse bem para o grupo informado."},
        Case{"KeyStartingWithDigits", Batch, "02_IDIDEN",
             "02 - Edificações e Benfeitorias em Imóveis de terceiros"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Catalogs, NamedAfterTheirScreensComponents) {
    EXPECT_EQ(Transfer().FullName(), "TfrmTransfContabil.msgPadrao");
    EXPECT_EQ(Batch().FullName(), "TfrmCadAuto.msgPadrao");
}

TEST(Catalogs, HoldEveryEntryInOrderWithDuplicatesKept) {
    const auto& t = Transfer().Entries();
    const auto& b = Batch().Entries();
    ASSERT_EQ(t.size(), 76u);
    ASSERT_EQ(b.size(), 63u);
    EXPECT_EQ(t[17].Key, "PENDENTE");
    EXPECT_EQ(t[52].Key, "LOTEGERADO");
    EXPECT_EQ(t[62].Key, "REAVALIAÇÃO");
    // Batch entries 2 and 8 share a key with different texts; 4 and 11 share key and text.
    EXPECT_EQ(b[1].Key, "BEM_N_CAD");
    EXPECT_EQ(b[7].Key, "BEM_N_CAD");
    EXPECT_EQ(b[7].Text, "Bem não cadastrado.");
    EXPECT_EQ(b[3].Key, "Cadastr_OK");
    EXPECT_EQ(b[10].Key, "Cadastr_OK");
    // No other key repeats in either catalogue.
    std::set<std::string> keys;
    for (const auto& e : t)
        EXPECT_TRUE(keys.insert(e.Key).second) << e.Key;
    keys.clear();
    for (const auto& e : b) {
        if (e.Key != "BEM_N_CAD" && e.Key != "Cadastr_OK") {
            EXPECT_TRUE(keys.insert(e.Key).second) << e.Key;
        }
    }
}

TEST(Catalogs, TextsAreUtf8ByteForByte) {
    // Spelled as bytes so a wrongly encoded source or table cannot pass.
    EXPECT_EQ(Transfer().Msg("REAVALIA\xC3\x87\xC3\x83O"), "Reavalia\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(Transfer().Msg("MES"), "m\xC3\xAAs");
    // Keys are matched exactly: another case or a decomposed accent is another key.
    EXPECT_FALSE(Transfer().Contains("REAVALIACAO"));
    EXPECT_FALSE(Transfer().Contains("REAVALIAC\xCC\xA7\xC3\x83O"));
    EXPECT_FALSE(Transfer().Contains("excl"));
    EXPECT_FALSE(Transfer().Contains("GRUPO_BEM_EXISTE"))
        << "that text lives only on the batch screen";
}
