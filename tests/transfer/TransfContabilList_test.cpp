// Choosing a company and a period, the operation list, moving through it, its reloads, its
// drawing, and starting a new operation.

#include "tests/transfer/TransfScreenFixture.h"

#include "platform/forms/Canvas.h"

using namespace plat;
using namespace transftest;

namespace {

using List = TTransfScreenTest;

// Asserts that an indication was shown at all before looking at the kinds; over an empty list the
// loop would pass without checking anything.
void ExpectReadIndicationOnly(const TScriptedInteraction& port) {
    ASSERT_FALSE(port.BusyKinds().empty());
    for (int kind : port.BusyKinds())
        EXPECT_EQ(kind, Showavi::kBusyRead);
}

} // namespace

TEST_F(List, LeavingThePanelAdjustsTheCompanyAndLoadsTheListWithTheFirstOperationsPackets) {
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}, {"6", "43", "06"}}));
    // Loading the list asks for the first operation's item and patrimony twice, so two pairs of
    // replies are queued. The method list below fixes that count and order.
    for (int i = 0; i < 2; ++i) {
        rec.Reply("GetItBem", ItemPacket("1"));
        rec.Reply("GetCdPatrBem", PatrimonyPacket("PAT-0042"));
    }
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);

    EXPECT_EQ(S->medCdEmpresa->Text(), "01");
    EXPECT_EQ(S->edtNmEmpresa->Text(), "Empresa Um");
    EXPECT_EQ(Methods(), (std::vector<std::string>{"GetTransContabil", "GetItBem", "GetCdPatrBem",
                                                   "GetItBem", "GetCdPatrBem"}));
    const auto calls = rec.Calls();
    // The company goes out as adjusted, 01 for the typed 1. The default period is the 30 days up
    // to the test's today: 13 February plus 30 days is 15 March 2026.
    EXPECT_EQ(calls[0].Request.Args,
              (std::vector<TRemoteValue>{T("01"), TRemoteValue::FromDate(Day(2026, 2, 13)),
                                         TRemoteValue::FromDate(Day(2026, 3, 15)), T("")}));
    // Indexes count from 0, so 3 is the fourth argument, the empty text above.
    EXPECT_EQ(calls[0].Request.ByRef, std::vector<std::size_t>{3});
    // The first operation is a transfer: its kind goes with the item request.
    EXPECT_EQ(calls[1].Request.Args, (std::vector<TRemoteValue>{T("01"), T("5"), T("TC")}));
    // The patrimony is asked by the second value of the list row, 42, and not by the operation
    // number 5 that the item request uses.
    EXPECT_EQ(calls[2].Request.Args, (std::vector<TRemoteValue>{T("01"), T("42")}));
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 2);
    EXPECT_EQ(S->dbeCdNrBem->Text(), "PAT-0042");
    EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshPadrao);
    ExpectReadIndicationOnly(port);
}

// Two blank dates are accepted and set stData to T. A single blank date is refused, as the NoStart
// and NoEnd cases of Period show.
TEST_F(List, BothDatesBlankAskForEveryPeriod) {
    S->depDtInicial->SetDate(TDateTime());
    S->depDtFinal->SetDate(TDateTime());
    LoadList({{"5", "42"}});
    EXPECT_EQ(Cli_zep00700::stData, "T");
    ASSERT_FALSE(S->cdsTransferContabil->IsEmpty());
}

TEST_F(List, EnteringTheSelectionAgainDiscardsTheList) {
    LoadList({{"5", "42"}});
    // Enabled by hand first, so that finding it disabled afterwards is the effect of entering the
    // selection.
    S->tshFormulario->SetEnabled(true);
    TUser::Focus(*S->depDtFinal);
    EXPECT_FALSE(S->cdsTransferContabil->Active());
    EXPECT_FALSE(S->tshFormulario->Enabled());
    EXPECT_FALSE(S->tshEspecificacao->Enabled());
    EXPECT_FALSE(S->tshContabilizacao->Enabled());
    // Discarding happens on the client alone: the list is closed and nothing is asked of the
    // server until the panel is left again.
    EXPECT_TRUE(Methods().empty());
}

