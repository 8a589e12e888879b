/*
 * Checks how the focus travels through nested containers: which enter and exit handlers run, in
 * what order, and which control ends up active. The fixture hooks its panels, group box and edits
 * to one log, and a test places the focus, clears the log, makes one move and compares the
 * entries. Other tests cover handlers that interrupt a move, controls that lose or refuse the
 * focus, and the path taken by Tab.
 */
#include "FormsTest.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Panel.h"
#include "platform/forms/UserActions.h"

#include <gmock/gmock.h>

#include <map>

using namespace plat;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// form ── panA ── grpA ── edtA, edtA2
//      ├─ panB ── edtB
//      └─ edtC
class Nested : public zeptest::FormsTest {
protected:
    // A container is created before its children because its address is passed as their parent.
    // Creation order also matters to the Tab tests, which step through the edits in this order
    // unless a tab order is set.
    Nested() {
        auto& panA = Hook(form.Add<TPanel>("panA"));
        auto& grpA = Hook(form.Add<TGroupBox>("grpA", &panA));
        Hook(form.Add<TEdit>("edtA", &grpA));
        Hook(form.Add<TEdit>("edtA2", &grpA));
        auto& panB = Hook(form.Add<TPanel>("panB"));
        Hook(form.Add<TEdit>("edtB", &panB));
        Hook(form.Add<TEdit>("edtC"));
    }
    // Returns the control with its own type, so a hooked panel can be passed on as a parent.
    // Assigning OnEnter or OnExit later replaces the logging, which is why tests that do so push
    // their own entry.
    template <class T> T& Hook(T& c) {
        c.OnEnter = [this](TControl& s) { log.push_back(s.Name() + ".Enter"); };
        c.OnExit = [this](TControl& s) { log.push_back(s.Name() + ".Exit"); };
        return c;
    }
    TWinControl& W(const char* name) { return *form.Find<TWinControl>(name); }
    // Clearing the log drops the entries of the setup move. The control must be able to take the
    // focus, otherwise SetFocus() throws.
    void FocusQuietly(const char* name) {
        W(name).SetFocus();
        log.clear();
    }

    TForm form;
    std::vector<std::string> log;
};

struct MoveCase {
    const char* from;
    const char* to;
    std::vector<std::string> expected;
};

class FocusMove : public Nested, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FocusMove, RunsExitsInnermostFirstThenEntersOutermostFirst) {
    const MoveCase& c = GetParam();
    FocusQuietly(c.from);
    TUser::Focus(W(c.to));
    EXPECT_THAT(log, ElementsAreArray(c.expected));
    EXPECT_EQ(form.ActiveControl(), &W(c.to));
}

// A container that holds both ends of a move gets no event. From edtA to edtA2 neither grpA nor
// panA appears, and from edtA to panA just edtA and grpA are left, since panA already contained
// the focus.
INSTANTIATE_TEST_SUITE_P(
    Nested, FocusMove,
    ::testing::Values(
        MoveCase{
            "edtA", "edtB", {"edtA.Exit", "grpA.Exit", "panA.Exit", "panB.Enter", "edtB.Enter"}},
        MoveCase{
            "edtB", "edtA", {"edtB.Exit", "panB.Exit", "panA.Enter", "grpA.Enter", "edtA.Enter"}},
        MoveCase{"edtA", "edtA2", {"edtA.Exit", "edtA2.Enter"}},
        MoveCase{"edtA", "edtC", {"edtA.Exit", "grpA.Exit", "panA.Exit", "edtC.Enter"}},
        MoveCase{"edtC", "edtA", {"edtC.Exit", "panA.Enter", "grpA.Enter", "edtA.Enter"}},
        MoveCase{"edtA", "panA", {"edtA.Exit", "grpA.Exit"}},
        MoveCase{"edtB", "grpA", {"edtB.Exit", "panB.Exit", "panA.Enter", "grpA.Enter"}}));

TEST_F(Nested, FirstFocusEntersEveryContainerFromTheOutside) {
    W("edtA").SetFocus();
    EXPECT_THAT(log, ElementsAre("panA.Enter", "grpA.Enter", "edtA.Enter"));
}

