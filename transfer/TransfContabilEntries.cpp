// TfrmTransfContabil: the accounting entries of the operation on "Contabilização". Every posted
// or deleted entry goes to the server at once, as a change set of its own.

#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Lookup.h"
#include "library/Oribal.h"
#include "platform/forms/FieldDataLink.h"
#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer;

namespace {

using S = TDataSetState;

// Pairs the code stored in IDTIPOOPERCONT with the name that, together with msgPadrao, gives the
// text shown for it. Both the field's OnGetText and its OnSetText use this table, so a code added
// here can be displayed and accepted alike.
constexpr zep::TCodedText kSides[] = {{"C", "CREDITO"}, {"D", "DEBITO"}};

/// Characters a value is typed with at most.
constexpr std::size_t kValueWidth = 9;

/// Empty as a data grid sees it: a line being inserted counts.
bool ListEmpty(const TDataSet& lines) {
    // The state test decides during an insert: with a new line open the result is false whatever
    // IsEmpty answers, so dbgContabilizacaoColEnter keeps the value column open on the first entry
    // of a list.
    return lines.IsEmpty() && lines.State() != S::Insert;
}

/// Runs a check; whatever ends it, the field's column has the focus first.
template <class Check> void FocusingOnFailure(TDataSet& lines, const char* field, Check&& check) {
    // Catches whatever the check throws, a refusal as much as an error met while asking the
    // server, moves the focus, and rethrows the same exception so that the caller still stops. A
    // check that passes leaves the focus alone.
    try {
        check();
    } catch (...) {
        FocusFieldControl(lines.FieldByName(field));
        throw;
    }
}

} // namespace

// Needs the dataset with its field IDTIPOOPERCONT and the grid to exist already, since all of them
// are dereferenced at once; the grid is created in DescribeLinePages. The handlers hold the form's
// pointer, so neither dataset nor grid may raise events after the form is gone.
void TfrmTransfContabil::HookEntries() {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    entries.BeforePost = [this](TDataSet& ds) { cdsCtblCapaOpeBeforePost(ds); };
    entries.AfterPost = [this](TDataSet& ds) { cdsCtblCapaOpeAfterPost(ds); };
    entries.AfterDelete = [this](TDataSet& ds) { cdsCtblCapaOpeAfterDelete(ds); };
    // The field stores C or D while the grid shows and accepts words. The two handlers convert in
    // opposite directions and belong together: with one missing, a code would show raw or a word
    // would be stored.
    TField& side = entries.FieldByName("IDTIPOOPERCONT");
    side.OnGetText = [this](TField& f, std::string& t, bool d) {
        cdsCtblCapaOpeIDTIPOOPERCONTGetText(f, t, d);
    };
    side.OnSetText = [this](TField& f, const std::string& t) {
        cdsCtblCapaOpeIDTIPOOPERCONTSetText(f, t);
    };
    TDBGrid& grid = *dbgContabilizacao;
    grid.OnColEnter = [this](TControl& s) { dbgContabilizacaoColEnter(s); };
    grid.OnColExit = [this](TControl& s) { dbgContabilizacaoColExit(s); };
    grid.OnDrawColumnCell = [this](TDBGrid& g, const TRect& r, int i, TColumn& c,
                                   TGridDrawState st) {
        dbgContabilizacaoDrawColumnCell(g, r, i, c, st);
    };
    grid.OnEditButtonClick = [this](TControl& s) { dbgContabilizacaoEditButtonClick(s); };
    grid.OnKeyPress = [this](TControl& s, char32_t& k) { dbgContabilizacaoKeyPress(s, k); };
    grid.OnKeyDown = [this](TControl&, TKey& k, TShiftState shift) {
        // A new entry goes after the others, which it follows in order, from its first column.
        TDBGrid& g = *dbgContabilizacao;
        // With Ctrl held, editing switched off, a read-only grid or a closed dataset, the key
        // passes on unchanged. dbgContabilizacaoColEnter switches dgEditing, so the column last
        // entered also decides whether Insert works here.
        if (k != vk::Insert || shift.Ctrl || !g.HasOption(dgEditing) || g.ReadOnly() ||
            !cdsCtblCapaOpe->Active())
            return;
        // The key is cleared before the append so that the grid does not go on to handle Insert
        // itself and add a line of its own.
        k = 0;
        cdsCtblCapaOpe->Append();
        g.SelectFirstEditableColumn();
    };
}