struct CompanyCase {
    const char* Name;
    const char* Typed;
    const char* Text;
};

class CompanyRefused : public TTransfScreenTest,
                       public ::testing::WithParamInterface<CompanyCase> {};

TEST_P(CompanyRefused, KeepsTheFocusAsksNothingAndShowsNoOtherCompanysName) {
    // A company accepted first: its name goes as soon as its code is changed.
    TUser::Type(*S->medCdEmpresa, "2");
    TUser::Focus(*S->depDtInicial);
    ASSERT_EQ(S->edtNmEmpresa->Text(), "Empresa Dois");
    // One backspace makes the accepted code incomplete, and the name is cleared at once, without
    // waiting for the edit to lose the focus.
    TUser::Type(*S->medCdEmpresa, "\b");
    EXPECT_EQ(S->edtNmEmpresa->Text(), "");

    // Scripted before the typing, since the refusal comes when the focus tries to leave the edit.
    port.ExpectError(GetParam().Text);
    // The backspaces clear what is left of the first code. In the Empty case nothing is typed
    // after them, so the edit is left blank.
    TUser::Type(*S->medCdEmpresa, std::string("\b\b") + GetParam().Typed);
    TUser::Focus(*S->dbgPadrao);
    EXPECT_EQ(Focused(), S->medCdEmpresa);
    EXPECT_EQ(S->edtNmEmpresa->Text(), "");
    // The company is checked before the list is requested, so a refused one costs no server call.
    EXPECT_TRUE(Methods().empty());
}

