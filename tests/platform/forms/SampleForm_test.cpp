// A small screen driven only through the operator's actions: a selection panel with a masked
// company code that is checked on exit, a data-bound edit over a client dataset, a page control
// and a grid of lines.

#include "FormsTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/FormDesign.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"

#include <gmock/gmock.h>

using namespace plat;
using ::testing::ElementsAre;

namespace {

/// Shows an operator's error and ends the action, as the screens' error helper does.
[[noreturn]] void MensErro(const std::string& text) {
    // Goes through the application's interaction port, so in a test the box is matched against
    // what `ui` was told to expect.
    Application().Interaction().MessageBox(text, "Erro", TMsgIcon::Error, TMsgButtons::OK);
    // The message has been shown by now, so Abort has to end the action without a second box. It
    // must not return, as the function is declared noreturn.
    Abort();
}

// Keeps its data, controls and event log together so that a test can reach each of them. The
// handlers write their names to `log`, which lets tests check the order of events as well as the
// result.
class TfrmSample : public TForm {
public:
    TfrmSample() {
        cdsCapa.AddField({"CDEMPRESA", TFieldType::String, 2});
        cdsCapa.AddField({"NMCAPA", TFieldType::String, 20});
        cdsCapa.AddField({"NMOBS", TFieldType::String, 20});
        cdsCapa.CreateDataSet();
        cdsCapa.Append();
        cdsCapa.FieldByName("NMCAPA").SetAsString("primeira");
        cdsCapa.Post();
        // The record becomes base data and the dataset is left in Browse. NMCAPA holds "primeira";
        // CDEMPRESA and NMOBS stay unset.
        cdsCapa.MergeChangeLog();
        dtsCapa.SetDataSet(&cdsCapa);

        cdsLinha.AddField({"NRLINHA", TFieldType::String, 3, "Linha"});
        cdsLinha.AddField({"VRLINHA", TFieldType::Float, 0, "Valor", true, "0.00"});
        cdsLinha.CreateDataSet();
        for (const char* nr : {"001", "002"}) {
            cdsLinha.Append();
            cdsLinha.FieldByName("NRLINHA").SetAsString(nr);
            cdsLinha.Post();
        }
        // Clears the appends from the change log, so that ChangeCount starts at 0 for the tests
        // that count edits.
        cdsLinha.MergeChangeLog();
        cdsLinha.First();
        dtsLinha.SetDataSet(&cdsLinha);

        // Comes last, after both data sources have their datasets, because building the form binds
        // controls to them.
        BuildForm();
    }