// ---- the checks

void TfrmTransfContabil::VdNRSEQCTBLOP(bool required) {
    // Checks the entry's order number the opposite way round from the account and history checks:
    // a row coming back means that the number is taken, so finding nothing is the good answer.
    TClientDataSet& entries = *cdsCtblCapaOpe;
    const bool inserting = entries.State() == S::Insert;
    // The middle key is null because a number that is not found is no error here. The width passed
    // to Adjust is 3 for a new entry and 0 in any other state. While an existing entry is edited
    // with its number unchanged the server is not asked, as it would find the entry's own row and
    // refuse it.
    const TCodeCheck check{
        .Typed = Str(entries, "NRSEQCTBLITCAPA"),
        .Adjust = {inserting ? 3 : 0, IntoField(entries, "NRSEQCTBLITCAPA")},
        .Keys = {"NRSEQCTBLOP_INF", nullptr, "NRSEQCTBLOP_CAD"},
        .Answer = TRowAnswer::AnyRowRefuses,
        .Ask = {[this](const std::string& order) {
                    // The query narrows the search to one item of one operation, so the same order
                    // number may occur again under another item. The rows land in cdsVdNrSeqCtbl,
                    // the dataset named below as the place to read the answer from.
                    LoadChecked(*cdsVdNrSeqCtbl, [&] {
                        return Server().GetVdNrSeqCtbl(Empresa(),
                                                       Str(*cdsItCapa, "NRSEQCAPAOPEBEM"),
                                                       Str(*cdsItCapa, "NRSEQITCAPAOPE"), order);
                    });
                },
                cdsVdNrSeqCtbl},
        .Unchanged = [&entries] { return UnchangedInEdit(entries, "NRSEQCTBLITCAPA"); },
        .WhenUnchanged = TUnchangedRule::NotAsked,
        .Refuse =
            [this, &entries](const char* key) {
                // A taken order leaves the focus where it is.
                if (std::string_view(key) == "NRSEQCTBLOP_INF")
                    RefuseAtField(entries, "NRSEQCTBLITCAPA", key);
                // Meant for keys other than NRSEQCTBLOP_INF, in practice a taken number; the null
                // control is what keeps the focus in place.
                Refuse(nullptr, key);
            }};
    CheckCode(check, required);
}

void TfrmTransfContabil::VdContCtbl(bool required) {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    // The wrapper is there for failures that do not pass through Refuse, such as an error while
    // loading; those too end with the focus on the account column.
    FocusingOnFailure(entries, "CDCONTCTBL", [&] {
        const TCodeCheck check{
            .Typed = Str(entries, "CDCONTCTBL"),
            .Keys = {"CONTCTBL_INF", "CONTCTBL_N_CAD", "CONTCTBL_CAD"},
            .Answer = TRowAnswer::ByCount,
            .Ask = {[this, &entries](const std::string& account) {
                        LoadChecked(*cdsVdContCtbl, [&] {
                            // The side is part of the question, so an account is judged for the
                            // side entered at that moment. Callers that require an account
                            // therefore have to make sure of the side first.
                            return Server().GetVdContCtbl(Empresa(), Str(entries, "IDTIPOOPERCONT"),
                                                          Str(*cdsItCapa, "NRSEQCAPAOPEBEM"),
                                                          Str(*cdsItCapa, "NRSEQITCAPAOPE"),
                                                          account);
                        });
                    },
                    cdsVdContCtbl},
            .Unchanged = [&entries] { return UnchangedInEdit(entries, "CDCONTCTBL"); },
            .Accept =
                [&entries](const TDataSet& row) {
                    // Code and name are both copied from the server's row, so the name drawn in
                    // the grid always belongs to the accepted code.
                    for (const char* f : {"CDCONTCTBL", "NMCONTCTBL"})
                        entries.FieldByName(f).SetAsString(Str(row, f));
                },
            .Refuse = [this,
                       &entries](const char* key) { RefuseAtField(entries, "CDCONTCTBL", key); }};
        CheckCode(check, required);
    });
}