INSTANTIATE_TEST_SUITE_P(List, CompanyRefused,
                         ::testing::Values(CompanyCase{"Empty", "", "Empresa deve ser informada."},
                                           CompanyCase{"Unknown", "99", "Empresa não cadastrada."}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct PeriodCase {
    const char* Name;
    TDateTime Start, End;
    const char* Text; ///< nullptr: accepted
    // Which date edit gets the focus after a refusal: the start date if true, else the end date.
    // Not read when Text is null, because the focus then stays on the list.
    bool FocusStart;
};

class Period : public TTransfScreenTest, public ::testing::WithParamInterface<PeriodCase> {};

// The list is asked with the period as typed, and stays loaded when the period is then refused.
TEST_P(Period, IsCheckedAfterTheListWasLoaded) {
    const PeriodCase& c = GetParam();
    S->depDtInicial->SetDate(c.Start);
    S->depDtFinal->SetDate(c.End);
    // Only a refused period scripts an error. It has to be in place before LoadList(), because the
    // check runs as part of leaving the panel.
    if (c.Text)
        port.ExpectError(c.Text);
    LoadList({{"5", "42"}});
    // The period check follows the request, so even a refused period leaves the list open with its
    // one operation.
    ASSERT_TRUE(S->cdsTransferContabil->Active());
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 1);
    if (!c.Text)
        EXPECT_EQ(Focused(), S->dbgPadrao);
    else
        EXPECT_EQ(Focused(), c.FocusStart ? static_cast<TWinControl*>(S->depDtInicial)
                                          : static_cast<TWinControl*>(S->depDtFinal));
}

// SameDay is the boundary: 10 March to 10 March passes because the start may equal the end, while
// an end one day earlier, as in EndBeforeStart, is refused and sends the focus to the start date.
INSTANTIATE_TEST_SUITE_P(
    List, Period,
    ::testing::Values(PeriodCase{"EndBeforeStart", Day(2026, 3, 10), Day(2026, 3, 9),
                                 "Data inicial deve ser menor ou igual à data final.", true},
                      PeriodCase{"SameDay", Day(2026, 3, 10), Day(2026, 3, 10), nullptr, false},
                      PeriodCase{"NoStart", TDateTime(), Day(2026, 3, 9),
                                 "Data inicial deve ser informada.", true},
                      PeriodCase{"NoEnd", Day(2026, 3, 9), TDateTime(),
                                 "Data final deve ser informada.", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(List, AnEmptyListDisablesTheOperationPagesAndShowsTheDataPage) {
    // Another page is put in front first, so that the return to the data page can be seen.
    S->pgcDadosOper->SetActivePage(S->tshObservacao);
    // The item packet has its column but no rows, which is the answer for a list without a current
    // operation.
    LoadList({}, Packet({{"NRSEQITCAPAOPE"}}, {}), "");
    EXPECT_TRUE(S->cdsTransferContabil->IsEmpty());
    EXPECT_FALSE(S->tshFormulario->Enabled());
    EXPECT_FALSE(S->tshEspecificacao->Enabled());
    EXPECT_FALSE(S->tshContabilizacao->Enabled());
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
}

TEST_F(List, AFailingReadIsShownAndTheBusyIndicationGoes) {
    rec.Fail("GetTransContabil", 1, "Banco de dados indisponível.");
    port.ExpectError("Banco de dados indisponível.");
    TUser::Type(*S->medCdEmpresa, "01");
    TUser::Focus(*S->dbgPadrao);
    // The item and patrimony requests that normally follow the list are not made once the list
    // itself has failed.
    EXPECT_EQ(Methods(), std::vector<std::string>{"GetTransContabil"});
}

TEST_F(List, AnImpossiblePeriodDateKeepsTheFocus) {
    port.ExpectError("Data inválida.");
    // Day, month and year without separators: 31 February 2026, a date that does not exist.
    TUser::Type(*S->depDtInicial, "31022026");
    TUser::Focus(*S->depDtFinal);
    EXPECT_EQ(Focused(), S->depDtInicial);
}

TEST_F(List, TheCompanyEditTakesDigitsAndBackspaceOnly) {
    // The letter and the hyphen are dropped, so the backspace removes the 1 and only the 2
    // remains. Had the hyphen been taken, the backspace would have removed it instead and left 12.
    TUser::Type(*S->medCdEmpresa, "a1-\b2");
    EXPECT_EQ(S->medCdEmpresa->Text(), "2");
}

TEST_F(List, TheCompanyLookupOffersEveryCompanyAndCopiesTheChoice) {
    // The callback plays the user in the lookup: it moves to the last company and returns true to
    // accept it, which copies code and name into the edits.
    port.ExpectLookup("Empresa", [](TDataSet& ds) {
        EXPECT_EQ(ds.RecordCount(), 2);
        ds.Last();
        return true;
    });
    TUser::Click(*S->btpEmpresa);
    EXPECT_EQ(S->medCdEmpresa->Text(), "02");
    EXPECT_EQ(S->edtNmEmpresa->Text(), "Empresa Dois");
}

// Chosen while the list of another company is shown: that list goes, and leaving the panel
// loads the chosen company's.
TEST_F(List, ACompanyChosenOverALoadedListReplacesIt) {
    LoadList({{"5", "42"}});
    // Locate() returns true when it finds the company, and that result also serves as the
    // acceptance of the lookup.
    port.ExpectLookup("Empresa", [](TDataSet& ds) { return ds.Locate("CDEMPRESA", {"02"}); });
    TUser::Click(*S->btpEmpresa);
    EXPECT_FALSE(S->cdsTransferContabil->Active());
    EXPECT_EQ(Focused(), S->medCdEmpresa);

    LoadList({{"9", "77"}}, ItemPacket("1"), "PAT-0077", "02");
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "9");
    EXPECT_EQ(S->dbeCdNrBem->Text(), "PAT-0077");
}

// ---- moving through the list

TEST_F(List, MovingLoadsTheOperationsItemAndPatrimonyWithItsKind) {
    // One operation of each sort: the default identification is a transfer, 06 sends the kind R
    // with the item request, and 07 belongs to neither kind.
    LoadList({{"5", "42"}, {"6", "43", "06"}, {"8", "44", "07"}});
    rec.Reply("GetItBem", ItemPacket("2")).Reply("GetCdPatrBem", PatrimonyPacket("PAT-0043"));
    TUser::MoveRow(*S->dbgPadrao, 1);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"GetItBem", "GetCdPatrBem"}));
    EXPECT_EQ(ArgsOf("GetItBem"), (std::vector<TRemoteValue>{T("01"), T("6"), T("R")}));
    EXPECT_EQ(ArgsOf("GetCdPatrBem"), (std::vector<TRemoteValue>{T("01"), T("43")}));
    EXPECT_EQ(S->dbeCdNrBem->Text(), "PAT-0043");
    ExpectReadIndicationOnly(port);

    // An identification of neither kind leaves the kind as it was.
    rec.Reply("GetItBem", ItemPacket("3")).Reply("GetCdPatrBem", PatrimonyPacket("PAT-0044"));
    TUser::MoveRow(*S->dbgPadrao, 1);
    // Operation 8 has identification 07, so the R set by operation 6 is still there after the
    // move.
    EXPECT_EQ(Cli_zep00700::StTipoOper, "R");
}

