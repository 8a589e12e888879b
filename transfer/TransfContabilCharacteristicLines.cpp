// TfrmTransfContabil: the especificação lines of the item on "Especificação". Every posted or
// deleted line goes to the server at once, as a change set of its own.

#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Lookup.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/forms/FieldDataLink.h"
#include "records/CodeDomains.h"

#include <stdexcept>

using namespace plat;
using namespace zep::transfer;

namespace {

using S = TDataSetState;

// Especificação kinds and the catalogue keys of their texts.
constexpr const char* kKindDate = "01";
constexpr const char* kKindNumber = "02";
constexpr const char* kKindText = "03";
constexpr zep::TCodedText kKinds[] = {
    {kKindDate, "DATA"}, {kKindNumber, "VALOR"}, {kKindText, "TEXTO"}};

/// Characters a number line's value may hold in its field.
constexpr std::size_t kNumberWidth = 9;

// Accepts only the ASCII digits 0 to 9; the key-press filter builds on it for the code and for
// number lines.
bool IsDigit(char32_t key) {
    return key >= U'0' && key <= U'9';
}

// Comma and point count alike, so a number that already holds either one takes no second
// separator.
bool HasSeparator(const std::string& text) {
    return text.find_first_of(",.") != std::string::npos;
}

// Returns the stored code of the current line, such as "02", not the text the column shows. Every
// branch on the kind of a line compares this code.
std::string KindOf(const TDataSet& lines) {
    return Str(lines, "IDESPECIFICABEM");
}

} // namespace

// Ties the line dataset, its kind and value fields and the grid to their handlers. The fields are
// looked up by name, so cdsEspecOperaBem must have its fields before this runs. Each handler
// captures the form itself, so none may be called once the form is gone.
void TfrmTransfContabil::HookCharacteristicLines() {
    sbtCarregarEspec->OnClick = [this](TControl& s) { sbtCarregarEspecClick(s); };
    TClientDataSet& lines = *cdsEspecOperaBem;
    lines.BeforePost = [this](TDataSet& ds) { cdsEspecOperaBemBeforePost(ds); };
    lines.AfterPost = [this](TDataSet& ds) { cdsEspecOperaBemAfterPost(ds); };
    lines.AfterDelete = [this](TDataSet& ds) { cdsEspecOperaBemAfterDelete(ds); };
    lines.AfterScroll = [this](TDataSet& ds) { cdsEspecOperaBemAfterScroll(ds); };
    TField& kind = lines.FieldByName("IDESPECIFICABEM");
    // Only the text is replaced; the stored code stays as it is. The flag d is handed on, but
    // neither text handler of this grid reads it.
    kind.OnGetText = [this](TField& f, std::string& t, bool d) {
        cdsEspecOperaBemIDESPECIFICABEMGetText(f, t, d);
    };
    kind.OnSetText = [this](TField& f, const std::string& t) {
        cdsEspecOperaBemIDESPECIFICABEMSetText(f, t);
    };
    TField& value = lines.FieldByName("VALOR");
    value.OnGetText = [this](TField& f, std::string& t, bool d) {
        cdsEspecOperaBemVALORGetText(f, t, d);
    };
    value.OnSetText = [this](TField& f, const std::string& t) {
        cdsEspecOperaBemVALORSetText(f, t);
    };
    TDBGrid& grid = *dbgEspecificacao;
    grid.OnColEnter = [this](TControl& s) { dbgEspecificacaoColEnter(s); };
    grid.OnColExit = [this](TControl& s) { dbgEspecificacaoColExit(s); };
    grid.OnCellClick = [this](TDBGrid& g, TColumn& c) { dbgEspecificacaoCellClick(g, c); };
    grid.OnDrawColumnCell = [this](TDBGrid& g, const TRect& r, int i, TColumn& c,
                                   TGridDrawState st) {
        dbgEspecificacaoDrawColumnCell(g, r, i, c, st);
    };
    grid.OnEditButtonClick = [this](TControl& s) { dbgEspecificacaoEditButtonClick(s); };
    grid.OnKeyDown = [this](TControl& s, TKey& k, TShiftState sh) {
        dbgEspecificacaoKeyDown(s, k, sh);
    };
    grid.OnKeyPress = [this](TControl& s, char32_t& k) { dbgEspecificacaoKeyPress(s, k); };
}