void TfrmTransfContabil::VdHistPadr(bool required) {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    FocusingOnFailure(entries, "CDHISTPADR", [&] {
        // Follows the account check, with a width of 4 passed to Adjust and one more condition in
        // the question: the history is looked up for the side and the account together.
        const TCodeCheck check{
            .Typed = Str(entries, "CDHISTPADR"),
            .Adjust = {4, IntoField(entries, "CDHISTPADR")},
            .Keys = {"HISTPADR_INF", "HISTPADR_N_CAD", "HISTPADR_CAD"},
            .Answer = TRowAnswer::ByCount,
            .Ask = {[this, &entries](const std::string& history) {
                        LoadChecked(*cdsVdHistPadr, [&] {
                            return Server().GetVdHistPadr(Empresa(), Str(entries, "IDTIPOOPERCONT"),
                                                          Str(*cdsItCapa, "NRSEQCAPAOPEBEM"),
                                                          Str(*cdsItCapa, "NRSEQITCAPAOPE"),
                                                          Str(entries, "CDCONTCTBL"), history);
                        });
                    },
                    cdsVdHistPadr},
            .Unchanged = [&entries] { return UnchangedInEdit(entries, "CDHISTPADR"); },
            .Accept =
                [&entries](const TDataSet& row) {
                    // Writes back the code as the server returned it along with its description,
                    // which dbgContabilizacaoDrawColumnCell shows in place of the code.
                    for (const char* f : {"CDHISTPADR", "DSHISTPADR"})
                        entries.FieldByName(f).SetAsString(Str(row, f));
                },
            .Refuse = [this,
                       &entries](const char* key) { RefuseAtField(entries, "CDHISTPADR", key); }};
        CheckCode(check, required);
    });
}

// ---- the entry's life cycle

void TfrmTransfContabil::cdsCtblCapaOpeBeforePost(TDataSet& entries) {
    // The key fields are filled first because the entry itself does not ask for them. The
    // operation number comes from the text of dbeNrOper, so that edit has to stay bound to
    // NRSEQCAPAOPEBEM.
    entries.FieldByName("CDEMPRESA").SetAsString(Empresa());
    entries.FieldByName("NRSEQCAPAOPEBEM").SetAsString(dbeNrOper->Text());
    entries.FieldByName("NRSEQITCAPAOPE").SetAsString(Str(*cdsItCapa, "NRSEQITCAPAOPE"));
    entries.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    // The checks follow the order in which they depend on each other: the side comes before the
    // account, whose query uses it, and both come before the history, whose query uses the two. A
    // refusal has to leave by exception, since nothing here tests a result and the post would
    // otherwise go on.
    VdNRSEQCTBLOP(kRequired);
    if (Consiste::EmptyString(Str(entries, "IDTIPOOPERCONT")))
        RefuseAtField(entries, "IDTIPOOPERCONT", "TIPO_INF");
    if (Consiste::EmptyString(Str(entries, "CDCONTCTBL")))
        RefuseAtField(entries, "CDCONTCTBL", "CONTCTBL_INF");
    VdContCtbl(kRequired);
    if (Consiste::EmptyString(entries.FieldByName("VRCONTCTBLITC").Text()))
        RefuseAtField(entries, "VRCONTCTBLITC", "VALOR_INF");
    VdHistPadr(kRequired);
    entries.FieldByName("CDOPEATUCTBLITC").SetAsString(Oribal::Operador());
    entries.FieldByName("OPERATU").SetAsString(Oribal::NomeOperador());
    // The creating operator is written for a new entry only; a later edit changes just the
    // updating operator set above and keeps who created the entry.
    if (entries.State() == S::Insert) {
        entries.FieldByName("CDOPEINCCTBLITC").SetAsString(Oribal::Operador());
        entries.FieldByName("OPERINCL").SetAsString(Oribal::NomeOperador());
    }
}

void TfrmTransfContabil::cdsCtblCapaOpeAfterPost(TDataSet&) {
    // Runs after the post because the change log must already hold the entry. A deletion takes the
    // same path through cdsCtblCapaOpeAfterDelete, as the log carries deletions too.
    SendLineChanges(*cdsCtblCapaOpe, [this](std::string changes) {
        return Server().SetCtblItCapaoper(std::move(changes));
    });
}