TEST_F(List, TheOpenLinesPageIsLoadedForTheOperation) {
    LoadList({{"5", "42"}, {"6", "43"}});
    S->pgcDadosOper->SetActivePage(S->tshEspecificacao);
    // Replies for the item and patrimony come first, then the lines: their request carries the
    // number of the item just read.
    rec.Reply("GetItBem", ItemPacket("2")).Reply("GetCdPatrBem", PatrimonyPacket("PAT-0043"));
    rec.Reply("GetEspecItCapaOper", Packet({{"CDESPECIFICABEM"}}, {{"000001"}}));
    TUser::MoveRow(*S->dbgPadrao, 1);
    // Company, operation and item number. The 2 comes from the item packet answered for this same
    // move, so the lines cannot be asked before the item has arrived.
    EXPECT_EQ(ArgsOf("GetEspecItCapaOper"), (std::vector<TRemoteValue>{T("01"), T("6"), T("2")}));
    EXPECT_EQ(S->cdsEspecOperaBem->RecordCount(), 1);

    S->pgcDadosOper->SetActivePage(S->tshContabilizacao);
    // Forgets the calls of the first move, so that the full method list below covers the second
    // move alone.
    rec.ClearRecord();
    rec.Reply("GetItBem", ItemPacket("1")).Reply("GetCdPatrBem", PatrimonyPacket("PAT-0042"));
    rec.Reply("GetCtblItCapaOper", Packet({{"NRSEQCTBLITCAPA"}}, {}));
    TUser::MoveRow(*S->dbgPadrao, -1);
    EXPECT_EQ(Methods(),
              (std::vector<std::string>{"GetItBem", "GetCdPatrBem", "GetCtblItCapaOper"}));
    // Unlike the characteristic lines, the entries are asked by a date, sent as text in
    // day/month/year form, and by the patrimony number 42 instead of the operation number.
    EXPECT_EQ(ArgsOf("GetCtblItCapaOper"),
              (std::vector<TRemoteValue>{T("01"), T("01/03/2026"), T("42")}));
}

