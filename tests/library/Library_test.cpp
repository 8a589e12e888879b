/*
 * Exercises the message table, the lookup dialogs, the date edit, the base grid screen and the
 * focus-aware grid helpers without a real user. TScriptedInteraction stands in for the dialogs: an
 * expectation carries the title or text and the answer, must be registered before the action that
 * triggers it, and leaves Pending() empty once used. TUser supplies clicks, typing and focus, so
 * the tests can tell text still held in an editor from text already written to the dataset.
 */
#include "library/Consiste.h"
#include "library/Controls.h"
#include "library/Lookup.h"
#include "library/Messages.h"
#include "library/PadraoGrid.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/Grid.h"
#include "platform/forms/ScriptedInteraction.h"
#include "platform/forms/UserActions.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

TEST(Messages, FirstEntryWinsAndTextsAreKeptExactly) {
    TMessages m;
    // A line splits at its bar into key and text. The repeated BEM_N_CAD is still counted, which
    // makes five entries, though a search stops at the first; SEM_TEXTO has no bar and so yields
    // an empty text rather than an error.
    m.SetItems({"VDNOVO>VDORI|Vida útil nova maior que a original ", "REAVALIAÇÃO|Reavaliação",
                "BEM_N_CAD|Não há Bens cadastrados.", "BEM_N_CAD|Bem não cadastrado.",
                "SEM_TEXTO"});
    EXPECT_EQ(m.Msg("VDNOVO>VDORI"), "Vida útil nova maior que a original ");
    EXPECT_EQ(m.Msg("REAVALIAÇÃO"), "Reavaliação");
    EXPECT_EQ(m.Msg("BEM_N_CAD"), "Não há Bens cadastrados.");
    EXPECT_EQ(m.Msg("SEM_TEXTO"), "");
    EXPECT_EQ(m.Count(), 5u);
    EXPECT_THROW(m.Msg("reavaliação"), std::logic_error) << "keys match exactly";
}

TEST(Messages, MsgFormatFillsThePlaceholdersInOrderAndRefusesAMismatch) {
    TMessages m;
    m.SetItems({"CAPA_CAR|Valor (%s).", "DOIS|%s de %s%s", "NADA|Sem valor: 100%"});
    EXPECT_EQ(m.MsgFormat("CAPA_CAR", {"12,50"}), "Valor (12,50).");
    EXPECT_EQ(m.MsgFormat("DOIS", {"3", "5", " bens"}), "3 de 5 bens");
    // Filling goes on after the inserted text, so a value of "%s" comes out as written and does
    // not use up the next value.
    EXPECT_EQ(m.MsgFormat("DOIS", {"%s", "", ""}), "%s de ") << "a value is never read again";
    // A percent sign without an s after it is plain text and needs no value.
    EXPECT_EQ(m.MsgFormat("NADA", {}), "Sem valor: 100%");
    EXPECT_THROW(m.MsgFormat("CAPA_CAR", {}), std::logic_error) << "a placeholder left";
    EXPECT_THROW(m.MsgFormat("CAPA_CAR", {"1", "2"}), std::logic_error) << "a value left";
    EXPECT_THROW(m.MsgFormat("AUSENTE", {}), std::logic_error);
}

