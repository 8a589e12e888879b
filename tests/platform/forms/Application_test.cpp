/*
 * Checks what happens around an operator's action: how errors end it, what the operator is shown,
 * and what is put off until it is over. TUser performs the action, the handler runs, and any
 * dialog it causes is answered from the script queued beforehand in ui. A dialog that the script
 * does not foresee throws EUnexpectedDialog through TUser to the test. Queued work and the
 * destruction of released forms wait until the action has ended, even when the handler aborts.
 */
#include "FormsTest.h"

#include "platform/forms/Form.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"

#include <gmock/gmock.h>

using namespace plat;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class Dispatcher : public zeptest::FormsTest {
protected:
    TForm form;
    // Initialised from form, so it must stay declared after it.
    TSpeedButton& sbt = form.Add<TSpeedButton>("sbtAcao");
};

TEST_F(Dispatcher, AbortEndsTheActionSilently) {
    bool after = false;
    sbt.OnClick = [&](TControl&) {
        Abort();
        after = true;
    };
    TUser::Click(sbt); // any dialog here would throw EUnexpectedDialog
    EXPECT_FALSE(after);
    EXPECT_TRUE(ui.Shown().empty());
}

TEST_F(Dispatcher, OtherErrorsAreShownInAnErrorBoxWithTheirMessage) {
    // Expectations are used up in order, one for each dialog. The two clicks show that the
    // application's own errors and standard exceptions end in the same kind of box.
    ui.ExpectError("Empresa não cadastrada.").ExpectError("falha de rede");
    sbt.OnClick = [](TControl&) { throw EOperatorError("Empresa não cadastrada."); };
    TUser::Click(sbt);
    sbt.OnClick = [](TControl&) { throw std::runtime_error("falha de rede"); };
    TUser::Click(sbt);
    ASSERT_EQ(ui.Shown().size(), 2u);
    EXPECT_EQ(ui.Shown()[0].Icon, TMsgIcon::Error);
}

TEST_F(Dispatcher, UnexpectedOrDifferentDialogFailsWithTheTextItShowed) {
    sbt.OnClick = [](TControl&) {
        Application().Interaction().MessageBox("Operação concluída.", "Aviso",
                                               TMsgIcon::Information, TMsgButtons::OK);
    };
    // EUnexpectedDialog must get past the code that turns other exceptions into error boxes, or a
    // surprise dialog would merely cause another one.
    try {
        TUser::Click(sbt);
        FAIL() << "the dialog went unnoticed";
    } catch (const EUnexpectedDialog& e) {
        EXPECT_THAT(e.what(), HasSubstr("Operação concluída."));
    }
    ui.ExpectMessage("Operação concluída.", TMsgIcon::Error);
    EXPECT_THROW(TUser::Click(sbt), EUnexpectedDialog) << "same text, other icon";
}

TEST_F(Dispatcher, ConfirmationReturnsTheScriptedButton) {
    int answer = 0;
    sbt.OnClick = [&](TControl&) {
        answer = Application().Interaction().MessageBox("Excluir?", "Confirmação",
                                                        TMsgIcon::Confirmation, TMsgButtons::YesNo);
    };
    ui.ExpectMessage("Excluir?", TMsgIcon::Confirmation, mrYes);
    TUser::Click(sbt);
    // The handler receives the scripted button as a plain number, and mrYes is 6.
    EXPECT_EQ(answer, 6);
    ui.ExpectMessage("Excluir?", TMsgIcon::Confirmation, mrOk);
    EXPECT_THROW(TUser::Click(sbt), EUnexpectedDialog) << "a reply the box cannot give";
}

TEST_F(Dispatcher, DisabledOrHiddenTargetsRefuseTheAction) {
    sbt.SetEnabled(false);
    EXPECT_THROW(TUser::Click(sbt), EUserActionRefused);
    // Enabled again first, so that the second refusal can only come from the button being hidden.
    sbt.SetEnabled(true);
    sbt.SetVisible(false);
    EXPECT_THROW(TUser::Click(sbt), EUserActionRefused);
}

TEST_F(Dispatcher, QueuedWorkRunsAfterTheActionEvenWhenItAborts) {
    std::vector<std::string> log;
    sbt.OnClick = [&](TControl&) {
        // The work is queued before the abort, and its entry still comes last and is not lost.
        Application().QueueWork([&] { log.push_back("queued"); });
        log.push_back("handler");
        Abort();
    };
    TUser::Click(sbt);
    EXPECT_THAT(log, ElementsAre("handler", "queued"));
}

