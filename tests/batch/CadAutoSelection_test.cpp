// The batch screen's selection: the three choices (all, a list, nothing yet) with their radio
// buttons and list dialogs, what each dialog offers, and the refusals of the asset and branch
// lookups.

#include "tests/batch/CadAutoScreenFixture.h"

using namespace plat;
using namespace batchtest;
using Cli_zep00701::stListaBem;
using Cli_zep00701::stListaFil;
using Cli_zep00701::stListaGrupo;

namespace {

// Adds nothing to the base fixture but a suite name. Each test calls Open() itself, so it can set
// the global selection strings or the company beforehand. Dialogs and messages are scripted on the
// port before the click or key that brings them up, and the outcome is read from those strings,
// which live outside the form.
class CadAutoSelection : public TCadAutoTest {};

TEST_F(CadAutoSelection, ANewScreenHasListChosenEverywhereWithNothingInTheLists) {
    // Stale values are planted before the screen is made, so the empty strings checked at the end
    // show that opening clears them, not merely that they started out empty.
    stListaGrupo = "T";
    stListaBem = "|0000000001|";
    Open();
    EXPECT_EQ(B->Caption(), "Cadastramento Automático");
    EXPECT_EQ(B->lblCodTela->Caption(), "ZEP00701");
    for (TRadioButton* r : {B->rbtListaGrupo, B->rbtListaFil, B->rbtListaBem})
        EXPECT_TRUE(r->Checked()) << r->Name();
    for (TRadioButton* r : {B->rbtTodosGrupo, B->rbtTodosFil, B->rbtTodosBem})
        EXPECT_FALSE(r->Checked()) << r->Name();
    for (TBtnLista* b : {B->btnPesqGrupo, B->btnPesqFil, B->btnPesqBem})
        EXPECT_TRUE(b->Enabled()) << b->Name();
    EXPECT_EQ(stListaGrupo, "");
    EXPECT_EQ(stListaBem, "");
    EXPECT_EQ(stListaFil, "");
}

/// One group of the selection: its radio buttons, lookup, list and the dialog's title.
struct TChoice {
    // Ends up in the generated test name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* Name;
    // Members are named by pointer because the table is built when the suite is registered, before
    // there is a form; the test resolves them against B after Open().
    TRadioButton* TfrmCadAuto::*All;
    TRadioButton* TfrmCadAuto::*List;
    TBtnLista* TfrmCadAuto::*Lookup;
    // Address of the global that holds this choice: "T" for all, "" for nothing yet, or codes
    // between bars such as "|0001|".
    std::string* Text;
    // Found by GoogleTest through argument lookup; without it a failure would print the raw bytes
    // of the struct.
    friend void PrintTo(const TChoice& c, std::ostream* os) { *os << c.Name; }
};

class CadAutoSelectionStates : public CadAutoSelection,
                               public ::testing::WithParamInterface<TChoice> {};

TEST_P(CadAutoSelectionStates, TodosChoosesAllListEmptiesAndTheSelectedRadioChangesNothing) {
    const TChoice& c = GetParam();
    Open();
    TRadioButton& all = *(B->*c.All);
    TRadioButton& list = *(B->*c.List);
    TBtnLista& lookup = *(B->*c.Lookup);

    // Starts from the "Lista" state of a new screen, so this is a real change of radio and its
    // effect on the text and the button can be seen.
    TUser::ChooseRadio(all);
    EXPECT_EQ(*c.Text, "T");
    EXPECT_FALSE(lookup.Enabled());
    TUser::ChooseRadio(all); // already selected
    EXPECT_EQ(*c.Text, "T");
    EXPECT_FALSE(lookup.Enabled());

    TUser::ChooseRadio(list);
    EXPECT_EQ(*c.Text, "");
    EXPECT_TRUE(lookup.Enabled());
    *c.Text = "|0001|";
    TUser::ChooseRadio(list); // already selected: the choice stays
    EXPECT_EQ(*c.Text, "|0001|");
    TUser::ChooseRadio(all);
    TUser::ChooseRadio(list);
    EXPECT_EQ(*c.Text, "") << "Todos then Lista leaves nothing chosen";
    // Switching radios is purely local: the recording transport saw no server call.
    EXPECT_TRUE(rec.Methods().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CadAutoSelectionStates,
    ::testing::Values(TChoice{"Groups", &TfrmCadAuto::rbtTodosGrupo, &TfrmCadAuto::rbtListaGrupo,
                              &TfrmCadAuto::btnPesqGrupo, &stListaGrupo},
                      TChoice{"Branches", &TfrmCadAuto::rbtTodosFil, &TfrmCadAuto::rbtListaFil,
                              &TfrmCadAuto::btnPesqFil, &stListaFil},
                      TChoice{"Assets", &TfrmCadAuto::rbtTodosBem, &TfrmCadAuto::rbtListaBem,
                              &TfrmCadAuto::btnPesqBem, &stListaBem}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CadAutoSelection, TheGroupDialogOffersTheCompanysGroupsAndKeepsTheChoice) {
    Open();
    // Three of these six groups are added by SeedAssets; 000003, 000004 and 000009 were already in
    // the reference tables. Offered() cancels the dialog after reading it.
    EXPECT_EQ(
        Offered(*B->btnPesqGrupo, "Grupo de Bem", "CDGRUPOBEM"),
        (std::vector<std::string>{"000001", "000002", "000003", "000004", "000009", "001000"}));
    EXPECT_EQ(stListaGrupo, "") << "a cancelled dialog changes nothing";
    ChooseInList(*B->btnPesqGrupo, "Grupo de Bem", {"000001", "000002"});
    EXPECT_EQ(Pesqlista::SplitList(stListaGrupo), (std::vector<std::string>{"000001", "000002"}));
    // The dialog starts with the current choice marked.
    port.ExpectList("Grupo de Bem", [](TDataSet&, std::vector<std::string>& chosen) {
        EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000002"}));
        return false;
    });
    TUser::Click(*B->btnPesqGrupo);
}

// The "…" beside "Lista" takes no focus: the radios of its group open the list from the
// keyboard, as a code field opens its lookup.
TEST_F(CadAutoSelection, F2OrAltDownOnAGroupsRadiosOpensItsListWhileListIsChosen) {
    Open();
    struct TKeyCase {
        TKey Key;
        TShiftState Shift;
    };
    // The third shift flag is Alt, so the two cases are plain F2 and Alt+Down. With two radios
    // each, the list must open four times.
    for (const TKeyCase& k : {TKeyCase{vk::F2, {}}, TKeyCase{vk::Down, {false, false, true}}}) {
        for (TRadioButton* radio : {B->rbtListaGrupo, B->rbtListaFil}) {
            SCOPED_TRACE(radio->Name());
            const bool groups = radio == B->rbtListaGrupo;
            bool opened = false;
            // One row chosen: the branch list refuses to be left empty.
            port.ExpectList(groups ? "Grupo de Bem" : "Filial",
                            [&](TDataSet& ds, std::vector<std::string>& chosen) {
                                opened = true;
                                ds.First();
                                // Taking the first row also works in the second round, when the
                                // branch dialog offers only the branch chosen in the first.
                                chosen = {
                                    ds.FieldByName(groups ? "CDGRUPOBEM" : "CDFILIAL").AsString()};
                                return true;
                            });
            TUser::PressKey(*radio, k.Key, k.Shift);
            EXPECT_TRUE(opened);
            EXPECT_TRUE(port.Pending().empty());
        }
    }
    // On "Todos" the list has nothing to choose: the key opens nothing.
    TUser::ChooseRadio(*B->rbtTodosGrupo);
    // No list is scripted for these two keys, since none may open.
    TUser::PressKey(*B->rbtTodosGrupo, vk::F2);
    TUser::PressKey(*B->rbtListaGrupo, vk::F2); // the radio's key does not check it either
    EXPECT_TRUE(B->rbtTodosGrupo->Checked());
}

// The list buttons are in the tab order after their "Lista"; Space on "Lista" chooses it and
// opens its list, Space on "Todos" chooses it and opens nothing.
TEST_F(CadAutoSelection, SpaceOnListaAndTheListButtonReachedByTabOpenTheList) {
    Open();
    int opened = 0;
    // Scripts a single opening, so it has to be called again before each key that should open the
    // list.
    auto expectGroups = [&] {
        port.ExpectList("Grupo de Bem", [&](TDataSet& ds, std::vector<std::string>& chosen) {
            ++opened;
            ds.First();
            chosen = {ds.FieldByName("CDGRUPOBEM").AsString()};
            return true;
        });
    };
    TUser::ChooseRadio(*B->rbtTodosGrupo);
    TUser::Type(*B->rbtTodosGrupo, " ");
    EXPECT_EQ(opened, 0) << "\"Todos\" offers no list";

    expectGroups();
    TUser::Type(*B->rbtListaGrupo, " ");
    EXPECT_TRUE(B->rbtListaGrupo->Checked());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(stListaGrupo, "|000001|");

    TUser::Tab(*B);
    // Stops the test here if the tab order differs, as the steps below continue from this button.
    ASSERT_EQ(B->ActiveControl(), B->btnPesqGrupo) << "the list button follows \"Lista\"";
    expectGroups();
    TUser::Type(*B->btnPesqGrupo, " ");
    expectGroups();
    TUser::PressKey(*B->btnPesqGrupo, vk::Return);
    // One opening from Space on "Lista", then one each from Space and Return on the button.
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(port.Pending().empty());
    TUser::Tab(*B);
    EXPECT_EQ(B->ActiveControl(), B->rbtTodosFil) << "then the next group";
}

TEST_F(CadAutoSelection, ACompanyWithoutGroupsIsToldSoAndNoDialogOpens) {
    // Only company 02 loses its groups. Those of company 01 stay in the table, so the message also
    // shows that the lookup goes by the company on the transfer screen.
    db->Execute("DELETE FROM GRUPOBEM WHERE CDEMPRESA = '02'");
    S->medCdEmpresa->SetText("02", TChangeEvent::Silent);
    Open();
    port.ExpectMessage("Não há grupo de bem cadastrado para a empresa informada.",
                       TMsgIcon::Information);
    TUser::Click(*B->btnPesqGrupo);
    EXPECT_EQ(stListaGrupo, "");
}

TEST_F(CadAutoSelection, TheAssetDialogOffersTheAssetsOfTheChosenGroupsAndBranchesOnly) {
    Open();
    // 000001 and 000002 run together hold 001000: its asset 3 must not be offered.
    ChooseInList(*B->btnPesqGrupo, "Grupo de Bem", {"000001", "000002"});
    TUser::ChooseRadio(*B->rbtTodosFil);
    // Assets 1 and 4 are in group 000001, 2 and 5 in 000002. Asset 3 is in 001000 and stays out
    // although every branch is allowed.
    EXPECT_EQ(Offered(*B->btnPesqBem, "Bem Ativo", "CDBEMATIVO"),
              (std::vector<std::string>{"0000000001", "0000000002", "0000000004", "0000000005"}));
    // 0001 and 0010 chosen; 0002 is not, though "00010010" holds "0001" and "0010" only.
    TUser::ChooseRadio(*B->rbtListaFil);
    ChooseInList(*B->btnPesqFil, "Filial", {"0001", "0010"});
    // The groups still apply: asset 2 now drops out because its branch is 0002, and asset 3,
    // though in branch 0001, stays out because of its group.
    EXPECT_EQ(Offered(*B->btnPesqBem, "Bem Ativo", "CDBEMATIVO"),
              (std::vector<std::string>{"0000000001", "0000000004", "0000000005"}));
    ChooseInList(*B->btnPesqBem, "Bem Ativo", {"0000000004"});
    EXPECT_EQ(Pesqlista::SplitList(stListaBem), (std::vector<std::string>{"0000000004"}));
}

TEST_F(CadAutoSelection, WithEverythingOnTodosTheAssetDialogOffersEveryAssetByPatrimonyCode) {
    Open();
    TUser::ChooseRadio(*B->rbtTodosGrupo);
    TUser::ChooseRadio(*B->rbtTodosFil);
    std::vector<std::string> patrimony;
    port.ExpectList("Bem Ativo", [&](TDataSet& ds, std::vector<std::string>&) {
        for (ds.First(); !ds.Eof(); ds.Next())
            patrimony.push_back(ds.FieldByName("CDPATRIBEMATIVO").AsString());
        // The key column must remain in the dataset even though it is hidden, because the choice
        // is kept as asset codes, not patrimony codes.
        EXPECT_FALSE(ds.FieldByName("CDBEMATIVO").Visible()) << "the key is not shown";
        return false;
    });
    TUser::Click(*B->btnPesqBem);
    EXPECT_EQ(patrimony,
              (std::vector<std::string>{"PAT-001", "PAT-002", "PAT-003", "PAT-004", "PAT-005"}));
}

/// A refusal of the asset or branch lookup: the state before, the button, the focus and text.
struct TRefusal {
    const char* Name;
    // False leaves that group on "Lista" with nothing chosen, the state a new screen starts in.
    bool GroupsAll, BranchesAll;
    TBtnLista* TfrmCadAuto::*Button;
    TRadioButton* TfrmCadAuto::*Focus;
    const char* Text;
    friend void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.Name; }
};

class CadAutoSelectionRefusals : public CadAutoSelection,
                                 public ::testing::WithParamInterface<TRefusal> {};

TEST_P(CadAutoSelectionRefusals, FocusTheListRadioWithTheMessageAndOpenNoDialog) {
    const TRefusal& c = GetParam();
    Open();
    if (c.GroupsAll)
        TUser::ChooseRadio(*B->rbtTodosGrupo);
    if (c.BranchesAll)
        TUser::ChooseRadio(*B->rbtTodosFil);
    // Moves the focus away from the radios, so the check below passes only if the refusal itself
    // moves it to the expected one.
    TUser::Focus(*B->depData);
    // The asset lookup refuses before any dialog, so a list is scripted for the branch button
    // alone; there the refusal comes after the dialog is confirmed empty.
    if (c.Button == &TfrmCadAuto::btnPesqFil)
        // The dialog opens, and the operator confirms it with nothing marked.
        port.ExpectList("Filial", [](TDataSet&, std::vector<std::string>& chosen) {
            chosen.clear();
            return true;
        });
    port.ExpectError(c.Text);
    TUser::Click(*(B->*c.Button));
    EXPECT_EQ(B->ActiveControl(), B->*c.Focus);
    EXPECT_EQ(stListaBem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CadAutoSelectionRefusals,
    ::testing::Values(TRefusal{"AssetsWithoutGroups", false, true, &TfrmCadAuto::btnPesqBem,
                               &TfrmCadAuto::rbtListaGrupo, "Grupo de bem deve ser informado."},
                      TRefusal{"AssetsWithoutBranches", true, false, &TfrmCadAuto::btnPesqBem,
                               &TfrmCadAuto::rbtListaFil, "Filial deve ser informada."},
                      TRefusal{"BranchDialogLeftEmpty", true, false, &TfrmCadAuto::btnPesqFil,
                               &TfrmCadAuto::rbtListaFil, "Filial deve ser informada."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CadAutoSelection, ABranchListNarrowsTheBranchDialogUntilTodosAndListEmptyIt) {
    Open();
    ChooseInList(*B->btnPesqFil, "Filial", {"0001", "0010"});
    // Cancelling here brings no error, because the earlier choice of two branches still stands.
    // After the list is emptied below, the same cancel is refused and all three branches are
    // offered again.
    EXPECT_EQ(Offered(*B->btnPesqFil, "Filial", "CDFILIAL"),
              (std::vector<std::string>{"0001", "0010"}));
    TUser::ChooseRadio(*B->rbtTodosFil);
    TUser::ChooseRadio(*B->rbtListaFil);
    // The dialog cancelled leaves nothing chosen.
    EXPECT_EQ(Offered(*B->btnPesqFil, "Filial", "CDFILIAL", "Filial deve ser informada."),
              (std::vector<std::string>{"0001", "0002", "0010"}));
}

} // namespace