TEST(Messages, ShowMsgAsksYesOrNo) {
    TScriptedInteraction port;
    TMessages m;
    m.SetItems(TfrmPadraoGrid::StandardMessages());
    port.ExpectMessage("Confirma a exclusão do registro?", TMsgIcon::Confirmation, mrYes);
    port.ExpectMessage("Confirma o cancelamento das alterações?", TMsgIcon::Confirmation, mrNo);
    // The scripted answer is mrYes; comparing with the literal 6 also pins that constant to its
    // number.
    EXPECT_EQ(m.ShowMsg("Excl", mtConfirmation, mbYes | mbNo), 6);
    EXPECT_EQ(m.ShowMsg("Canc", mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_TRUE(port.Pending().empty());
}

class LookupTest : public ::testing::Test {
protected:
    // The codes share one width of six characters, which the membership test on the resulting list
    // depends on. The cursor is left on the last record posted, 000100.
    void SetUp() override {
        ds.AddField({"CDGRUPOBEM", TFieldType::String, 6, "Código"});
        ds.AddField({"NMGRUPOBEM", TFieldType::String, 40, "Nome"});
        ds.CreateDataSet();
        for (const char* code : {"000001", "000010", "000100"}) {
            ds.Append();
            ds.FieldByName("CDGRUPOBEM").SetAsString(code);
            ds.Post();
        }
        src.SetDataSet(&ds);
    }
    TScriptedInteraction port;
    TClientDataSet ds;
    TDataSource src;
};

TEST_F(LookupTest, ListIsChosenKeysEnclosedSoSubstringMembershipIsExact) {
    std::string list = "T";
    port.ExpectList("Grupo de Bem", [](TDataSet&, std::vector<std::string>& chosen) {
        EXPECT_TRUE(chosen.empty()) << "\"T\" is not a list";
        chosen = {"000001", "000100"};
        return true;
    });
    EXPECT_TRUE(
        Pesqlista::PesquisaLista(&src, "CDGRUPOBEM", "Grupo de Bem|Sem grupos", false, list));
    // Every key has its own pair of bars, so a six-character window reaching from one key into the
    // next must include a bar and cannot equal a code. Single separators would do for this too,
    // but the doubled bar is the stored form and is read back below.
    EXPECT_EQ(list, "|000001||000100|");
    // No unchosen fixed-width code occurs in the list, not even across two chosen codes.
    EXPECT_EQ(list.find("000010"), std::string::npos);
    EXPECT_NE(list.find("000100"), std::string::npos);

    port.ExpectList("Grupo de Bem", [](TDataSet&, std::vector<std::string>& chosen) {
        EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000100"}));
        // The callback empties its working copy before cancelling, so the check after it shows
        // that a false result discards the selection instead of writing it to the list.
        chosen.clear();
        return false; // cancelled
    });
    EXPECT_FALSE(Pesqlista::PesquisaLista(&src, "CDGRUPOBEM", "Grupo de Bem|x", false, list));
    EXPECT_EQ(list, "|000001||000100|") << "a cancelled dialog keeps the list";
}

TEST_F(LookupTest, EmptyDatasetShowsTheEmptyTextInsteadOfTheDialog) {
    // With no records, no list dialog is scripted: the part of the caption after the bar must
    // appear as a message and the call must report that nothing was chosen.
    ds.EmptyDataSet();
    port.ExpectMessage("Não há Grupo de Bem Cadastrado", TMsgIcon::Information);
    EXPECT_FALSE(Pesquisa::Pesquisar(&src, "Grupo|Não há Grupo de Bem Cadastrado", false, true));
    EXPECT_TRUE(port.Pending().empty());
}

TEST_F(LookupTest, LookupButtonFillsOffersAndFollowsAChoiceWithoutTakingTheFocus) {
    TForm form;
    auto& edit = form.Add<TEdit>("edtCodigo");
    auto& btn = form.Add<TBtnPesquisa>("btpGrupo");
    btn.DataSource = &src;
    btn.Title = "Grupo";
    btn.EmptyError = "Não há Grupo de Bem Cadastrado";
    std::string log;
    btn.OnBeforePesq = [&](TBtnPesquisa&) { log += "before "; };
    btn.OnAfterPesq = [&](TBtnPesquisa&) {
        log += "after:" + ds.FieldByName("CDGRUPOBEM").AsString();
    };
    // Counts exits of the edit. A click that took the focus would run its exit handler, and with
    // it any validation, before the lookup opened.
    int exits = 0;
    edit.OnExit = [&](TControl&) { ++exits; };
    TUser::Focus(edit);
    // The choice is passed on through the dataset's cursor: the dialog moves to the last record
    // and OnAfterPesq then reads 000100 from the current one.
    port.ExpectLookup("Grupo", [](TDataSet& d) {
        d.Last();
        return true;
    });
    TUser::Click(btn);
    EXPECT_EQ(log, "before after:000100");
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(form.ActiveControl(), &edit);

    log.clear();
    // A declined lookup still runs the before handler, since that comes ahead of the dialog, but
    // must not run the after handler.
    port.ExpectLookup("Grupo", [](TDataSet&) { return false; });
    TUser::Click(btn);
    EXPECT_EQ(log, "before ");
}

TEST(DateEditPlus, BlankPassesAndAnImpossibleDateIsRefusedWithOneText) {
    TForm form;
    auto& dep = form.Add<TDateEditPlus>("depData");
    EXPECT_NO_THROW(dep.CheckValidDate());
    dep.SetText("31/02/2024");
    // Caught by hand because the text of the exception matters as well as its type. The refusal
    // also moves the focus to the faulty edit, checked after the block.
    try {
        dep.CheckValidDate();
        ADD_FAILURE() << "accepted 31/02/2024";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Data inválida.");
    }
    EXPECT_EQ(form.ActiveControl(), &dep);
    dep.SetText("29/02/2024");
    EXPECT_NO_THROW(dep.CheckValidDate());
}

TEST(PadraoGrid, MenuItemsFollowTheirButtons) {
    TScriptedInteraction port;
    TfrmPadraoGrid screen;
    TClientDataSet list;
    list.AddField({"X", TFieldType::String, 2});
    screen.dtsPadrao->SetDataSet(&list);
    screen.sbtExcluir->SetEnabled(false);
    EXPECT_FALSE(screen.mnuExcluir->Enabled());
    screen.sbtExcluir->SetEnabled(true);
    EXPECT_TRUE(screen.mnuExcluir->Enabled());

    // The test itself does not open the list, it just declares a field; the click must
    // nevertheless end in Insert state and leave the list page in front.
    screen.mnuIncluir->Click();
    EXPECT_EQ(list.State(), TDataSetState::Insert) << "the base include starts a list record";
    EXPECT_EQ(screen.pgcPadrao->ActivePage(), screen.tshPadrao);
}

} // namespace

namespace {

TEST(Consiste, RefreshGridWritesTheFocusedTextWithoutItsExitAndGridTextReadsTheEditor) {
    TScriptedInteraction port;
    TForm form;
    TClientDataSet ds;
    ds.AddField({"CDCONTA", TFieldType::String, 10});
    ds.AddField({"VALOR", TFieldType::Float});
    ds.CreateDataSet();
    TDataSource src;
    src.SetDataSet(&ds);
    auto& dbe = form.Add<TDBEdit>("dbeConta");
    dbe.Bind(&src, "CDCONTA");
    int exits = 0;
    dbe.OnExit = [&](TControl&) { ++exits; };
    auto& grid = form.Add<TDBGrid>("dbgLinhas");
    grid.SetDataSource(&src);
    grid.AddColumn("CDCONTA");
    grid.AddColumn("VALOR");
    grid.SetOption(dgEditing, true);

    ds.Append();
    TUser::Type(dbe, "1234");
    EXPECT_TRUE(ds.FieldByName("CDCONTA").IsNull()) << "still only in the edit";
    // The typed text reaches the field while the edit keeps the focus, so the exit handler,
    // counted in exits, does not run.
    Consiste::RefreshGrid(form);
    EXPECT_EQ(ds.FieldByName("CDCONTA").AsString(), "1234");
    EXPECT_EQ(exits, 0);

    // The index counts from zero and ignores the case of the field name; an unknown name gives -1,
    // which must not be used as a column.
    EXPECT_EQ(Consiste::IndiceCol(grid, "valor"), 1);
    EXPECT_EQ(Consiste::IndiceCol(grid, "NOPE"), -1);
    TUser::SelectCell(grid, 0, 1);
    TUser::TypeInCell(grid, "12,5");
    EXPECT_EQ(Consiste::GridText(grid, "VALOR"), "12,5") << "the editor's text, not yet posted";
    EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());
    // CDCONTA is not the cell being edited, so its text comes from the record instead of the
    // editor.
    EXPECT_EQ(Consiste::GridText(grid, "CDCONTA"), "1234");
    // RefreshGrid works on the focused control, so the grid must have the focus for its cell
    // editor to be written. The text "12,5" then becomes 12.5, the comma being the decimal sign.
    form.SetFocusTo(&grid);
    Consiste::RefreshGrid(form);
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 12.5);
}

} // namespace