    // The form description: controls, design-time settings, bindings and handler hooks.
    void BuildForm() {
        SetCaption("Amostra");
        SetDesignBounds(278, 125, 787, 653);
        // The panel's own exit handler is what lets tests tell leaving the panel from moving
        // between the controls inside it.
        panEmpresa = &Design<TPanel>(*this, "panEmpresa")
                          .Align(alTop)
                          .Bounds(0, 0, 787, 52)
                          .On(&TPanel::OnExit, [this](TControl&) { panEmpresaExit(); })
                          .Get();
        Design<TLabel>(*this, "lblEmpresa", panEmpresa)
            .Bounds(8, 4, 50, 13)
            .Caption("Empresa")
            .Bold();
        medCdEmpresa = &Design<TMaskEdit>(*this, "medCdEmpresa", panEmpresa)
                            .Bounds(8, 20, 33, 21)
                            .Color(clInfoBk)
                            .TabOrder(0)
                            .Set([](TMaskEdit& e) { e.SetMaxLength(2); })
                            .On(&TMaskEdit::OnKeyPress,
                                [this](TControl&, char32_t& k) { medCdEmpresaKeyPress(k); })
                            .On(&TMaskEdit::OnExit, [this](TControl&) { medCdEmpresaExit(); })
                            .Get();
        depDtInicial = &Design<TDateEdit>(*this, "depDtInicial", panEmpresa)
                            .Bounds(60, 20, 80, 21)
                            .TabOrder(1)
                            .Get();
        pgcDados = &Design<TPageControl>(*this, "pgcDados")
                        .Align(alClient)
                        .On(&TPageControl::OnEnter, [this](TControl&) { Log("pgcDados.Enter"); })
                        .On(&TPageControl::OnChange, [this](TControl&) { Log("pgcDados.Change"); })
                        .Get();
        tshDados = &Design<TTabSheet>(*this, "tshDados", pgcDados)
                        .Caption("Dados")
                        .On(&TTabSheet::OnEnter, [this](TControl&) { Log("tshDados.Enter"); })
                        .Get();
        dbeNmCapa = &Design<TDBEdit>(*this, "dbeNmCapa", tshDados)
                         .Bounds(8, 8, 200, 21)
                         .Color(clWindow)
                         .Set([this](TDBEdit& e) { e.Bind(&dtsCapa, "NMCAPA"); })
                         .On(&TDBEdit::OnEnter, [this](TControl&) { Log("dbeNmCapa.Enter"); })
                         .On(&TDBEdit::OnChange, [this](TControl&) { Log("dbeNmCapa.Change"); })
                         .Get();
        // Disabled, so an operator cannot enter it, yet bound to NMOBS: its text comes from code
        // and is collected when the record is posted.
        dbeNmObs = &Design<TDBEdit>(*this, "dbeNmObs", tshDados)
                        .Bounds(8, 40, 200, 21)
                        .Color(clBtnFace)
                        .Enabled(false)
                        .Set([this](TDBEdit& e) { e.Bind(&dtsCapa, "NMOBS"); })
                        .Get();
        tshLinhas = &Design<TTabSheet>(*this, "tshLinhas", pgcDados).Caption("Linhas").Get();
        dbgLinhas = &Design<TDBGrid>(*this, "dbgLinhas", tshLinhas)
                         .Align(alClient)
                         .Color(clInfoBk)
                         .Set([this](TDBGrid& g) {
                             g.SetDataSource(&dtsLinha);
                             g.AddColumn("NRLINHA", 67);
                             g.AddColumn("VRLINHA", 105).Title.Alignment = taRightJustify;
                         })
                         .Get();
        // The column index passed by the grid is dropped, since the handler works from the column
        // object.
        dbgLinhas->OnDrawColumnCell = [this](TDBGrid& g, const TRect& r, int, TColumn& c,
                                             TGridDrawState s) {
            dbgLinhasDrawColumnCell(g, r, c, s);
        };
        sbtGravar = &Design<TSpeedButton>(*this, "sbtGravar")
                         .Hint("Gravar")
                         .On(&TSpeedButton::OnClick, [this](TControl&) { sbtGravarClick(); })
                         .Get();
        auto& menu = Add<TMainMenu>("mnuPrincipal");
        auto& mnuGravar = Add<TMenuItem>("mnuGravar");
        mnuGravar.SetCaption("&Gravar");
        // Ctrl+G and the speed button end in the same method, so both post the record and leave
        // the same log entry.
        mnuGravar.SetShortCut(CtrlKey('G'));
        mnuGravar.OnClick = [this](TMenuItem&) { sbtGravarClick(); };
        menu.Add(mnuGravar);
        SetMenu(&menu);
        // Needs the edit to exist already; before its Design call above the pointer is still null.
        SetInitialFocus(medCdEmpresa);
    }

    // ---- handlers
    void medCdEmpresaKeyPress(char32_t& key) {
        // Lets digits and backspace (8) through and zeroes the rest: '5' is kept, 'a' and '-' are
        // discarded. Without the test for 8 the operator could not delete.
        if (key != 8 && (key < '0' || key > '9'))
            key = 0;
    }
    // Logs before checking, so a refused exit still leaves its entry. The focus must be put back
    // before MensErro, which does not return.
    void medCdEmpresaExit() {
        Log("medCdEmpresa.Exit");
        if (medCdEmpresa->Text().empty()) {
            medCdEmpresa->SetFocus();
            MensErro("Empresa deve ser informada.");
        }
    }
    void panEmpresaExit() { Log("panEmpresa.Exit"); }
    // The post is attempted in whatever state the dataset is in; in Browse it raises an error,
    // which reaches the operator as a message box.
    void sbtGravarClick() {
        Log("sbtGravar.Click");
        cdsCapa.Post();
    }
    // Brush and font are set before the fill and the text that use them. The text is taken for
    // DrawingRow(), so the method works only while the grid is painting.
    void dbgLinhasDrawColumnCell(TDBGrid& g, const TRect& r, TColumn& c, TGridDrawState s) {
        g.Canvas().Brush.Color = s.Selected ? clHighlight : clInfoBk;
        g.Canvas().Font.Color = s.Selected ? clHighlightText : clBlack;
        g.Canvas().FillRect(r);
        g.Canvas().TextOut(r.Left + 3, r.Top + 3, g.CellText(g.DrawingRow(), c.Index()));
    }

