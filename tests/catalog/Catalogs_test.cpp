#include "catalog/Catalogs.h"
#include "tests/catalog/LoadedCatalogs.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using zeptest::BatchMsg;
using zeptest::CommandMsg;
using zeptest::TransferMsg;

/// The key of a "key|text" line.
std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find('|'));
}

struct Case {
    const char* name;
    const TMessages& (*catalog)();
    const char* key;
    const char* text;
};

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
        Case{"AccentedKey", TransferMsg, "REAVALIAÇÃO", "Reavaliação"},
        Case{"AccentedMixedCaseKey", TransferMsg, "VD_Reavaliação",
             "Vida Útil ou Valor deve ser informado para que seja realizada a operação de "
             "Reavaliação."},
        // Trailing blanks survive.
        Case{"TrailingBlankTransfer", TransferMsg, "VDNOVO>VDORI",
             "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. "},
        Case{"TrailingBlankBatch", BatchMsg, "SEQFIN_<_SEQINI",
             "Sequencial final não pode ser menor do que o sequencial inicial. "},
        // The same key on both screens: each screen its own text.
        Case{"TipoOperTransfer", TransferMsg, "TIPOOPER_INF",
             "Tipo de operação deve ser informado."},
        Case{"TipoOperBatch", BatchMsg, "TIPOOPER_INF", "Tipo de Operação deve ser informado."},
        Case{"ResponsavelTransfer", TransferMsg, "CDCDOPER_CAD", "Responsável não cadastrado."},
        Case{"ResponsavelBatch", BatchMsg, "CDCDOPER_CAD", "Operador não cadastrado."},
        Case{"MotivoTransfer", TransferMsg, "MOTIVOOPER_INF",
             "Motivo de operação deve ser informado."},
        Case{"MotivoBatch", BatchMsg, "MOTIVOOPER_INF", "Motivo da operação deve ser informado."},
        // Duplicate keys: the first entry wins.
        Case{"DuplicateFirstWins", BatchMsg, "BEM_N_CAD", "Não há Bens cadastrados."},
        Case{"DuplicateSameText", BatchMsg, "Cadastr_OK", "Cadastramento efetuado com sucesso."},
        // First and last entries, and keys with digits, ">" and a placeholder.
        Case{"TransferFirst", TransferMsg, "Excl", "Confirma exclusão?"},
        Case{"TransferLast", TransferMsg, "ZERO_INF",
             "Vd. Útil Restante [Meses] não pode ser zero."},
        Case{"Placeholder", TransferMsg, "CAPA_CAR",
             "Valor da contabilização é diferente do valor da operação (%s)."},
        Case{"KeyWithGreater", TransferMsg, "DEPR_>_VDUT",
             "Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses já "
             "depreciados para o bem escolhido."},
        Case{"BatchFirst", BatchMsg, "BEM", "Bem Ativo"},
        Case{"BatchLast", BatchMsg, "GRUPO_BEM_EXISTE",
             "Existe uma transferência desse bem para o grupo informado."},
        Case{"KeyStartingWithDigits", BatchMsg, "02_IDIDEN",
             "02 - Edificações e Benfeitorias em Imóveis de terceiros"},
        // The screens' own entries, after their forms' ones.
        Case{"NoOperation", TransferMsg, "OPER_NENHUMA", "Nenhuma operação no período"},
        Case{"OneOperation", TransferMsg, "OPER_UMA", "1 operação"},
        Case{"Operations", TransferMsg, "OPER_QTDE", "%s operações"},
        Case{"NumberTooLong", TransferMsg, "VALOR_TAM",
             "O valor \"%s\" tem mais de %s caracteres: informe no máximo %s caracteres."},
        Case{"Progress", BatchMsg, "Cadastr_PROGR", "Cadastramento Automático: %s de %s bens"},
        // The batch command's.
        Case{"CommandCreated", CommandMsg, "CRIADA_QTDE", "%s operações criadas."},
        Case{"CommandCodeNotListed", CommandMsg, "COD_N_LISTA",
             "%s: código não encontrado na lista: \"%s\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Catalogs, HoldEveryEntryInOrderWithDuplicatesKept) {
    const auto& t = zep::TransferContabilLines();
    const auto& b = zep::CadAutoLines();
    ASSERT_EQ(t.size(), 76u);
    ASSERT_EQ(b.size(), 63u);
    // The component holds the form's lines as given, then the screen's own.
    auto loaded = [](std::vector<std::string> form, const std::vector<std::string>& own) {
        form.insert(form.end(), own.begin(), own.end());
        return form;
    };
    EXPECT_EQ(TransferMsg().Items(), loaded(t, zep::TransferContabilOwnLines()));
    EXPECT_EQ(BatchMsg().Items(), loaded(b, zep::CadAutoOwnLines()));
    EXPECT_EQ(t[17], "PENDENTE|Pendente");
    EXPECT_EQ(t[52], "LOTEGERADO|Lote Gerado");
    EXPECT_EQ(t[62], "REAVALIAÇÃO|Reavaliação");
    // Batch entries 2 and 8 share a key with different texts; 4 and 11 share key and text.
    EXPECT_EQ(b[1], "BEM_N_CAD|Não há Bens cadastrados.");
    EXPECT_EQ(b[7], "BEM_N_CAD|Bem não cadastrado.");
    EXPECT_EQ(b[3], b[10]);
    EXPECT_EQ(KeyOf(b[3]), "Cadastr_OK");
    // No other key repeats in either catalogue, the screens' own entries included: an own
    // entry with a form's key would never be found.
    std::set<std::string> keys;
    for (const auto& line : TransferMsg().Items())
        EXPECT_TRUE(keys.insert(KeyOf(line)).second) << line;
    keys.clear();
    for (const auto& line : BatchMsg().Items()) {
        const std::string key = KeyOf(line);
        if (key != "BEM_N_CAD" && key != "Cadastr_OK") {
            EXPECT_TRUE(keys.insert(key).second) << line;
        }
    }
    keys.clear();
    for (const auto& line : zep::BatchCommandLines())
        EXPECT_TRUE(keys.insert(KeyOf(line)).second) << line;
}

TEST(Catalogs, TextsAreUtf8ByteForByte) {
    // Spelled as bytes so a wrongly encoded source or table cannot pass.
    EXPECT_EQ(TransferMsg().Msg("REAVALIA\xC3\x87\xC3\x83O"), "Reavalia\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(TransferMsg().Msg("MES"), "m\xC3\xAAs");
    // Keys are matched exactly: another case or a decomposed accent is another key.
    EXPECT_FALSE(TransferMsg().Find("REAVALIACAO").has_value());
    EXPECT_FALSE(TransferMsg().Find("REAVALIAC\xCC\xA7\xC3\x83O").has_value());
    EXPECT_FALSE(TransferMsg().Find("excl").has_value());
    EXPECT_FALSE(TransferMsg().Find("GRUPO_BEM_EXISTE").has_value())
        << "that text lives only on the batch screen";
}

TEST(Catalogs, AbsentKeyIsAProgrammingError) {
    EXPECT_FALSE(BatchMsg().Find("PENDENTE").has_value())
        << "that text lives only on the transfer screen";
    EXPECT_THROW(BatchMsg().Msg("PENDENTE"), std::logic_error);
}