TEST_F(List, TheDepreciatedStateFollowsTheItemAndANegativeRemainderKeepsIt) {
    // The second argument of ItemPacket() is the remainder that decides the state: 100 gives
    // partly depreciated in blue, and the 0 of the next operation gives totally depreciated in
    // red.
    LoadList({{"5", "42"}, {"6", "43"}, {"8", "44"}}, ItemPacket("1", 100.0));
    EXPECT_EQ(S->edtBemDepreciado->Text(), "Parcialmente depreciado");
    EXPECT_EQ(S->edtBemDepreciado->Font().Color, clBlue);

    rec.Reply("GetItBem", ItemPacket("2", 0.0)).Reply("GetCdPatrBem", PatrimonyPacket("P2"));
    TUser::MoveRow(*S->dbgPadrao, 1);
    EXPECT_EQ(S->edtBemDepreciado->Text(), "Totalmente depreciado");
    EXPECT_EQ(S->edtBemDepreciado->Font().Color, clRed);

    // A remainder below zero sets no state of its own, so the text and colour of the operation
    // before it stay.
    rec.Reply("GetItBem", ItemPacket("3", -5.0)).Reply("GetCdPatrBem", PatrimonyPacket("P3"));
    TUser::MoveRow(*S->dbgPadrao, 1);
    EXPECT_EQ(S->edtBemDepreciado->Text(), "Totalmente depreciado");
    EXPECT_EQ(S->edtBemDepreciado->Font().Color, clRed);

    // Another company without operations: no item, so no state (not "totally depreciated").
    LoadList({}, Packet({{"NRSEQITCAPAOPE"}}, {}), "", "02");
    EXPECT_EQ(S->edtBemDepreciado->Text(), "");
}

// ---- reloads keep the current operation

struct ReloadCase {
    const char* Name;
    bool ByVerify;       ///< the verify command, else the change to the form page
    bool StillListed;    ///< the current operation is still on the server
    const char* Current; ///< the operation current afterwards
    // Read only when ByVerify is false. The default lets the other cases leave it out.
    bool ByKey = false;  ///< the page changed by Ctrl+PageDown from the list, not by its tab
};

class Reload : public TTransfScreenTest, public ::testing::WithParamInterface<ReloadCase> {};

// Operation 6, the middle one, is made current before the reload. If the server still lists it, it
// stays current; if it has vanished, the first operation, 5, takes its place and not its neighbour
// 8.
TEST_P(Reload, KeepsTheCurrentOperationWhileItIsListed) {
    const ReloadCase& c = GetParam();
    LoadList({{"5", "42"}, {"6", "43"}, {"8", "44"}});
    // Standing replies, because the move and the reload each ask for the item and the patrimony,
    // and the test does not fix how often.
    rec.Always("GetItBem", {ItemPacket("1"), {}});
    rec.Always("GetCdPatrBem", {PatrimonyPacket("P"), {}});
    TUser::MoveRow(*S->dbgPadrao, 1);
    // Tells the two ways of reloading apart: the verify command leaves this page in front, while
    // the change to the form page returns to the data page.
    S->pgcDadosOper->SetActivePage(S->tshObservacao);
    rec.Reply("GetTransContabil", c.StillListed ? ListPacket({{"5", "42"}, {"6", "43"}})
                                                : ListPacket({{"5", "42"}, {"8", "44"}}));
    // Dropped after the replies are set, so ArgsOf() and Methods() below see only the calls of the
    // reload.
    rec.ClearRecord();
    if (c.ByVerify) {
        TUser::Click(*S->sbtVerificar);
        EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshObservacao);
    } else {
        S->tshFormulario->SetEnabled(true); // as the enabling rules leave it for a listed operation
        if (c.ByKey)
            TUser::PressKey(*S->dbgPadrao, vk::PageDown, {false, true, false});
        else
            TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
        EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshFormulario);
        EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    }
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), c.Current);
    EXPECT_EQ(ArgsOf("GetTransContabil").at(0), T("01"));
    // The reload ends with the patrimony of the operation that is current afterwards, so the form
    // does not keep data of one that vanished.
    EXPECT_EQ(Methods().back(), "GetCdPatrBem");
    ExpectReadIndicationOnly(port);
}

