/*
 * Checks an edit control bound to a dataset field, chiefly when text moves between the two. Typing
 * puts the dataset into Edit, and the typed text stays pending in the control until the focus
 * leaves or the record is posted. A change coming from the dataset refreshes the control and may
 * throw the pending text away. The fixture starts each test on the first of two records, with the
 * control bound to NAME and showing "um".
 */
#include "FormsTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserActions.h"

#include <functional>

using namespace plat;

namespace {

class BoundEdit : public zeptest::FormsTest {
protected:
    BoundEdit() {
        cds.AddField({"CODE", TFieldType::String, 6});
        cds.AddField({"NAME", TFieldType::String, 20});
        cds.AddField({"VALUE", TFieldType::Float, 0, "Valor", true, "#,##0.00"});
        cds.AddField({"FLAG", TFieldType::String});
        cds.CreateDataSet();
        for (auto [code, name, value] : {std::tuple{"1", "um", 1234.5}, {"2", "dois", 2.0}}) {
            cds.Append();
            cds.FieldByName("CODE").SetAsString(code);
            cds.FieldByName("NAME").SetAsString(name);
            cds.FieldByName("VALUE").SetAsFloat(value);
            cds.Post();
        }
        // Clears the change log left by the two inserts, so the tests begin with no pending
        // changes, and First then makes "um" the current record.
        cds.MergeChangeLog();
        cds.First();
        dts.SetDataSet(&cds);
        dbe.Bind(&dts, "NAME");
        dbe.OnChange = [this](TControl&) { ++changes; };
        changes = 0;
    }
    // Dataset and source are declared before the form because members are destroyed in reverse
    // order: the form and its bound controls go first, while what they are bound to still exists.
    TClientDataSet cds{"cds"};
    TDataSource dts{"dts"};
    TForm form;
    TDBEdit& dbe = form.Add<TDBEdit>("dbe");
    TEdit& other = form.Add<TEdit>("other");
    int changes = 0;
};

TEST_F(BoundEdit, ShowsTheDisplayTextUnfocusedAndTheEditTextFocused) {
    dbe.Bind(&dts, "VALUE");
    EXPECT_EQ(dbe.Text(), "1.234,50");
    TUser::Focus(dbe);
    // The focused text drops the picture with its grouping, which the number reader would refuse,
    // and keeps only the digits needed.
    EXPECT_EQ(dbe.Text(), "1234,5");
    TUser::Focus(other);
    EXPECT_EQ(dbe.Text(), "1.234,50");
}

TEST_F(BoundEdit, RefreshFromTheFieldRunsTheChangeButASourceLosingItsDatasetIsQuiet) {
    // The move to the second record refreshes the text and counts as one change. Detaching the
    // dataset below empties the control but leaves the count at 1.
    cds.Next();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dbe.Text(), "dois");
    dts.SetDataSet(nullptr);
    EXPECT_EQ(dbe.Text(), "");
    EXPECT_EQ(changes, 1);
}

TEST_F(BoundEdit, TypingEditsTheDatasetBeforeTheTextChanges) {
    // Starts as a state the open dataset cannot be in, so the check also shows that the handler
    // ran.
    TDataSetState stateSeenByChange = TDataSetState::Inactive;
    dbe.OnChange = [&](TControl&) { stateSeenByChange = cds.State(); };
    // The key is added to the existing "um". It is enough to start the edit, but the field is
    // written only when the focus moves on.
    TUser::Type(dbe, "s");
    EXPECT_EQ(stateSeenByChange, TDataSetState::Edit);
    EXPECT_EQ(dbe.Text(), "ums");
    TUser::Focus(other);
    EXPECT_EQ(cds.FieldByName("NAME").AsString(), "ums");
}

TEST_F(BoundEdit, ZeroedKeyLeavesTheDatasetBrowsing) {
    // Zeroing the key swallows it before the dataset is touched, so a handler that filters input
    // does not leave a record in Edit.
    dbe.OnKeyPress = [](TControl&, char32_t& k) { k = 0; };
    TUser::Type(dbe, "x");
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
}

TEST_F(BoundEdit, TextSetByCodeRunsTheChangeButNotTheDatasetAndReachesThePost) {
    dbe.SetEnabled(false);
    dbe.SetText("por código");
    // Being disabled stops the operator, not code.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    std::string seenByBeforePost;
    cds.BeforePost = [&](TDataSet& d) { seenByBeforePost = d.FieldByName("NAME").AsString(); };
    cds.Edit();
    // The text was set while the dataset was only browsing, yet it is kept through Edit and
    // written to the field before BeforePost runs, so checks made there see the new value.
    cds.Post();
    EXPECT_EQ(seenByBeforePost, "por código");
}

TEST_F(BoundEdit, TextToCodeHandlerStoresTheCode) {
    TField& flag = cds.FieldByName("FLAG");
    // Leaving the control passes "Sim" to this handler, which stores "S". The handler below turns
    // that back into "Sim" for display, so the two have to agree.
    flag.OnSetText = [](TField& f, const std::string& t) { f.SetAsString(t == "Sim" ? "S" : "N"); };
    flag.OnGetText = [](TField& f, std::string& t, bool) {
        t = f.AsString() == "S" ? "Sim" : f.IsNull() ? "" : "Não";
    };
    dbe.Bind(&dts, "FLAG");
    TUser::Type(dbe, "Sim");
    TUser::Focus(other);
    EXPECT_EQ(flag.AsString(), "S");
    EXPECT_EQ(dbe.Text(), "Sim");
}