void TfrmTransfContabil::cdsCtblCapaOpeAfterDelete(TDataSet& ds) {
    cdsCtblCapaOpeAfterPost(ds);
}

void TfrmTransfContabil::cdsCtblCapaOpeIDTIPOOPERCONTGetText(TField& sender, std::string& text,
                                                             bool) {
    text = zep::TextOfCode(*msgPadrao, kSides, sender.AsString());
}

void TfrmTransfContabil::cdsCtblCapaOpeIDTIPOOPERCONTSetText(TField& sender,
                                                             const std::string& text) {
    // Text that matches no side leaves the field as it was instead of storing something that is
    // not a code.
    if (const auto code = zep::CodeOfText(*msgPadrao, kSides, text))
        sender.SetAsString(*code);
}

// ---- the grid

void TfrmTransfContabil::dbgContabilizacaoColEnter(TControl&) {
    // Recomputed whenever a column is entered. The value is open in any state once there is a
    // line; the other columns are open on a new line or while browsing a list that has lines. Once
    // an existing entry is in edit state, entering another column closes the grid's editor and
    // only the value can be typed.
    const TDataSet& entries = *cdsCtblCapaOpe;
    const bool empty = ListEmpty(entries);
    bool editing = false;
    if (IsSelectedColumn(*dbgContabilizacao, "VRCONTCTBLITC"))
        editing = !empty;
    else
        editing = entries.State() == S::Insert || (entries.State() == S::Browse && !empty);
    dbgContabilizacao->SetOption(dgEditing, editing);
}

void TfrmTransfContabil::dbgContabilizacaoColExit(TControl&) {
    // Leaving a column while browsing asks nothing of the server. In an edit or insert, the column
    // just left is still the selected one, and an empty code is let through because the entry may
    // be unfinished; cdsCtblCapaOpeBeforePost repeats the checks as required.
    if (!Editing(*cdsCtblCapaOpe))
        return;
    const TDBGrid& grid = *dbgContabilizacao;
    if (IsSelectedColumn(grid, "NRSEQCTBLITCAPA"))
        VdNRSEQCTBLOP(kMayBeEmpty);
    else if (IsSelectedColumn(grid, "CDCONTCTBL"))
        VdContCtbl(kMayBeEmpty);
    else if (IsSelectedColumn(grid, "CDHISTPADR"))
        VdHistPadr(kMayBeEmpty);
}

void TfrmTransfContabil::dbgContabilizacaoDrawColumnCell(TDBGrid& sender, const TRect& rect, int,
                                                         TColumn& column, TGridDrawState state) {
    // Both calls run for each cell drawn; each gets the column together with the code field it is
    // meant for and the field holding the name.
    DrawNameInstead(sender, rect, column, "CDCONTCTBL", "NMCONTCTBL", state);
    DrawNameInstead(sender, rect, column, "CDHISTPADR", "DSHISTPADR", state);
}

void TfrmTransfContabil::dbgContabilizacaoEditButtonClick(TControl&) {
    if (IsSelectedColumn(*dbgContabilizacao, "CDCONTCTBL"))
        LookupAccount();
    else if (IsSelectedColumn(*dbgContabilizacao, "CDHISTPADR"))
        LookupHistory();
}

void TfrmTransfContabil::LookupAccount() {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    // The first entry of an empty list starts here: the side is asked for on the new entry,
    // where the grid then lets it be picked.
    if (entries.State() == S::Browse && entries.IsEmpty())
        entries.Insert();
    // The query below lists accounts for one side, so without a side there is nothing to offer.
    if (Consiste::EmptyString(Str(entries, "IDTIPOOPERCONT")))
        RefuseAtField(entries, "IDTIPOOPERCONT", "TIPO_INF");
    LoadChecked(*cdsContCtbl, [&] {
        return Server().GetContCtbl(Empresa(), Str(entries, "IDTIPOOPERCONT"),
                                    Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM"),
                                    Str(*cdsItCapa, "NRSEQITCAPAOPE"));
    });
    cdsContCtbl->FieldByName("CDCONTCTBL").SetEditMask(Oribal::DBPict(2));
    if (!Pesquisa::Pesquisar(dtsContCtbl,
                             msgPadrao->Msg("CONTCTBL") + "|" + msgPadrao->Msg("CONTCTBL_NCAD"),
                             false, true))
        return;
    // Reached only after a choice was confirmed, so cancelling the search does not put a browsed
    // entry into edit state. The fields can be written only once the entry is in insert or edit
    // state.
    InsertOrEditForChoice(entries);
    for (const char* f : {"CDCONTCTBL", "NMCONTCTBL"})
        entries.FieldByName(f).SetAsString(Str(*cdsContCtbl, f));
}

