/*
 * Exercises text, masked, date and multi-line edits on one form, through setters called by code
 * and through keystrokes simulated by TUser. The four controls report to one shared list of names,
 * from which the tests count change notifications. Key handlers get the key by reference and can
 * zero it, so several tests compare what was typed with what reached the text.
 */
#include "FormsTest.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/UserActions.h"

using namespace plat;

namespace {

class Edits : public zeptest::FormsTest {
protected:
    Edits() {
        for (TCustomEdit* e : {static_cast<TCustomEdit*>(&edt), static_cast<TCustomEdit*>(&med),
                               static_cast<TCustomEdit*>(&dep), static_cast<TCustomEdit*>(&memo)})
            e->OnChange = [this](TControl& s) { changes.push_back(s.Name()); };
    }
    // Members are built in declaration order, so form must stay above the references that its
    // Add() calls bind.
    TForm form;
    TEdit& edt = form.Add<TEdit>("edt");
    TMaskEdit& med = form.Add<TMaskEdit>("med");
    TDateEdit& dep = form.Add<TDateEdit>("dep");
    TMemo& memo = form.Add<TMemo>("memo");
    std::vector<std::string> changes;
};

TEST_F(Edits, CodeRunsTheChangeHandlerOnlyForANewTextUnlessSilenced) {
    edt.SetText("abc");
    edt.SetText("abc");
    edt.SetText("xyz", TChangeEvent::Silent);
    EXPECT_EQ(changes, std::vector<std::string>{"edt"});
    EXPECT_EQ(edt.Text(), "xyz");
}

TEST_F(Edits, EveryTypedCharacterThatChangesTheTextRunsTheChangeHandler) {
    // The limit counts characters, not bytes: "ação!" stops after "açã", and the backspace below
    // removes the whole "ã".
    edt.SetMaxLength(3);
    TUser::Type(edt, "ação!");
    EXPECT_EQ(edt.Text(), "açã");
    EXPECT_EQ(changes.size(), 3u) << "the characters past the length change nothing";
    TUser::Type(edt, "\b");
    EXPECT_EQ(edt.Text(), "aç");
}

TEST_F(Edits, ZeroedKeyPressChangesNothing) {
    std::vector<char32_t> seen;
    edt.OnKeyPress = [&](TControl&, char32_t& k) {
        seen.push_back(k);
        if (k == U'x')
            k = 0;
    };
    TUser::Type(edt, "axb");
    EXPECT_EQ(edt.Text(), "ab");
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'x', U'b'}));
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(Edits, FormSeesKeysFirstOnlyWithKeyPreview) {
    form.OnKeyPress = [](TControl&, char32_t& k) {
        if (k == U'x')
            k = 0;
    };
    TUser::Type(edt, "x");
    EXPECT_EQ(edt.Text(), "x");
    // The handler that was not consulted a moment ago now clears the x, so just the y is added and
    // "x" becomes "xy".
    form.SetKeyPreview(true);
    TUser::Type(edt, "xy");
    EXPECT_EQ(edt.Text(), "xy");
}

TEST_F(Edits, ZeroedKeyDownStopsTheKeyButNotTheCharacter) {
    edt.SetText("abc", TChangeEvent::Silent);
    edt.OnKeyDown = [](TControl&, TKey& k, TShiftState) { k = 0; };
    TUser::Focus(edt);
    TUser::PressKey(edt, vk::Home);
    EXPECT_EQ(edt.SelStart(), 3) << "Home was discarded";
    // The caret is still after the c; had Home worked, the result would be "dabc".
    TUser::Type(edt, "d");
    EXPECT_EQ(edt.Text(), "abcd");
}

TEST_F(Edits, MaskedEditPlacesTypedCharactersIntoTheMask) {
    med.SetEditMask("000.000;0;_");
    // The a fits no digit position and is dropped, the typed dot lands on the mask's own, and the
    // sixth position stays open: an underscore in EditText(), a space in Text().
    TUser::Type(med, "12a3.45");
    EXPECT_EQ(med.EditText(), "123.45_");
    EXPECT_EQ(med.Text(), "12345 ");
    med.SetText("987654");
    EXPECT_EQ(med.EditText(), "987.654");
}

TEST_F(Edits, DateEditTakesDigitsWithOrWithoutSlashes) {
    TUser::Type(dep, "12052004");
    EXPECT_EQ(dep.EditText(), "12/05/2004");
    EXPECT_EQ(dep.Date(), TDateTime::Encode(2004, 5, 12));
    dep.SetText("");
    EXPECT_TRUE(dep.IsEmptyText());
    EXPECT_EQ(dep.Text(), "");
    EXPECT_TRUE(dep.Date().IsZero());
    TUser::Focus(edt);
    TUser::Type(dep, "01/02/2003");
    EXPECT_EQ(dep.Date(), TDateTime::Encode(2003, 2, 1));
}

TEST_F(Edits, DateEditRefusesAnImpossibleDate) {
    // Setting the text does not validate it; the error comes from the explicit check below.
    dep.SetText("31022004");
    try {
        dep.CheckValidDate();
        FAIL() << "31/02/2004 accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31/02/2004' não é uma data válida.");
    }
    // An empty date passes the check.
    dep.SetDate(TDateTime());
    EXPECT_NO_THROW(dep.CheckValidDate());
}

TEST_F(Edits, MemoTakesLineBreaks) {
    TUser::Type(memo, "um");
    TUser::PressKey(memo, vk::Return);
    TUser::Type(memo, "dois");
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"um", "dois"}));
}

} // namespace