    void Log(std::string s) { log.push_back(std::move(s)); }

    TClientDataSet cdsCapa{"cdsCapa"}, cdsLinha{"cdsLinha"};
    TDataSource dtsCapa{"dtsCapa"}, dtsLinha{"dtsLinha"};
    // Filled in by BuildForm and never deleted by this class; the controls are created inside the
    // form.
    TPanel* panEmpresa = nullptr;
    TMaskEdit* medCdEmpresa = nullptr;
    TDateEdit* depDtInicial = nullptr;
    TPageControl* pgcDados = nullptr;
    TTabSheet *tshDados = nullptr, *tshLinhas = nullptr;
    TDBEdit *dbeNmCapa = nullptr, *dbeNmObs = nullptr;
    TDBGrid* dbgLinhas = nullptr;
    TSpeedButton* sbtGravar = nullptr;
    std::vector<std::string> log;
};

class SampleForm : public zeptest::FormsTest {
protected:
    void SetUp() override {
        // Showing the form sets the initial focus, so the log is cleared afterwards and each test
        // starts from an empty one.
        f.Show();
        f.log.clear();
    }
    // Declared after the fixture's port, so the form goes first.
    TfrmSample f;
};

TEST_F(SampleForm, InitialFocusIsTheCompanyCode) {
    EXPECT_EQ(f.ActiveControl(), f.medCdEmpresa);
}

TEST_F(SampleForm, LeavingThePanelRunsExitsInnermostFirstThenEntersOutermostFirst) {
    // A code must be typed first, or the exit check would show its error and hold the focus. Other
    // tests start the same way for this reason.
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Focus(*f.dbeNmCapa);
    EXPECT_THAT(f.log, ElementsAre("medCdEmpresa.Exit", "panEmpresa.Exit", "pgcDados.Enter",
                                   "tshDados.Enter", "dbeNmCapa.Enter"));
    EXPECT_EQ(f.ActiveControl(), f.dbeNmCapa);
}

TEST_F(SampleForm, MovingInsideThePanelRunsNoContainerHandler) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Focus(*f.depDtInicial);
    // Both edits sit in the same panel, so the focus never leaves it and its exit handler stays
    // silent.
    EXPECT_THAT(f.log, ElementsAre("medCdEmpresa.Exit"));
}

TEST_F(SampleForm, FailedExitCheckShowsItsMessageAndKeepsTheFocus) {
    ui.ExpectError("Empresa deve ser informada.");
    TUser::Focus(*f.dbeNmCapa);
    // "panEmpresa.Exit" is missing because the error ends the action at the innermost control,
    // before its containers are told.
    EXPECT_THAT(f.log, ElementsAre("medCdEmpresa.Exit"));
    EXPECT_EQ(f.ActiveControl(), f.medCdEmpresa);
}

TEST_F(SampleForm, TabFollowsTheTabOrderAndRunsTheExitCheck) {
    TUser::Type(*f.medCdEmpresa, "7");
    TUser::Tab(f);
    EXPECT_EQ(f.ActiveControl(), f.depDtInicial);
    TUser::ShiftTab(f);
    EXPECT_EQ(f.ActiveControl(), f.medCdEmpresa);
    // The text is the single digit "7". The first backspace empties it and the second finds
    // nothing to remove, so the next Tab meets the empty-code check.
    TUser::Type(*f.medCdEmpresa, "\b\b");
    ui.ExpectError("Empresa deve ser informada.");
    TUser::Tab(f);
    EXPECT_EQ(f.ActiveControl(), f.medCdEmpresa);
}