void TfrmTransfContabil::LookupHistory() {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    // Side and account are tested in the order in which the operator fills them, since the list of
    // histories depends on both. Unlike LookupAccount, no entry is started here: an empty list
    // stops at the missing side.
    if (Consiste::EmptyString(Str(entries, "IDTIPOOPERCONT")))
        RefuseAtField(entries, "IDTIPOOPERCONT", "TIPO_INF");
    if (Consiste::EmptyString(Str(entries, "CDCONTCTBL")))
        RefuseAtField(entries, "CDCONTCTBL", "CONTCTBL_INF");
    LoadChecked(*cdsHistPadr, [&] {
        return Server().GetHistPadr(Empresa(), Str(entries, "IDTIPOOPERCONT"),
                                    Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM"),
                                    Str(*cdsItCapa, "NRSEQITCAPAOPE"), Str(entries, "CDCONTCTBL"));
    });
    if (!Pesquisa::Pesquisar(dtsHistPadr,
                             msgPadrao->Msg("HISTPADR") + "|" + msgPadrao->Msg("HISTPADR_NCAD"),
                             false, true))
        return;
    InsertOrEditForChoice(entries);
    for (const char* f : {"CDHISTPADR", "DSHISTPADR"})
        entries.FieldByName(f).SetAsString(Str(*cdsHistPadr, f));
}

void TfrmTransfContabil::dbgContabilizacaoKeyPress(TControl&, char32_t& key) {
    TClientDataSet& entries = *cdsCtblCapaOpe;
    const TDBGrid& grid = *dbgContabilizacao;
    const bool inserting = entries.State() == S::Insert;
    if (IsSelectedColumn(grid, "NRSEQCTBLITCAPA")) {
        // While browsing, a typed key would open the existing entry for editing, so keys in the
        // order column are dropped until an edit or insert is under way.
        if (entries.State() == S::Browse)
            key = 0;
    } else if (IsSelectedColumn(grid, "IDTIPOOPERCONT")) {
        key = 0; // the side is picked from the list
    } else if (IsSelectedColumn(grid, "VRCONTCTBLITC")) {
        const bool separator = key == U',' || key == U'.';
        // Lets through digits, one separator and Backspace (8). With "12,5" in the cell another
        // comma or point is dropped; with "1234567" a comma still passes and makes 8 characters,
        // one more digit makes 9, and after that only Backspace is accepted.
        if (key != 8 && !separator && (key < U'0' || key > U'9'))
            key = 0;
        else if (separator && Consiste::GridText(grid, "VRCONTCTBLITC", true).find_first_of(",.") !=
                                  std::string::npos)
            key = 0;
        else if (key != 8 && Consiste::GridText(grid, "VRCONTCTBLITC", true).size() >= kValueWidth)
            key = 0;
    } else if (IsSelectedColumn(grid, "CDCONTCTBL")) {
        // A new account makes the value and the history typed for the old one meaningless.
        if (inserting)
            for (const char* f : {"NMCONTCTBL", "VRCONTCTBLITC", "CDHISTPADR", "DSHISTPADR"})
                entries.FieldByName(f).Clear();
    } else if (IsSelectedColumn(grid, "CDHISTPADR")) {
        // The description belongs to the old code; clearing it keeps the grid from drawing it over
        // the code being typed. VdHistPadr fills it again when the new code is accepted.
        if (inserting)
            entries.FieldByName("DSHISTPADR").Clear();
    }
}