TEST_F(Dispatcher, ReleasedFormLivesUntilTheActionThatClosedItEnds) {
    std::vector<std::string> log;
    TForm& child = Application().CreateForm<TForm>();
    child.SetFormStyle(fsMDIChild);
    child.OnClose = [&](TForm& f, TCloseAction& a) {
        // caFree only marks the form for release. Destroying it on the spot would leave the next
        // lines of this handler working on a dead object.
        a = caFree;
        log.push_back("close");
        f.SetCaption("ainda viva"); // the form is still usable inside its close
    };
    child.OnDestroy = [&](TControl&) { log.push_back("destroy"); };
    child.Show();
    TUser::Close(child);
    EXPECT_THAT(log, ElementsAre("close", "destroy"));
    // The form is gone by now, so child may no longer be used except for its address.
    EXPECT_FALSE(Application().OwnsForm(&child));
}

TEST_F(Dispatcher, MdiChildCloseMinimisesByDefault) {
    TForm& child = Application().CreateForm<TForm>();
    child.SetFormStyle(fsMDIChild);
    child.Show();
    // With no OnClose handler to choose otherwise, the close action of an MDI child minimises it,
    // and the application goes on owning it.
    TUser::Close(child);
    EXPECT_EQ(child.WindowState(), wsMinimized);
    EXPECT_TRUE(Application().OwnsForm(&child));
}

TEST_F(Dispatcher, ModalFormRunsThroughTheScriptUntilItCloses) {
    TForm dialog;
    dialog.SetCaption("Cadastramento Automático");
    auto& ok = dialog.Add<TSpeedButton>("sbtOk");
    ok.OnClick = [&](TControl&) { dialog.SetModalResult(mrOk); };
    // The script runs inside ShowModal, while the form is up, and has to bring it to a close. Here
    // the click on ok sets the modal result, which ShowModal then returns.
    ui.ExpectModal("Cadastramento Automático", [&](TForm& f) {
        EXPECT_TRUE(f.Modal());
        EXPECT_THROW(TUser::Click(sbt), EUserActionRefused) << "the screen behind is out of reach";
        TUser::Click(ok);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Visible());

    ui.ExpectModal("Cadastramento Automático", [](TForm&) {});
    EXPECT_THROW(dialog.ShowModal(), EUnexpectedDialog) << "the script left it open";
}

TEST_F(Dispatcher, ModalFormReleasedOnCloseOutlivesTheActionThatShowedIt) {
    std::vector<std::string> log;
    TForm& batch = Application().CreateForm<TForm>();
    batch.SetCaption("Lote");
    batch.OnClose = [](TForm&, TCloseAction& a) { a = caFree; };
    batch.OnDestroy = [&](TControl&) { log.push_back("destroy"); };
    // This close is an action nested inside the click on sbt. The form must survive until the
    // outer action ends, because the handler still reads its caption after ShowModal returns.
    ui.ExpectModal("Lote", [](TForm& f) { TUser::Close(f); });
    sbt.OnClick = [&](TControl&) {
        batch.ShowModal();
        log.push_back("after modal: " + batch.Caption()); // still alive here
    };
    TUser::Click(sbt);
    EXPECT_THAT(log, ElementsAre("after modal: Lote", "destroy"));
}

TEST_F(Dispatcher, CursorAndBusyIndicationAreRestoredWhenTheActionFails) {
    int depthInside = 0;
    sbt.OnClick = [&](TControl&) {
        // Both scopes undo their effect in their destructors, so the exception thrown below
        // restores the cursor and the busy depth with no code for it in the handler.
        TCursorScope wait(crHourGlass);
        TBusyScope busy(6);
        depthInside = ui.BusyDepth();
        throw EOperatorError("Servidor indisponível.");
    };
    ui.ExpectError("Servidor indisponível.");
    TUser::Click(sbt);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(ui.BusyDepth(), 0);
    EXPECT_THAT(ui.BusyKinds(), ElementsAre(6));
    EXPECT_THAT(ui.Cursors(), ElementsAre(crHourGlass, crDefault));
    EXPECT_EQ(Screen().Cursor(), crDefault);
}

TEST_F(Dispatcher, ForeignExceptionsStillReachTheOperator) {
    // An int has no message to show, so the operator gets a fixed text.
    sbt.OnClick = [](TControl&) { throw 42; };
    ui.ExpectError("Erro desconhecido.");
    TUser::Click(sbt);
}

} // namespace