TEST_F(SampleForm, DiscardedKeysChangeNothing) {
    TUser::Type(*f.medCdEmpresa, "a1-2x3");
    EXPECT_EQ(f.medCdEmpresa->Text(), "12"); // letters dropped, the third digit past the length
    // Backspace passes the digit filter and takes "12" back to "1".
    TUser::Type(*f.medCdEmpresa, "\b");
    EXPECT_EQ(f.medCdEmpresa->Text(), "1");
}

TEST_F(SampleForm, TypingIntoTheBoundEditEditsTheRecordAndLeavingWritesTheField) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Focus(*f.dbeNmCapa);
    f.log.clear();
    // Typing puts the dataset into Edit at once, but the field keeps "primeira" until the control
    // is left; the text lives in the edit meanwhile.
    TUser::Type(*f.dbeNmCapa, "X");
    EXPECT_EQ(f.cdsCapa.State(), TDataSetState::Edit);
    EXPECT_EQ(f.dbeNmCapa->Text(), "primeiraX");
    EXPECT_EQ(f.cdsCapa.FieldByName("NMCAPA").AsString(), "primeira") << "written only on exit";
    EXPECT_THAT(f.log, ElementsAre("dbeNmCapa.Change"));
    TUser::Focus(*f.medCdEmpresa);
    EXPECT_EQ(f.cdsCapa.FieldByName("NMCAPA").AsString(), "primeiraX");
}

TEST_F(SampleForm, CommandButtonKeepsTheFieldFocusedAndThePostGathersPendingTexts) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Type(*f.dbeNmCapa, "Y");
    // A display-only bound edit filled by code: its text reaches the record at the post.
    f.dbeNmObs->SetText("obs");
    // Text set by code waits in the control, just as typed text does.
    EXPECT_EQ(f.cdsCapa.FieldByName("NMOBS").AsString(), "");
    f.log.clear();
    TUser::Click(*f.sbtGravar);
    // No exit entry appears: the button does not take the focus. The typed "Y" therefore cannot
    // reach the record through an exit, and the post itself has to collect it, along with the
    // disabled edit's "obs".
    EXPECT_THAT(f.log, ElementsAre("sbtGravar.Click"));
    EXPECT_EQ(f.ActiveControl(), f.dbeNmCapa);
    EXPECT_EQ(f.cdsCapa.State(), TDataSetState::Browse);
    EXPECT_EQ(f.cdsCapa.FieldByName("NMCAPA").AsString(), "primeiraY");
    EXPECT_EQ(f.cdsCapa.FieldByName("NMOBS").AsString(), "obs");
}

TEST_F(SampleForm, ACommandThatClosesTheFieldLeavesTheFocusWhereTheKeysGoOn) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Focus(*f.dbeNmCapa);
    // The enabling closes the field and opens it again: the focus is back in it.
    f.sbtGravar->OnClick = [this](TControl&) {
        // Disabling the focused edit takes the focus away from it; enabling it again within the
        // same command must bring the focus back.
        f.dbeNmCapa->SetEnabled(false);
        f.dbeNmCapa->SetEnabled(true);
    };
    TUser::Click(*f.sbtGravar);
    EXPECT_EQ(f.ActiveControl(), f.dbeNmCapa);
    // Closed for good: the pages around it, which Ctrl+PageDown turns.
    f.sbtGravar->OnClick = [this](TControl&) { f.dbeNmCapa->SetEnabled(false); };
    TUser::Click(*f.sbtGravar);
    EXPECT_EQ(f.ActiveControl(), f.pgcDados);
    // Shows that the focus landed somewhere useful: the page control still answers its own key and
    // turns to the second page.
    TUser::PressKey(*f.pgcDados, vk::PageDown, {false, true, false});
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshLinhas);
}