// ---- helpers the line grids share

void TfrmTransfContabil::SendLineChanges(TClientDataSet& lines,
                                         const std::function<TRemoteValue(std::string)>& send) {
    // Without logged changes there is nothing to send, and the server is not called.
    if (lines.ChangeCount() == 0)
        return;
    {
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        std::string changes = lines.Delta();
        // The packet is moved into the call, so the function passed here can serve for one call
        // only; running it again would send a string already emptied or unspecified.
        Consiste::CheckResultServ([&] { return send(std::move(changes)); });
    }
    // The log is merged only once the server call has come back. If an exception leaves the block
    // above, the changes stay in the log, and a later send includes them again.
    lines.MergeChangeLog();
}

// Gets a list at rest ready to receive a chosen value: a new line if the list is empty, else an
// edit of the current line. In any other state it does nothing, so an insert under way is not
// restarted.
void TfrmTransfContabil::InsertOrEditForChoice(TDataSet& lines) {
    if (lines.State() != S::Browse)
        return;
    if (lines.IsEmpty())
        lines.Insert();
    else
        lines.Edit();
}

// The focus moves before the message is raised, so the user is already at the field in question
// even if Refuse does not return.
void TfrmTransfContabil::RefuseAtField(TDataSet& lines, const char* field, const char* key) {
    FocusFieldControl(lines.FieldByName(field));
    Refuse(nullptr, key);
}

// True only while an existing line is edited and the field still equals its value from before the
// edit. A line being inserted yields false, so a new code is not taken for an unchanged one.
bool TfrmTransfContabil::UnchangedInEdit(const TDataSet& lines, const char* field) {
    const TField& f = lines.FieldByName(field);
    return lines.State() == S::Edit && f.Value() == f.OldValue();
}