TEST_F(Nested, ContainerExitThatThrowsStopsTheMoveAndShowsTheError) {
    FocusQuietly("edtA");
    W("grpA").OnExit = [this](TControl&) {
        log.push_back("grpA.Exit");
        throw EOperatorError("Grupo incompleto.");
    };
    ui.ExpectError("Grupo incompleto.");
    TUser::Focus(W("edtB"));
    // The exits before the throw have run and are not undone by enter events; panA.Exit and
    // panB.Enter never happen, and edtA stays active.
    EXPECT_THAT(log, ElementsAre("edtA.Exit", "grpA.Exit"));
    EXPECT_EQ(form.ActiveControl(), &W("edtA"));
}

TEST_F(Nested, ExitHandlerThatMovesTheFocusWins) {
    FocusQuietly("edtA");
    W("edtA").OnExit = [this](TControl&) {
        log.push_back("edtA.Exit");
        // This nested move logs neither a second edtA.Exit nor the exits of grpA and panA. Abort()
        // then ends the outer move without a dialog, so no ExpectError() is needed.
        W("edtC").SetFocus(); // the field to correct, before the message
        Abort();
    };
    TUser::Focus(W("edtB"));
    EXPECT_THAT(log, ElementsAre("edtA.Exit"));
    EXPECT_EQ(form.ActiveControl(), &W("edtC"));
}

TEST_F(Nested, DisablingTheFocusedControlOrItsContainerDropsTheFocusSilently) {
    for (const char* target : {"edtA", "grpA", "panA"}) {
        // The previous pass left one of the three disabled, which would make the SetFocus() in
        // FocusQuietly() throw.
        W("edtA").SetEnabled(true);
        W("grpA").SetEnabled(true);
        W("panA").SetEnabled(true);
        FocusQuietly("edtA");
        W(target).SetEnabled(false);
        EXPECT_EQ(form.ActiveControl(), nullptr) << target;
        EXPECT_TRUE(log.empty()) << target;
    }
    W("panA").SetEnabled(true);
    W("grpA").SetEnabled(true);
    FocusQuietly("edtC");
    W("edtC").SetVisible(false);
    EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST_F(Nested, UnreachableControlsCannotTakeTheFocus) {
    const std::map<std::string, std::function<void()>> blockers = {
        {"disabled", [this] { W("edtA").SetEnabled(false); }},
        {"invisible", [this] { W("edtA").SetVisible(false); }},
        {"in a disabled container", [this] { W("panA").SetEnabled(false); }},
        {"in a hidden container", [this] { W("grpA").SetVisible(false); }},
    };
    for (const auto& [why, block] : blockers) {
        for (const char* n : {"edtA", "grpA", "panA"}) {
            W(n).SetEnabled(true);
            W(n).SetVisible(true);
        }
        block();
        EXPECT_FALSE(W("edtA").CanFocus()) << why;
        // The same obstacle surfaces differently: code calling SetFocus() gets EInvalidOperation,
        // a simulated user gets EUserActionRefused.
        EXPECT_THROW(W("edtA").SetFocus(), EInvalidOperation) << why;
        EXPECT_THROW(TUser::Focus(W("edtA")), EUserActionRefused) << why;
    }
}

TEST_F(Nested, TabSkipsWhatCannotTakeTheFocusAndWraps) {
    // Two different reasons to be skipped, disabled and not a tab stop, leave edtA and edtC as the
    // stops, so Tab and Shift+Tab both wrap between them.
    W("edtA2").SetEnabled(false);
    W("edtB").SetTabStop(false);
    FocusQuietly("edtA");
    TUser::Tab(form);
    EXPECT_EQ(form.ActiveControl(), &W("edtC"));
    TUser::Tab(form);
    EXPECT_EQ(form.ActiveControl(), &W("edtA"));
    TUser::ShiftTab(form);
    EXPECT_EQ(form.ActiveControl(), &W("edtC"));
}

TEST_F(Nested, TabOrderDecidesOverCreationOrder) {
    // By creation order Tab from edtA2 would go on to edtB; the swapped order puts edtA next.
    W("edtA2").SetTabOrder(0);
    W("edtA").SetTabOrder(1);
    FocusQuietly("edtA2");
    TUser::Tab(form);
    EXPECT_EQ(form.ActiveControl(), &W("edtA"));
}

} // namespace