TEST_F(SampleForm, MenuShortcutRunsWithoutMovingTheFocus) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Type(*f.dbeNmCapa, "Z");
    f.log.clear();
    // CtrlKey supplies both the key and its shift state, so the test presses exactly the shortcut
    // given to the menu item.
    TUser::PressKey(*f.dbeNmCapa, CtrlKey('G').Key, CtrlKey('G').Shift);
    EXPECT_THAT(f.log, ElementsAre("sbtGravar.Click"));
    EXPECT_EQ(f.cdsCapa.FieldByName("NMCAPA").AsString(), "primeiraZ");
}

TEST_F(SampleForm, PostingInBrowseStateShowsTheErrorBox) {
    // Nothing has been typed, so cdsCapa is still in Browse and the post fails. The empty company
    // code brings up no box of its own, because clicking the button leaves the focus where it was.
    ui.ExpectError("O conjunto de dados cdsCapa não está em modo de edição ou inclusão.");
    TUser::Click(*f.sbtGravar);
}

TEST_F(SampleForm, PagesChangeSilentlyByCodeAndWithHandlersByTheOperator) {
    TUser::Type(*f.medCdEmpresa, "1");
    f.pgcDados->SetActivePage(f.tshLinhas);
    EXPECT_TRUE(f.log.empty());
    // A field on a page at the back cannot take the focus until its page comes to the front.
    f.pgcDados->SetActivePage(f.tshDados);
    f.pgcDados->SetActivePage(f.tshLinhas);
    // Code and operator are refused differently: SetFocus throws EInvalidOperation, the simulated
    // action EUserActionRefused.
    EXPECT_THROW(f.dbeNmCapa->SetFocus(), EInvalidOperation);
    EXPECT_THROW(TUser::Focus(*f.dbeNmCapa), EUserActionRefused);
    f.pgcDados->SetActivePage(f.tshDados);
    f.dbeNmCapa->SetFocus();
    EXPECT_EQ(f.ActiveControl(), f.dbeNmCapa);

    f.log.clear();
    TUser::ChangePage(*f.pgcDados, *f.tshLinhas); // the focus was already inside the pages
    // No "pgcDados.Enter" is logged, as the focus merely moves from a field inside the pages to
    // the page control itself.
    EXPECT_THAT(f.log, ElementsAre("pgcDados.Change"));
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshLinhas);
    EXPECT_EQ(f.ActiveControl(), f.pgcDados);
}

TEST_F(SampleForm, CtrlPageDownAndUpTurnThePagesHoldingTheFocusAsATabClickDoes) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::Focus(*f.dbeNmCapa);
    f.log.clear();
    TUser::PressKey(*f.dbeNmCapa, vk::PageDown, {false, true, false});
    EXPECT_THAT(f.log, ElementsAre("pgcDados.Change"));
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshLinhas);
    EXPECT_EQ(f.ActiveControl(), f.pgcDados);
    // At the last page the key changes nothing; back from there.
    f.log.clear();
    // Paging stops at the last page and does not wrap round to the first, and no change handler
    // runs.
    TUser::PressKey(*f.pgcDados, vk::PageDown, {false, true, false});
    EXPECT_TRUE(f.log.empty());
    TUser::PressKey(*f.pgcDados, vk::PageUp, {false, true, false});
    EXPECT_THAT(f.log, ElementsAre("pgcDados.Change"));
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshDados);
    // From a grid too, without its rows moving; a refused change leaves the page where it is.
    TUser::ChangePage(*f.pgcDados, *f.tshLinhas);
    TUser::SelectCell(*f.dbgLinhas, 0, 0);
    // Clearing `allow` vetoes the change before it happens.
    f.pgcDados->OnChanging = [](TPageControl&, bool& allow) { allow = false; };
    TUser::PressKey(*f.dbgLinhas, vk::PageUp, {false, true, false});
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshLinhas);
    // RecNo counts from 1, so this is grid row 0: the key was not used to scroll the lines.
    EXPECT_EQ(f.cdsLinha.RecNo(), 1);
    f.pgcDados->OnChanging = nullptr;
    TUser::PressKey(*f.dbgLinhas, vk::PageUp, {false, true, false});
    EXPECT_EQ(f.pgcDados->ActivePage(), f.tshDados);
}