TEST_F(BoundEdit, AssigningAnotherFieldKeepsThePendingTextAssigningItsOwnReplacesIt) {
    cds.Edit();
    dbe.SetText("pendente");
    // Every assignment to a field can notify the controls, but only one to the control's own field
    // may replace what is being edited.
    cds.FieldByName("CODE").SetAsString("9");
    EXPECT_EQ(dbe.Text(), "pendente");
    EXPECT_TRUE(dbe.Modified());
    cds.FieldByName("NAME").SetAsString("novo");
    EXPECT_EQ(dbe.Text(), "novo");
    EXPECT_FALSE(dbe.Modified());
}

struct DiscardCase {
    // Also used as the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* what;
    std::function<void(TClientDataSet&)> act;
    const char* shown;
};

// BoundEdit is already a test fixture, so the parameter comes in through WithParamInterface;
// deriving from TestWithParam would bring in a second test base.
class PendingDiscarded : public BoundEdit, public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(PendingDiscarded, ByARecordChangeACancelOrAReload) {
    cds.Edit();
    dbe.SetText("pendente");
    GetParam().act(cds);
    EXPECT_FALSE(dbe.Modified());
    EXPECT_EQ(dbe.Text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(BoundEdit, PendingDiscarded,
                         ::testing::Values(DiscardCase{"cancel",
                                                       [](TClientDataSet& d) { d.Cancel(); }, "um"},
                                           DiscardCase{"scroll",
                                                       [](TClientDataSet& d) {
                                                           // Ends the edit before the move, so the record left
                                                           // behind keeps its value and the control shows the
                                                           // next one, "dois".
                                                           d.Cancel();
                                                           d.Next();
                                                       },
                                                       "dois"},
                                           DiscardCase{"reload",
                                                       [](TClientDataSet& d) {
                                                           d.Cancel();
                                                           // Loads the same rows again, which puts the dataset
                                                           // back on its first record, so "um" returns.
                                                           d.SetData(d.Data());
                                                       },
                                                       "um"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BoundEdit, RebindingShowsTheNewFieldAndTheSameFieldKeepsThePendingText) {
    cds.Edit();
    dbe.SetText("pendente");
    dbe.Bind(&dts, "name"); // the same field, named in another case
    EXPECT_EQ(dbe.Text(), "pendente");
    // Another field drops the pending text instead of writing it to NAME, so the post below stores
    // nothing from it.
    dbe.Bind(&dts, "CODE");
    EXPECT_EQ(dbe.Text(), "1");
    EXPECT_FALSE(dbe.Modified());
    cds.Post();
    EXPECT_EQ(cds.FieldByName("NAME").AsString(), "um") << "the dropped text never arrived";
}

TEST_F(BoundEdit, TypingStopsAtTheSizeOfATextField) {
    dbe.Bind(&dts, "CODE");
    // The control starts with "1" and CODE holds six characters, so 2 to 6 are accepted and the 7
    // is ignored.
    TUser::Type(dbe, "234567");
    EXPECT_EQ(dbe.Text(), "123456");
    dbe.SetMaxLength(3); // a length of its own wins
    // The shorter limit does not cut the text already there. Four backspaces turn "123456" into
    // "12", and the 9 then fits as the third character.
    TUser::Type(dbe, "\b\b\b\b9");
    EXPECT_EQ(dbe.Text(), "129");
}

TEST_F(BoundEdit, UnboundShowsNothingAndTypingDoesNothing) {
    dbe.Bind(&dts, "");
    EXPECT_EQ(dbe.Text(), "");
    EXPECT_EQ(dbe.Field(), nullptr);
    TUser::Type(dbe, "abc");
    EXPECT_EQ(dbe.Text(), "");
    // With no field behind the control, a key press must not put the dataset into Edit.
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
}

TEST_F(BoundEdit, ClosingTheDatasetEmptiesTheControlAndLoadingFillsIt) {
    std::string packet = cds.Data();
    cds.Close();
    EXPECT_EQ(dbe.Text(), "");
    // The binding outlives the close, so loading fills the control without another Bind.
    cds.SetData(packet);
    EXPECT_EQ(dbe.Text(), "um");
}

TEST_F(BoundEdit, AskingAFieldForTheFocusFocusesItsReachableControl) {
    FocusFieldControl(cds.FieldByName("NAME"));
    EXPECT_EQ(form.ActiveControl(), &dbe);
    other.SetFocus();
    FocusFieldControl(cds.FieldByName("CODE")); // no control: the focus stays
    EXPECT_EQ(form.ActiveControl(), &other);
    // A disabled control cannot take the focus, so the request is dropped and the focus stays
    // where it was.
    dbe.SetEnabled(false);
    FocusFieldControl(cds.FieldByName("NAME"));
    EXPECT_EQ(form.ActiveControl(), &other);
}

TEST_F(BoundEdit, FieldRefusingTheTextKeepsItPendingAndTheFocus) {
    ui.ExpectError(
        "O texto \"abcdefghijklmnopqrstu\" excede o tamanho do campo NAME (20 caracteres).");
    dbe.Bind(&dts, "NAME");
    TUser::Focus(dbe);
    // The text has 21 letters for a field of 20. Setting it by code gets round the limit that
    // typing observes, which is how an overlong text reaches the field.
    dbe.SetText("abcdefghijklmnopqrstu");
    cds.Edit();
    // Leaving tries to write the text and the field refuses it. The error is shown, and the focus
    // goes back to the control with the text still pending, so that it can be corrected.
    TUser::Focus(other);
    EXPECT_EQ(form.ActiveControl(), &dbe);
    EXPECT_TRUE(dbe.Modified());
}

} // namespace