// Paints the name in the column that holds the code. The dataset and its code field are left
// alone; only the picture of the cell differs. The especificação grid calls it with its own code
// and name fields.
void TfrmTransfContabil::DrawNameInstead(TDBGrid& grid, const TRect& rect, TColumn& column,
                                         const char* codeField, const char* nameField,
                                         TGridDrawState state) {
    // Cells of other columns are left as the grid drew them.
    if (column.Index() != Consiste::IndiceCol(grid, codeField))
        return;
    TDataSet& lines = *grid.DataSet();
    // The cell's own text is the fallback: it stays when the line has no code yet, as on a fresh
    // insert, or when the code itself is to be shown.
    std::string text = Consiste::AllTrim(grid.CellText(grid.DrawingRow(), column.Index()));
    // The current cell of a list at rest, seen from elsewhere, shows the code it holds.
    const bool showCode = lines.State() == S::Browse && state.Selected && !state.Focused &&
                          grid.HasOption(dgAlwaysShowSelection);
    if (!showCode && !Consiste::EmptyString(Str(lines, codeField)))
        text = Str(lines, nameField);
    TCanvas& canvas = grid.Canvas();
    // The cell is cleared first, otherwise the name would be painted over what is already there.
    // The text then starts 2 units in from the left and top edges: with Left at 10 it starts at
    // 12.
    canvas.FillRect(rect);
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

// ---- load command

void TfrmTransfContabil::sbtCarregarEspecClick(TControl&) {
    if (dbgEspecificacao->CanFocus())
        dbgEspecificacao->SetFocus();
    {
        // The block ends the write indicator before the read indicator below is raised.
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        zep::TTransferContabilServer server = Server();
        Consiste::CheckResultServ([&] {
            return server.SetCarregaEspec(dbeCdTipoOper->Text(), Empresa(), dbeNrOper->Text(),
                                          Str(*cdsItCapa, "NRSEQITCAPAOPE"), Oribal::Operador());
        });
    }
    // Lines are reloaded only if their page is in front. From another page nothing is lost, since
    // pgcDadosOperChange loads them when the user turns to it.
    if (pgcDadosOper->ActivePage() == tshEspecificacao) {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadOpenPageLines();
    }
    // Shown last, when both busy indicators are gone and an open page already holds the new lines.
    msgPadrao->ShowMsg("ESPEC_CAR", mtInformation, mbOK);
}

// ---- the code check

void TfrmTransfContabil::Vd_Especificacao(bool required) {
    // Bundles all that CheckCode needs to check the code of the current line: the typed text, the
    // message keys, the server question and what to do with the answer. The caller decides whether
    // an empty code passes: leaving the column allows it, posting does not.
    TClientDataSet& lines = *cdsEspecOperaBem;
    const TCodeCheck check{
        .Typed = Str(lines, "CDESPECIFICABEM"),
        .Adjust = {6, IntoField(lines, "CDESPECIFICABEM")},
        .Keys = {"ESPEC_INF", "ESPEC_N_CAD", "ESPEC_CAD"},
        .Answer = TRowAnswer::ByCount,
        .Ask = {[this](const std::string& code) {
                    // The previous answer is closed before asking, so its row cannot be mistaken
                    // for the answer to this code.
                    cdsVdEspec->Close();
                    LoadChecked(*cdsVdEspec, [&] {
                        return Server().GetVdEspec(
                            Empresa(), code, Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM"),
                            Str(*cdsItCapa, "NRSEQITCAPAOPE"), dbeCdTipoOper->Text());
                    });
                },
                cdsVdEspec},
        .Unchanged = [&lines] { return UnchangedInEdit(lines, "CDESPECIFICABEM"); },
        .Accept =
            [&lines](const TDataSet& row) {
                // The kind arrives together with the code, as it cannot be typed. It decides which
                // field the value goes to, so these three fields have to be copied together.
                for (const char* f : {"CDESPECIFICABEM", "NMESPECIFICABEM", "IDESPECIFICABEM"})
                    lines.FieldByName(f).SetAsString(Str(row, f));
            },
        .Refuse = [this,
                   &lines](const char* key) { RefuseAtField(lines, "CDESPECIFICABEM", key); }};
    CheckCode(check, required);
}

// ---- the grid's editing and mask

void TfrmTransfContabil::habilitaCampoEspec() {
    // Sets dgEditing for the selected column. The option belongs to the whole grid, not to a
    // column, so it must be set anew whenever the column changes. The code is open only on a line
    // being inserted, the kind is closed and the value is open; on another column the option keeps
    // its last setting.
    const bool inserting = dtsEspecOperaBem->State() == S::Insert;
    if (IsSelectedColumn(*dbgEspecificacao, "CDESPECIFICABEM"))
        dbgEspecificacao->SetOption(dgEditing, inserting);
    else if (IsSelectedColumn(*dbgEspecificacao, "IDESPECIFICABEM"))
        dbgEspecificacao->SetOption(dgEditing, false);
    else if (IsSelectedColumn(*dbgEspecificacao, "VALOR"))
        dbgEspecificacao->SetOption(dgEditing, true);
}

void TfrmTransfContabil::AplicaMascaraEspec() {
    // The mask is set only while the value column is selected; ColEnter applies it when the user
    // arrives there.
    if (!IsSelectedColumn(*dbgEspecificacao, "VALOR"))
        return;
    // One VALOR field serves lines of different kinds, so the mask follows the current line.
    // Moving from a date line to a number line must remove the date mask, which is why AfterScroll
    // comes here too.
    const std::string kind = KindOf(*cdsEspecOperaBem);
    TField& value = cdsEspecOperaBem->FieldByName("VALOR");
    // A line with no kind yet matches neither branch and keeps the mask set before.
    if (kind == kKindDate)
        value.SetEditMask(Consiste::DateMask());
    else if (kind == kKindNumber || kind == kKindText)
        value.SetEditMask("");
}

// ---- the line's life cycle

void TfrmTransfContabil::cdsEspecOperaBemBeforePost(TDataSet& lines) {
    // Checks the line, then completes it with its keys and operator. The code check has to come
    // first, because accepting a code can write the kind that the rest of this method depends on.
    Vd_Especificacao(kRequired);
    const std::string kind = KindOf(lines);
    // Picks the field that really holds the value. For kind "02" it is VRESPECITCAPAOP; a kind
    // outside the three gives null and skips the value check.
    const char* typed = kind == kKindDate     ? "DTESPECITCAPAOP"
                        : kind == kKindNumber ? "VRESPECITCAPAOP"
                        : kind == kKindText   ? "DSESPECITCAPAOP"
                                              : nullptr;
    if (typed) {
        TField& f = lines.FieldByName(typed);
        // A date counts as missing when it is null and also when it is the zero date; numbers and
        // texts are judged by their text.
        const bool missing =
            kind == kKindDate ? f.IsNull() || f.IsZeroDate() : Consiste::EmptyString(f.AsString());
        if (missing)
            // The typed fields have no control of their own: the focus stays where it is.
            RefuseAtField(lines, typed, "VALOR_INF");
    }
    // The keys are written on every post, edits included, and tie the line to the operation and
    // item on screen. The user does not type them, so they must be in place before AfterPost sends
    // the line.
    lines.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    lines.FieldByName("CDEMPRESA").SetAsString(Empresa());
    lines.FieldByName("NRSEQCAPAOPEBEM").SetAsString(dbeNrOper->Text());
    lines.FieldByName("NRSEQITCAPAOPE").SetAsString(Str(*cdsItCapa, "NRSEQITCAPAOPE"));
    lines.FieldByName("CDOPEATUESPOPER").SetAsString(Oribal::Operador());
    lines.FieldByName("OPERATU").SetAsString(Oribal::NomeOperador());
    // The including operator is recorded on insert only. A later edit changes the updating
    // operator above and leaves this one intact.
    if (lines.State() == S::Insert) {
        lines.FieldByName("CDOPEINCESPOPER").SetAsString(Oribal::Operador());
        lines.FieldByName("OPERINCL").SetAsString(Oribal::NomeOperador());
    }
}

void TfrmTransfContabil::cdsEspecOperaBemAfterPost(TDataSet&) {
    // The post has already taken effect in the local dataset; this call carries it to the server.
    SendLineChanges(*cdsEspecOperaBem, [this](std::string changes) {
        return Server().SetEspecOperaBem(std::move(changes));
    });
    // Editing is closed again after a line is stored. The next column entry or cell click reopens
    // it where habilitaCampoEspec allows.
    dbgEspecificacao->SetOption(dgEditing, false);
}

void TfrmTransfContabil::cdsEspecOperaBemAfterDelete(TDataSet&) {
    // The deleted line is no longer in the list, but the change log still holds the deletion, and
    // that is what gets sent.
    SendLineChanges(*cdsEspecOperaBem, [this](std::string changes) {
        return Server().SetEspecOperaBem(std::move(changes));
    });
}

void TfrmTransfContabil::cdsEspecOperaBemAfterScroll(TDataSet&) {
    AplicaMascaraEspec();
}

// ---- the kind and value columns

void TfrmTransfContabil::cdsEspecOperaBemIDESPECIFICABEMGetText(TField& sender, std::string& text,
                                                                bool) {
    // Goes through the catalogue key of the code: "02" is looked up under VALOR, and the text
    // found there is shown.
    text = zep::TextOfCode(*msgPadrao, kKinds, sender.AsString());
}

void TfrmTransfContabil::cdsEspecOperaBemIDESPECIFICABEMSetText(TField& sender,
                                                                const std::string& text) {
    // A text that matches no kind leaves the stored code unchanged.
    if (const auto code = zep::CodeOfText(*msgPadrao, kKinds, text))
        sender.SetAsString(*code);
}

// VALOR is only a face for three typed fields: the text is fetched from the one that fits the
// line's kind, and the content of VALOR itself is not read.
void TfrmTransfContabil::cdsEspecOperaBemVALORGetText(TField& sender, std::string& text, bool) {
    const TDataSet& lines = sender.DataSet();
    const std::string kind = KindOf(lines);
    // Cleared up front, so a line without a known kind shows an empty cell.
    text.clear();
    if (kind == kKindText)
        text = Str(lines, "DSESPECITCAPAOP");
    if (kind == kKindNumber)
        text = Consiste::AllTrim(Str(lines, "VRESPECITCAPAOP"));
    if (kind == kKindDate) {
        const TField& date = lines.FieldByName("DTESPECITCAPAOP");
        // A null date must show as empty; converting it would put a date in the cell that nobody
        // entered.
        text = date.IsNull() ? std::string() : DateTimeToText(date.AsDateTime());
    }
}

// The counterpart of GetText: sends the typed text to the field of the line's kind and, once a
// value is stored, clears the other two, so a line does not keep a value left from another kind.
void TfrmTransfContabil::cdsEspecOperaBemVALORSetText(TField& sender, const std::string& text) {
    TDataSet& lines = sender.DataSet();
    const std::string kind = KindOf(lines);
    TField& words = lines.FieldByName("DSESPECITCAPAOP");
    TField& number = lines.FieldByName("VRESPECITCAPAOP");
    TField& date = lines.FieldByName("DTESPECITCAPAOP");
    if (kind == kKindText) {
        words.SetAsString(text);
        number.Clear();
        date.Clear();
    } else if (kind == kKindNumber) {
        // Emptying the cell is allowed while editing; BeforePost then refuses the line with
        // VALOR_INF until a number is there.
        if (Consiste::EmptyString(text)) {
            number.Clear();
            return;
        }
        // The length is measured on the converted number, not on the typed text, so leading zeros
        // do not count. The separator does: 123456,78 has 9 characters and fits, 1234567,89 has 10
        // and does not.
        const std::string stored = FloatToText(TextToFloat(text));
        // The field holds 9 characters: a longer number is refused, never cut.
        if (stored.size() > kNumberWidth)
            Consiste::MensErro(msgPadrao->MsgFormat(
                "VALOR_TAM", {stored, std::to_string(kNumberWidth), std::to_string(kNumberWidth)}));
        number.SetAsString(stored);
        words.Clear();
        date.Clear();
    } else if (kind == kKindDate) {
        // The check below gets the date without its slashes: 31/12/2024 becomes 31122024.
        std::string digits;
        for (char c : text)
            if (c != '/')
                digits += c;
        // A temporary date editor serves only to check the entry. The value stored further down is
        // converted from the text as typed, slashes included.
        TDateEditPlus edit;
        edit.SetText(digits);
        if (edit.IsEmptyText() || Consiste::EmptyString(edit.Text())) {
            // The old date is removed before the refusal, so it cannot remain behind an emptied
            // cell.
            date.Clear();
            Refuse(nullptr, "VALOR_INF");
        }
        // The check must precede the conversion, which relies on a real date.
        edit.CheckValidDate();
        date.SetAsDateTime(TextToDateTime(text));
        words.Clear();
        number.Clear();
    }
}

// ---- the grid

void TfrmTransfContabil::dbgEspecificacaoColEnter(TControl&) {
    habilitaCampoEspec();
    AplicaMascaraEspec();
}

void TfrmTransfContabil::dbgEspecificacaoCellClick(TDBGrid&, TColumn&) {
    // A click can land on another line of the same column, with no column change to trigger
    // ColEnter, so both settings are renewed here.
    habilitaCampoEspec();
    AplicaMascaraEspec();
}

void TfrmTransfContabil::dbgEspecificacaoColExit(TControl&) {
    AplicaMascaraEspec();
    // A code is checked as soon as its column is left, but only while a line is being edited.
    // Empty is accepted here, so the user can move about an unfinished line; BeforePost insists on
    // a code.
    if (IsSelectedColumn(*dbgEspecificacao, "CDESPECIFICABEM") && Editing(*cdsEspecOperaBem))
        Vd_Especificacao(kMayBeEmpty);
}

void TfrmTransfContabil::dbgEspecificacaoDrawColumnCell(TDBGrid& sender, const TRect& rect, int,
                                                        TColumn& column, TGridDrawState state) {
    DrawNameInstead(sender, rect, column, "CDESPECIFICABEM", "NMESPECIFICABEM", state);
}

void TfrmTransfContabil::dbgEspecificacaoEditButtonClick(TControl&) {
    TClientDataSet& lines = *cdsEspecOperaBem;
    // The lookup follows the rule of the code column: a code is chosen while inserting and stays
    // fixed on an existing line.
    if (lines.State() != S::Insert)
        return;
    // Reopened on each click with the company and operation type now on screen, so the list offers
    // what belongs to this operation.
    Reopen(*qryEspecOperBem, {{"P_CDEMPRESA", Str(*cdsItCapa, "CDEMPRESA")},
                              {"P_CDTIPOOPERBEM", Str(*cdsTransferContabil, "CDTIPOOPERBEM")}});
    // When the search reports no choice, the line stays as it was.
    if (!Pesquisa::Pesquisar(dtsEspecificacao,
                             msgPadrao->Msg("ESPEC") + "|" + msgPadrao->Msg("ESPEC_NCAD"), false,
                             true))
        return;
    InsertOrEditForChoice(lines);
    // Fills the same three fields as an accepted typed code, so both ways leave the line in the
    // same state.
    for (const char* f : {"CDESPECIFICABEM", "NMESPECIFICABEM", "IDESPECIFICABEM"})
        lines.FieldByName(f).SetAsString(Str(*qryEspecOperBem, f));
}

void TfrmTransfContabil::dbgEspecificacaoKeyDown(TControl&, TKey& key, TShiftState shift) {
    // The code is typed digit by digit through key-press; no other key edits it. Ctrl+Return,
    // F2 and Alt+Down edit nothing: they are the keyboard's way to the lookup button. Escape
    // leaves a new line that nothing was typed in.
    const bool lookup = (key == vk::Return && shift.Ctrl) || key == vk::F2;
    // The arrow range also lets Alt+Down through, since its key is vk::Down. Keys such as Delete
    // lie outside the range and are dropped here, because they change a cell without producing a
    // character that key-press could filter.
    if (IsSelectedColumn(*dbgEspecificacao, "CDESPECIFICABEM") && key != vk::Tab &&
        key != vk::Escape && (key < vk::Left || key > vk::Down) && !lookup)
        key = 0;
}

void TfrmTransfContabil::dbgEspecificacaoKeyPress(TControl&, char32_t& key) {
    if (IsSelectedColumn(*dbgEspecificacao, "CDESPECIFICABEM")) {
        // Codes 8, 9 and 13 are backspace, tab and return. Outside an insert even these are
        // dropped, as the code of an existing line is fixed.
        const bool passes = dtsEspecOperaBem->State() == S::Insert &&
                            (key == 8 || key == 9 || key == 13 || IsDigit(key));
        if (!passes)
            key = 0;
    } else if (IsSelectedColumn(*dbgEspecificacao, "IDESPECIFICABEM")) {
        key = 0;
    } else if (IsSelectedColumn(*dbgEspecificacao, "VALOR")) {
        // Filters by the kind of the current line. A text line has no branch and takes any
        // character.
        const std::string kind = KindOf(*cdsEspecOperaBem);
        if (kind == kKindDate) {
            // The range 47 to 57 covers the slash and the digits 0 to 9, which sit side by side in
            // the character table.
            if (key != 8 && key != 9 && (key < 47 || key > 57))
                key = 0;
        } else if (kind == kKindNumber) {
            if (Consiste::GridText(*dbgEspecificacao, "VALOR", false).size() > kNumberWidth &&
                key != 8)
                key = 0;
            else if (key != 8 && key != 9 && key != U',' && key != U'.' && !IsDigit(key))
                key = 0;
            else if ((key == U',' || key == U'.') &&
                     HasSeparator(Consiste::GridText(*dbgEspecificacao, "VALOR", true)))
                key = 0;
        }
    }
}