TEST_F(SampleForm, GridPostsAModifiedRowWhenTheCursorMoves) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::ChangePage(*f.pgcDados, *f.tshLinhas);
    TUser::SelectCell(*f.dbgLinhas, 0, 1);
    // The comma is the decimal separator here. The editor shows the text as typed, and the posted
    // field holds the number 12.5.
    TUser::TypeInCell(*f.dbgLinhas, "12,5");
    EXPECT_EQ(f.cdsLinha.State(), TDataSetState::Edit);
    EXPECT_EQ(f.dbgLinhas->SelectedText(), "12,5");
    TUser::MoveRow(*f.dbgLinhas, 1);
    EXPECT_EQ(f.cdsLinha.State(), TDataSetState::Browse);
    EXPECT_EQ(f.cdsLinha.RecNo(), 2);
    // One edited record gives one logged change; the two lines added by the form were merged
    // before.
    EXPECT_EQ(f.cdsLinha.ChangeCount(), 1);
    f.cdsLinha.First();
    EXPECT_DOUBLE_EQ(f.cdsLinha.FieldByName("VRLINHA").AsFloat(), 12.5);
}

TEST_F(SampleForm, GridCancelsAnUnmodifiedInsertWhenLeft) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::ChangePage(*f.pgcDados, *f.tshLinhas);
    TUser::SelectCell(*f.dbgLinhas, 0, 0);
    TUser::PressKey(*f.dbgLinhas, vk::Insert);
    EXPECT_EQ(f.cdsLinha.State(), TDataSetState::Insert);
    // Turning the page takes the focus out of the grid. Nothing was typed into the new row, so it
    // is cancelled, and neither the record count nor the change count keeps a trace of it.
    TUser::ChangePage(*f.pgcDados, *f.tshDados);
    EXPECT_EQ(f.cdsLinha.State(), TDataSetState::Browse);
    EXPECT_EQ(f.cdsLinha.RecordCount(), 2);
    EXPECT_EQ(f.cdsLinha.ChangeCount(), 0);
}

TEST_F(SampleForm, OwnerDrawnCellsAreRecorded) {
    TUser::Type(*f.medCdEmpresa, "1");
    TUser::ChangePage(*f.pgcDados, *f.tshLinhas);
    TUser::SelectCell(*f.dbgLinhas, 1, 0);
    TCanvas& c = f.dbgLinhas->Paint();
    TRect selected = f.dbgLinhas->CellRect(1, 0), other = f.dbgLinhas->CellRect(0, 0);

    // Keeps texts and the fills in the handler's two colours. The grid's own colour is clInfoBk as
    // well, so a default fill can pass too; the checks therefore look at the last operation alone.
    auto mine = [](const std::vector<TCanvasOp>& ops) {
        std::vector<TCanvasOp> out; // the handler's own operations come after the default ones
        for (const auto& op : ops)
            if (op.Op == TCanvasOp::Kind::TextOut ||
                (op.Op == TCanvasOp::Kind::FillRect &&
                 (op.BrushColor == clInfoBk || op.BrushColor == clHighlight)))
                out.push_back(op);
        return out;
    };
    auto sel = c.OpsIn(selected);
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(sel.empty());
    // The handler draws its text after its fill and after the default drawing, so the last
    // operation in the cell must be its TextOut, placed 3 in from the left and top edges.
    const TCanvasOp& text = sel.back();
    EXPECT_EQ(text.Op, TCanvasOp::Kind::TextOut);
    EXPECT_EQ(text.Text, "002");
    EXPECT_EQ(text.X, selected.Left + 3);
    EXPECT_EQ(text.Y, selected.Top + 3);
    EXPECT_EQ(text.BrushColor, clHighlight);
    EXPECT_EQ(text.Font.Color, clHighlightText);
    auto plain = mine(c.OpsIn(other));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back().Text, "001");
    EXPECT_EQ(plain.back().BrushColor, clInfoBk);
    EXPECT_EQ(plain.back().Font.Color, clBlack);
}

} // namespace