INSTANTIATE_TEST_SUITE_P(List, Reload,
                         ::testing::Values(ReloadCase{"VerifyKept", true, true, "6"},
                                           ReloadCase{"VerifyVanished", true, false, "5"},
                                           ReloadCase{"PageChangeKept", false, true, "6"},
                                           ReloadCase{"PageChangeVanished", false, false, "5"},
                                           ReloadCase{"PageKeyKept", false, true, "6", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(List, BackOnTheListByKeyboardTheKeysMoveThroughItToItsFirstAndLastOperation) {
    LoadList({{"5", "42"}, {"6", "43"}, {"8", "44"}});
    // A standing reply, because changing to the form page reads the list again.
    rec.Always("GetTransContabil", {ListPacket({{"5", "42"}, {"6", "43"}, {"8", "44"}}), {}});
    rec.Always("GetItBem", {ItemPacket("1"), {}});
    rec.Always("GetCdPatrBem", {PatrimonyPacket("P"), {}});
    S->tshFormulario->SetEnabled(true); // as the enabling rules leave it for a listed operation
    TUser::PressKey(*S->dbgPadrao, vk::PageDown, {false, true, false});
    ASSERT_EQ(S->pgcPadrao->ActivePage(), S->tshFormulario);
    TUser::PressKey(*S->pgcPadrao, vk::PageUp, {false, true, false});
    ASSERT_EQ(S->pgcPadrao->ActivePage(), S->tshPadrao);
    // The keys below are sent to the grid, and a user could only do that if the focus came back to
    // it.
    EXPECT_EQ(Focused(), S->dbgPadrao) << "in the list, not on its tab";
    const TShiftState ctrl{false, true, false};
    // Ctrl+End and Ctrl+Home go to the last and first operation, here 8 and then 5.
    TUser::PressKey(*S->dbgPadrao, vk::End, ctrl);
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "8");
    TUser::PressKey(*S->dbgPadrao, vk::Home, ctrl);
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "5");
}

TEST_F(List, VerifyReloadsTheOpenLinesPageFirst) {
    LoadList({{"5", "42"}});
    S->pgcDadosOper->SetActivePage(S->tshEspecificacao);
    rec.Always("GetItBem", {ItemPacket("1"), {}});
    rec.Always("GetCdPatrBem", {PatrimonyPacket("P"), {}});
    // The lines may be asked again once the list is back, so this reply is a standing one. Only
    // the first two calls are checked: the open page's lines, then the list.
    rec.Always("GetEspecItCapaOper", {Packet({{"CDESPECIFICABEM"}}, {}), {}});
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}}));
    TUser::Click(*S->sbtVerificar);
    const auto methods = Methods();
    // Guards the two index accesses below, which would read past the end if fewer calls were made.
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[0], "GetEspecItCapaOper");
    EXPECT_EQ(methods[1], "GetTransContabil");
}

TEST_F(List, SearchActsOnTheOpenLinesPageOrOnTheList) {
    LoadList({{"5", "42"}});
    std::string searched;
    // The scripted search only notes the name of the dataset it was given, which shows which one
    // the command chose.
    port.ExpectSearch([&](TDataSet& ds) { searched = ds.Name(); });
    TUser::Click(*S->sbtProcurar);
    EXPECT_EQ(searched, "cdsTransferContabil");

    // Opens the lines as an empty dataset. The search needs an open dataset but no rows in it.
    S->cdsEspecOperaBem->CreateDataSet();
    S->pgcDadosOper->SetActivePage(S->tshEspecificacao);
    port.ExpectSearch([&](TDataSet& ds) { searched = ds.Name(); });
    TUser::Click(*S->sbtProcurar);
    EXPECT_EQ(searched, "cdsEspecOperaBem");

    // Closed entries: nothing to search in.
    S->pgcDadosOper->SetActivePage(S->tshContabilizacao);
    // No search is scripted before this click, because the entries were never opened in this test.
    TUser::Click(*S->sbtProcurar);
}

