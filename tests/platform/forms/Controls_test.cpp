/*
 * Checks how individual controls react to code and to the operator, who is played by TUser. The
 * two often differ: a selection made by code may be silent where the same choice by the operator
 * raises an event. Most tests collect events in a log and compare the whole list, so an extra
 * event fails as surely as a missing one. The tests with bound controls put a data source between
 * control and dataset and follow a value in one or both directions.
 */
#include "FormsTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Navigator.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/UserActions.h"

#include <gmock/gmock.h>

using namespace plat;
using ::testing::ElementsAre;

namespace {

class Controls : public zeptest::FormsTest {
protected:
    TForm form;
    std::vector<std::string> log;
};

TEST_F(Controls, RadioButtonsCheckOnePerContainerAndClickOnlyWhenNewlyChecked) {
    auto& grpA = form.Add<TGroupBox>("grpA");
    auto& grpB = form.Add<TGroupBox>("grpB");
    auto& todos = form.Add<TRadioButton>("rbtTodos", &grpA);
    auto& lista = form.Add<TRadioButton>("rbtLista", &grpA);
    auto& outro = form.Add<TRadioButton>("rbtOutro", &grpB);
    for (TRadioButton* r : {&todos, &lista, &outro})
        r->OnClick = [this](TControl& s) { log.push_back(s.Name()); };
    // Checked in its own group first, so that the later choices in grpA would show if they reached
    // across containers.
    outro.SetChecked(true);
    lista.SetChecked(true); // by code: runs the click
    // This unchecks lista in the same group, and losing the check runs no click: the log gains
    // rbtTodos alone.
    TUser::ChooseRadio(todos);
    TUser::ChooseRadio(todos); // already checked: nothing
    EXPECT_THAT(log, ElementsAre("rbtOutro", "rbtLista", "rbtTodos"));
    EXPECT_TRUE(todos.Checked());
    EXPECT_FALSE(lista.Checked());
    EXPECT_TRUE(outro.Checked()) << "another container keeps its own choice";
    EXPECT_EQ(form.ActiveControl(), &todos);
}

TEST_F(Controls, ComboIndexByCodeIsSilentTheOperatorsChoiceIsNot) {
    auto& cbb = form.Add<TComboBox>("cbbTpOper");
    cbb.SetItems({"Contábil", "Fiscal"});
    cbb.OnChange = [this](TControl&) { log.push_back("change"); };
    // Moves the index and the text without OnChange, which is why the log is still empty.
    cbb.SetItemIndex(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cbb.Text(), "Fiscal");
    TUser::Choose(cbb, "Contábil");
    EXPECT_THAT(log, ElementsAre("change"));
    EXPECT_EQ(cbb.ItemIndex(), 0);
    // An operator can only pick what is in the list, so a text outside it is refused and not typed
    // in.
    EXPECT_THROW(TUser::Choose(cbb, "Outro"), EUserActionRefused);
}

TEST_F(Controls, BoundComboEditsTheRecordAndWritesOnLeaving) {
    TClientDataSet cds("cds");
    cds.AddField({"IDTIPO", TFieldType::String, 1});
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("IDTIPO").SetAsString("C");
    cds.Post();
    TDataSource dts("dts");
    dts.SetDataSet(&cds);
    auto& cbb = form.Add<TDBComboBox>("cbbTipo");
    auto& edt = form.Add<TEdit>("edt");
    cbb.SetItems({"C", "F"});
    // Binding looks up the record's value among the items: "C" is the first, hence index 0.
    cbb.Bind(&dts, "IDTIPO");
    EXPECT_EQ(cbb.ItemIndex(), 0);
    // The choice puts the dataset into Edit at once, but the field receives "F" only when the
    // focus leaves the combo.
    TUser::Choose(cbb, "F");
    EXPECT_EQ(cds.State(), TDataSetState::Edit);
    TUser::Focus(edt);
    EXPECT_EQ(cds.FieldByName("IDTIPO").AsString(), "F");
}

TEST_F(Controls, EveryPropertyChangeReachesTheFormsListener) {
    auto& edt = form.Add<TEdit>("edt");
    std::vector<std::string> seen;
    // One listener on the form hears about the controls on it, so a single registration covers
    // whatever they change.
    form.AddPropertyListener([&](TComponent& c, TProperty p) {
        seen.push_back(c.Name() + "." + std::string(PropertyName(p)));
    });
    edt.SetEnabled(false);
    edt.SetEnabled(false); // unchanged: no notice
    edt.SetColor(clBtnFace);
    // Silent holds back the change event only; the property notice still goes out, so listeners do
    // not miss the new text.
    edt.SetText("x", TChangeEvent::Silent);
    EXPECT_THAT(seen, ElementsAre("edt.Enabled", "edt.Color", "edt.Text"));
}

TEST_F(Controls, NavigatorMovesItsDatasetAndReadsItsCaptionFromAField) {
    TClientDataSet cds("cds");
    cds.AddField({"CAPADBTNOME", TFieldType::String, 20});
    cds.CreateDataSet();
    for (const char* n : {"um", "dois", "três"}) {
        cds.Append();
        cds.FieldByName("CAPADBTNOME").SetAsString(n);
        cds.Post();
    }
    cds.First();
    TDataSource dts("dts");
    dts.SetDataSet(&cds);
    auto& nav = form.Add<TDBNavigator>("dbnPadrao");
    nav.SetDataSource(&dts);
    nav.SetCaptionField("CAPADBTNOME");
    EXPECT_EQ(nav.FieldCaption(), "um");
    // The dataset stands on its first record, so there is nothing before it to move to.
    EXPECT_FALSE(nav.ButtonEnabled(nbPrior));
    nav.BtnClick(nbLast);
    EXPECT_EQ(nav.FieldCaption(), "três");
    EXPECT_FALSE(nav.ButtonEnabled(nbNext));
    // From the last of three records this lands on "dois", and the caption follows without being
    // set again.
    nav.BtnClick(nbPrior);
    EXPECT_EQ(nav.FieldCaption(), "dois");
}

TEST_F(Controls, DisabledMenuItemsCannotBeChosenNorRunByShortcut) {
    auto& edt = form.Add<TEdit>("edt");
    auto& menu = form.Add<TMainMenu>("mnu");
    auto& top = form.Add<TMenuItem>("mnuManutencao");
    auto& item = form.Add<TMenuItem>("mnuProcessar");
    item.SetParent(&top);
    menu.Add(top);
    // Shortcuts are looked up through the form's menu, so the item has to hang below a menu that
    // the form knows before the key press can reach it.
    form.SetMenu(&menu);
    item.SetShortCut(CtrlKey('T'));
    item.OnClick = [this](TMenuItem&) { log.push_back("click"); };
    item.SetEnabled(false);
    EXPECT_THROW(TUser::Click(item), EUserActionRefused);
    // The second flag stands for Ctrl. A disabled item ignores its shortcut quietly, whereas
    // clicking it directly is refused with an exception.
    TUser::PressKey(edt, vk::Char('T'), {false, true, false});
    EXPECT_TRUE(log.empty());
    item.SetEnabled(true);
    TUser::PressKey(edt, vk::Char('T'), {false, true, false});
    TUser::Click(item);
    EXPECT_THAT(log, ElementsAre("click", "click"));
}

struct CaptionCase {
    const char* caption;
    // Given in lower case, or 0 when the caption marks no letter.
    char32_t accelerator;
    const char* plain;
};
class MenuCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(MenuCaption, AcceleratorAndPlainText) {
    EXPECT_EQ(Accelerator(GetParam().caption), GetParam().accelerator);
    EXPECT_EQ(StripAccelerator(GetParam().caption), GetParam().plain);
}

// A single ampersand marks the letter after it and disappears from the plain text. A doubled one
// is a literal ampersand, so "A && B" has no accelerator and reads "A & B".
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuCaption,
    ::testing::Values(CaptionCase{"P&rocessar", U'r', "Processar"},
                      CaptionCase{"Carregar E&specificações", U's', "Carregar Especificações"},
                      CaptionCase{"A && B", 0, "A & B"}, CaptionCase{"Sem", 0, "Sem"}));

TEST(ShortCut, Text) {
    // The letter is shown in upper case whichever case the shortcut was made with.
    EXPECT_EQ(ShortCutText(CtrlKey('a')), "Ctrl+A");
    EXPECT_EQ(ShortCutText({}), "");
}

} // namespace