TEST_F(List, WrittenOffOperationsAreDrawnInTheInactiveCaptionColourUnlessSelected) {
    // Operations 5 and 8 carry the date 30 June 2025 and count as written off, while 6 does not.
    // As 5 is the current row, the three rows cover written off and selected, not written off, and
    // written off but not selected.
    LoadList({{"5", "42", "09", "C", TValue(Day(2025, 6, 30))},
              {"6", "43"},
              {"8", "44", "09", "C", TValue(Day(2025, 6, 30))}});
    TCanvas& canvas = S->dbgPadrao->Paint();
    // Selection wins over the written-off colour: row 0 is drawn with the highlight pair although
    // it is written off, and only row 2 gets the inactive caption colour.
    struct Expected {
        TColor Brush, Text;
    } rows[] = {{clHighlight, clHighlightText}, {clInfoBk, clBlack}, {clInfoBk, clInactiveCaption}};
    for (int row = 0; row < 3; ++row) {
        const TRect cell = S->dbgPadrao->CellRect(row, 0);
        const auto ops = canvas.OpsIn(cell);
        // Exactly two operations per cell, the background and then the text. In the other order
        // the fill would cover the text.
        ASSERT_EQ(ops.size(), 2u) << "row " << row;
        EXPECT_EQ(ops[0].Op, TCanvasOp::Kind::FillRect);
        EXPECT_EQ(ops[0].BrushColor, rows[row].Brush) << "row " << row;
        EXPECT_EQ(ops[1].Op, TCanvasOp::Kind::TextOut);
        EXPECT_EQ(ops[1].Font.Color, rows[row].Text) << "row " << row;
        // The text starts 3 pixels in from the cell's left and top edges.
        EXPECT_EQ(ops[1].X, cell.Left + 3);
        EXPECT_EQ(ops[1].Y, cell.Top + 3);
        EXPECT_EQ(ops[1].Text, "Pendente");
    }
}

// ---- a new operation

TEST_F(List, IncludeOpensANewOperationDatedTodayWithItsItemNumbered) {
    // A remainder of 0 gives the old operation a visible state, so that the empty text after the
    // include proves it was cleared. The observation page is put in front below for the same
    // reason.
    LoadList({{"5", "42"}}, ItemPacket("1", 0.0));
    ASSERT_EQ(S->edtBemDepreciado->Text(), "Totalmente depreciado");
    S->pgcDadosOper->SetActivePage(S->tshObservacao);
    StartNew("7");

    EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshFormulario);
    EXPECT_TRUE(S->tshFormulario->Enabled());
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    EXPECT_EQ(Focused(), S->depDtOper);
    // The same day that ends the default period of the list.
    EXPECT_EQ(S->depDtOper->Date(), Day(2026, 3, 15));
    // Both datasets are left in insert state: the operation and its item are being typed, and
    // neither has been posted yet.
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Insert);
    EXPECT_EQ(S->cdsItCapa->State(), TDataSetState::Insert);
    EXPECT_EQ(S->edtBemDepreciado->Text(), "");
    EXPECT_EQ(S->dbeCdNrBem->Text(), "");
    // Nothing stored to load for it: only the item's number is asked, with no operation number.
    EXPECT_EQ(Methods(), std::vector<std::string>{"PrxItCapaOperaBem"});
    EXPECT_EQ(ArgsOf("PrxItCapaOperaBem"), (std::vector<TRemoteValue>{T("01"), T("R"), T("")}));
    EXPECT_EQ(Field(*S->cdsItCapa, "NRSEQITCAPAOPE"), "7");
    // The record being inserted is not counted until it is posted, so 0 means that no stored item
    // remains beside it.
    EXPECT_EQ(S->cdsItCapa->RecordCount(), 0) << "the previous operation's item was left behind";
}

TEST_F(List, AFailedItemNumberEndsTheIncludeWithTheBusyIndicationHidden) {
    LoadList({{"5", "42"}});
    rec.Fail("PrxItCapaOperaBem", 1, "Sequência bloqueada.");
    port.ExpectError("Sequência bloqueada.");
    // The button is clicked directly, since StartNew() is for an include that gets its number.
    TUser::Click(*S->sbtIncluir);
    // Asking for the next item number runs under the write indication, not the read one used for
    // loading the list.
    EXPECT_EQ(port.BusyKinds().back(), Showavi::kBusyWrite);
}
