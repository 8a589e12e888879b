/*
 * Builds the field tables of the records exchanged with the application server and turns them into
 * dataset field definitions. A layout is a list of TRecordField rows, built on the first call and
 * kept until the program ends; FieldDefsOf converts it, and DeclareFields adds the result to a
 * dataset that has no declared fields. Row order is packet order, so moving, adding or dropping a
 * row changes what both ends exchange. Roles exist only in the layouts, so code that decides what
 * to store must read a layout rather than the definitions. RegisterLayout and AssetFiguresLayout
 * both take rows from RegisterFigureColumns, so a column added there reaches both.
 */
#include "records/OperationRecords.h"

#include <stdexcept>
#include <string>

namespace zep {

namespace {

using plat::TFieldDef;
using plat::TFieldType;

// Short names keep each table at one row per field. A row reads name, type, size, role, label,
// hidden, format, width, and trailing values may be left out.
constexpr auto S = TFieldType::String;
constexpr auto F = TFieldType::Float;
constexpr auto D = TFieldType::DateTime;
constexpr auto Stored = TFieldRole::Stored;
constexpr auto Stamp = TFieldRole::Stamp;
constexpr auto Copy = TFieldRole::Copy;
constexpr auto Client = TFieldRole::Client;
// Named so that a hidden row stands out in the tables; a row that needs a later value but stays
// visible writes false in this place.
constexpr bool kHidden = true;
// The rows keep only a view of the format text, which stays valid because the constant lives as
// long as the program.
constexpr std::string_view kMoney = kMoneyFormat;

/// The layout of a record that belongs to an item: the item's key, then the record's own fields.
std::vector<TRecordField> UnderItem(std::initializer_list<TRecordField> own) {
    // The key comes first, hidden and stored, so the server receives it with each line although
    // the operator never sees it as a column. The simulation indicator travels between the company
    // and the operation number.
    std::vector<TRecordField> layout = {
        {"CDEMPRESA", S, 2, Stored, "", kHidden},
        {"IDSIMULOPERABEM", S, 1, Stored, "", kHidden},
        {"NRSEQCAPAOPEBEM", S, 10, Stored, "", kHidden},
        {"NRSEQITCAPAOPE", S, 10, Stored, "", kHidden},
    };
    // Appending keeps the caller's order, so a record's own fields start at index 4: in the
    // characteristic lines CDESPECIFICABEM is field 4 and VALOR, the last of thirteen, is field
    // 16. The rows hold pointers to literals, so copying them out of the temporary list leaves
    // nothing dangling.
    layout.insert(layout.end(), own);
    return layout;
}

} // namespace

// The operator and name columns are copies, while the codes beside them are stored or stamped, so
// changing a name here has no effect on the server. In the DTCAPAOPEBEM row, false and {} only
// fill the hidden and format places so that the width of 20 can be given.
const std::vector<TRecordField>& HeaderLayout() {
    // A local static is built on first use, so other statics that need the layout, such as the one
    // in HeaderFieldDefs, cannot run before it exists.
    static const std::vector<TRecordField> layout = {
        // Kept equal to its item's asset by every write; never taken from the header itself.
        {"CDBEMATIVO", S, 10, Copy, "Bem"},
        {"CDEMPRESA", S, 2, Stored, "", kHidden},
        {"CDMOTIVOOPER", S, 6, Stored, "", kHidden},
        {"CDOPEATUCAPA", S, 12, Stamp, "", kHidden},
        {"CDOPEINCCAPA", S, 12, Stamp, "", kHidden},
        {"CDOPERESPOPERA", S, 12, Stored, "", kHidden},
        {"CDTIPOOPERBEM", S, 6, Stored, "", kHidden},
        {"DTCAPAOPEBEM", D, 0, Stored, "Data Operação", false, {}, 20},
        {"DTATUCAPAOPER", D, 0, Stamp, "Dara/Hora Manu."},
        {"DTINCCAPAOPER", D, 0, Stamp, "Dara/Hora Inc."},
        {"IDIDENTCAPAOPER", S, 2, Stored, "Ident. Operação", kHidden},
        {"IDSITCAPAOPER", S, 1, Stored, "Situação", kHidden},
        {"NMBEMATIVO", S, 50, Copy, "Nome"},
        {"NMMOTIVOOPER", S, 50, Copy, "", kHidden},
        {"NMOPERADOR", S, 40, Copy, "", kHidden},
        {"NRSEQCAPAOPEBEM", S, 10, Stored, "Nr. Operação"},
        {"NRSEQOPERABEM", S, 10, Stored, "", kHidden},
        {"NMTIPOOPERBEM", S, 50, Copy, "Operação"},
        {"OPERATU", S, 40, Copy, "Operador Manutenção"},
        {"OPERINCL", S, 40, Copy, "Operador Inclusão"},
        {"CAPADBTNOME", S, 63, Copy, "", kHidden},
        {"DTBAIXATOTABEMA", D, 0, Copy, "", kHidden},
        {"IDTIPOFECHAOPER", S, 1, Stored, "Tipo Operação"},
        {"CDPATRIBEMATIVO", S, 30, Copy, "Código do Patrimônio"},
    };
    return layout;
}

// VRFALTADEPNOVO is declared without a format: the transfer screen formats it only while the
// item is browsed, so the operator edits the plain number.
const std::vector<TRecordField>& ItemLayout() {
    // CDBEMATIVO is stored here but only a copy in the header, so the item is where an operation's
    // asset is really kept. Values before and after the operation sit side by side under names
    // ending in ANTE and NOVO, for example COEFANTE and COEFNOVO; take care not to swap a pair
    // when editing.
    static const std::vector<TRecordField> layout = {
        {"CDTIPDEPITCANTE", S, 6, Stored},
        {"CDTIPDEPITCNOVO", S, 6, Stored},
        {"CDBEMATIVO", S, 10, Stored},
        {"CDGRUPOITCANTE", S, 6, Stored},
        {"CDGRUPOITCNOVO", S, 6, Stored},
        {"CDEMPRESA", S, 2, Stored},
        {"COEFANTE", F, 0, Stored},
        {"COEFNOVO", F, 0, Stored},
        {"CDOPEATUITCAPA", S, 12, Stamp},
        {"CDOPEINCITCAPA", S, 12, Stamp},
        {"DTINCITCAPAOPER", D, 0, Stamp},
        {"DTFINDEPBEM", D, 0, Stored},
        {"DTINIDEPRECBEM", D, 0, Stored},
        {"DTULTDEPBEM", D, 0, Stored},
        {"DSOBSITCAPAOPER", S, 2000, Stored},
        {"DTATUITCAPAOPER", D, 0, Stamp},
        {"IDSIMULOPERABEM", S, 1, Stored},
        {"INCENTNOVO", F, 0, Stored},
        {"INCENTANTE", F, 0, Stored},
        {"NRSEQCAPAOPEBEM", S, 10, Stored},
        {"NMBEMATIVO", S, 50, Copy},
        {"NMGRUPONOVO", S, 50, Copy},
        {"NMGRUPOANTE", S, 50, Copy},
        {"NRSEQITCAPAOPE", S, 10, Stored},
        {"NMDEPRECNOVO", S, 50, Copy},
        {"NMDEPRECANTE", S, 50, Copy},
        {"OPERINCL", S, 40, Copy},
        {"OPERATU", S, 40, Copy},
        {"QTATUABEMATIVO", F, 0, Copy},
        {"QTITCAPAOPEANTE", F, 0, Stored},
        {"QTITCAPAOPENOVO", F, 0, Stored},
        {"QTMESDEPITCNOVO", F, 0, Stored},
        {"QTMESDEPITCANTE", F, 0, Stored},
        {"VRITCAPAOPERA", F, 0, Stored},
        {"VRINIDEPBEM", F, 0, Stored, "", false, kMoney},
        {"VRJADEPBEMATIVO", F, 0, Stored, "", false, kMoney},
        {"VRFALTADEPNOVO", F, 0, Stored},
        {"VRFALTADEPANTE", F, 0, Stored, "", false, kMoney},
        {"VRTAXDEPITCANTE", F, 0, Stored, "", false, kMoney},
        {"VRFALTADEPBEM", F, 0, Stored, "", false, kMoney},
        {"VRTAXDEPITCNOVO", F, 0, Stored, "", false, kMoney},
        {"VRULTDEPBEM", F, 0, Stored, "", false, kMoney},
        {"VRAQUIBEMATIVO", F, 0, Stored, "", false, kMoney},
    };
    return layout;
}

const std::vector<TRecordField>& CharacteristicLineLayout() {
    // VALOR is the single client-role field of these layouts: it crosses in the packet but
    // IsStored is false for it. The value the server keeps travels in the stored DSESPECITCAPAOP,
    // DTESPECITCAPAOP and VRESPECITCAPAOP, which are hidden.
    static const std::vector<TRecordField> layout = UnderItem({
        {"CDESPECIFICABEM", S, 6, Stored, "Descrição", false, {}, 10},
        {"NMESPECIFICABEM", S, 50, Copy, "", kHidden},
        {"IDESPECIFICABEM", S, 2, Copy, "Tipo", false, {}, 10},
        {"DSESPECITCAPAOP", S, 255, Stored, "", kHidden},
        {"DTESPECITCAPAOP", D, 0, Stored, "", kHidden},
        {"VRESPECITCAPAOP", S, 9, Stored, "", kHidden},
        {"DTINCESPEOPERA", D, 0, Stamp, "", kHidden},
        {"CDOPEINCESPOPER", S, 12, Stamp, "", kHidden},
        {"DTATUOPEESPOPER", D, 0, Stamp, "", kHidden},
        {"CDOPEATUESPOPER", S, 12, Stamp, "", kHidden},
        {"OPERATU", S, 40, Copy, "", kHidden},
        {"OPERINCL", S, 40, Copy, "", kHidden},
        {"VALOR", S, 50, Client, "Valor"},
    });
    return layout;
}

const std::vector<TRecordField>& EntryLayout() {
    // NRSEQCTBLITCAPA is a text of three characters, so comparing orders as texts puts "10" before
    // "9" unless they are padded to equal length. The amount uses a plain "0.00" format instead of
    // the grouped money format of the item.
    static const std::vector<TRecordField> layout = UnderItem({
        {"IDTIPOOPERCONT", S, 1, Stored, "Crédito\\Débito"},
        {"NRSEQCTBLITCAPA", S, 3, Stored, "Ordem"},
        // Hidden: the entries grid shows it through a column of its own.
        {"VRCONTCTBLITC", F, 0, Stored, "Valor", kHidden, "0.00"},
        {"DTINCCTBLITC", D, 0, Stamp, "", kHidden},
        {"CDOPEATUCTBLITC", S, 12, Stamp, "", kHidden},
        {"CDOPEINCCTBLITC", S, 12, Stamp, "", kHidden},
        {"DTATUOPECTBLITC", D, 0, Stamp, "", kHidden},
        {"OPERINCL", S, 50, Copy, "Operador Inclusão"},
        {"OPERATU", S, 50, Copy, "Operador Manutenção"},
        {"CDHISTPADR", S, 4, Stored, "Histórico Padrão"},
        {"DSHISTPADR", S, 60, Copy, "", kHidden},
        // Carried as stored; the screens neither set nor read it.
        {"LOCATE", S, 24, Stored, "", kHidden},
        {"CDCONTCTBL", S, 20, Stored, "Conta Contábil"},
        {"NMCONTCTBL", S, 40, Copy, "", kHidden},
    });
    return layout;
}

// The scan is linear and returns the first match. Test the result for -1 before using it as an
// index, since converting it to an unsigned type gives a huge position.
int FieldIndex(const std::vector<TRecordField>& layout, std::string_view name) {
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (plat::SameFieldName(layout[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

// Produces one definition per row in the same order, so an index from FieldIndex also fits the
// returned list.
std::vector<plat::TFieldDef> FieldDefsOf(const std::vector<TRecordField>& layout) {
    std::vector<TFieldDef> defs;
    defs.reserve(layout.size());
    for (const TRecordField& f : layout) {
        // The definition takes a visible flag where the row has a hidden one, hence the negation:
        // a row marked kHidden passes false here.
        TFieldDef def(f.Name, f.Type, f.Size, f.Label, !f.Hidden, std::string(f.Format));
        // The width is not among the constructor arguments used here, so it is set afterwards;
        // rows that give none pass on 0.
        def.DisplayWidth = f.DisplayWidth;
        defs.push_back(std::move(def));
    }
    return defs;
}

const std::vector<plat::TFieldDef>& HeaderFieldDefs() {
    static const std::vector<TFieldDef> defs = FieldDefsOf(HeaderLayout());
    return defs;
}

// Names are the asset's own column names, without a suffix. A column that starts with DT is typed
// as a date by both layouts that use this list and any other prefix as a number, so a text column
// cannot be added here without changing that test.
const std::vector<std::string_view>& RegisterFigureColumns() {
    static const std::vector<std::string_view> columns = {
        "VRFALTADEPBEM",   "QTMESFALTADBEM",  "QTMESJADEPBEM",    "QTMESDEPBEM",
        "VRTAXANODEPBEM",  "VRFALTDEPBEMFIS", "QTMESFALTDBEMFIS", "QTMESJADEPBEMFIS",
        "QTMESDEPBEMFISC", "VRTXANODEPBEMFI", "DTFINDEPBEM",
    };
    return columns;
}

const std::vector<TRecordField>& AssetFiguresLayout() {
    static const std::vector<TRecordField> layout = [] {
        // Three fixed fields come first, then the eleven figure columns, giving fourteen fields.
        // All are copies, as the reply is only read.
        std::vector<TRecordField> l = {{"CDGRUPOBEM", S, 6, Copy},
                                       {"DTINIDEPRECBEM", D, 0, Copy},
                                       {"DTULTDEPBEM", D, 0, Copy}};
        // Passing data() as a C string works because each view covers a whole literal and is
        // therefore followed by a terminator; a view cut from a longer text would break this. The
        // rfind call with position 0 tests the prefix alone: DTFINDEPBEM becomes a date,
        // VRFALTADEPBEM a number.
        for (std::string_view column : RegisterFigureColumns())
            l.push_back({column.data(), column.rfind("DT", 0) == 0 ? D : F, 0, Copy});
        return l;
    }();
    return layout;
}

const std::vector<TRecordField>& RegisterLayout() {
    static const std::vector<TRecordField> layout = [] {
        // These 37 fixed fields precede the generated figures. The company is absent, although it
        // is part of an operation's key, so a row alone does not identify an operation across
        // companies.
        std::vector<TRecordField> l = {
            {"NRSEQCAPAOPEBEM", S, 10, Copy}, {"NRSEQITCAPAOPE", S, 10, Copy},
            {"DTCAPAOPEBEM", D, 0, Copy},     {"IDIDENTCAPAOPER", S, 2, Copy},
            {"IDSITCAPAOPER", S, 1, Copy},    {"IDTIPOFECHAOPER", S, 1, Copy},
            {"CDTIPOOPERBEM", S, 6, Copy},    {"NMTIPOOPERBEM", S, 50, Copy},
            {"CDMOTIVOOPER", S, 6, Copy},     {"NMMOTIVOOPER", S, 50, Copy},
            {"CDBEMATIVO", S, 10, Copy},      {"CDPATRIBEMATIVO", S, 30, Copy},
            {"NMBEMATIVO", S, 50, Copy},      {"CDGRUPOBEM", S, 6, Copy},
            {"NMGRUPOBEM", S, 50, Copy},      {"CDOPERESPOPERA", S, 12, Copy},
            {"NMOPERESPOPERA", S, 40, Copy},  {"CDOPEINCCAPA", S, 12, Copy},
            {"NMOPEINCCAPA", S, 40, Copy},    {"DTINCCAPAOPER", D, 0, Copy},
            {"CDOPEPROCCAPA", S, 12, Copy},   {"NMOPEPROCCAPA", S, 40, Copy},
            {"DTPROCCAPAOPER", D, 0, Copy},   {"CDOPECTBLCAPA", S, 12, Copy},
            {"NMOPECTBLCAPA", S, 40, Copy},   {"DTCTBLCAPAOPER", D, 0, Copy},
            {"CDGRUPOITCNOVO", S, 6, Copy},   {"NMGRUPONOVO", S, 50, Copy},
            {"CDTIPDEPITCNOVO", S, 6, Copy},  {"NMDEPRECNOVO", S, 50, Copy},
            {"QTMESDEPITCNOVO", F, 0, Copy},  {"VRFALTADEPNOVO", F, 0, Copy},
            {"VRTAXDEPITCNOVO", F, 0, Copy},  {"QTMESDEPREFISCNOVO", F, 0, Copy},
            {"VRTXFISCNOVO", F, 0, Copy},     {"DTINIDEPRECBEM", D, 0, Copy},
            {"DTULTDEPBEM", D, 0, Copy},
        };
        // The rows hold bare pointers to names assembled at run time, so the strings must outlive
        // this lambda; as a local vector they would leave the layout with dangling names.
        static std::vector<std::string> names;
        names.reserve(2 * RegisterFigureColumns().size());
        // The outer loop runs over the suffixes, so all eleven ANTE fields come before the eleven
        // NOVO ones: VRFALTADEPBEMANTE is field 37, VRFALTADEPBEMNOVO field 48, and the layout
        // ends at 59 fields.
        for (const char* suffix : {"ANTE", "NOVO"})
            for (std::string_view column : RegisterFigureColumns())
                names.push_back(std::string(column) + suffix);
        // Pointers are taken only once the list of names is complete. Taking them while it still
        // grew could leave them pointing at moved strings if the reserved size were ever too
        // small.
        for (const std::string& name : names)
            l.push_back({name.c_str(), name.rfind("DT", 0) == 0 ? D : F, 0, Copy});
        return l;
    }();
    return layout;
}

const std::vector<plat::TFieldDef>& ItemFieldDefs() {
    static const std::vector<TFieldDef> defs = FieldDefsOf(ItemLayout());
    return defs;
}

// The check precedes the first AddField, so a refused dataset keeps its fields unchanged. It also
// makes declaring the same record twice an error instead of a doubled list.
void DeclareFields(plat::TDataSet& ds, const std::vector<plat::TFieldDef>& defs) {
    if (ds.HasDeclaredFields())
        throw std::logic_error("dataset " + ds.Name() + " already has declared fields");
    for (const TFieldDef& def : defs)
        ds.AddField(def);
}

// Takes the cached definitions, so datasets declared here share one field order; DeclareItemFields
// does the same for the item.
void DeclareHeaderFields(plat::TDataSet& ds) {
    DeclareFields(ds, HeaderFieldDefs());
}

void DeclareItemFields(plat::TDataSet& ds) {
    DeclareFields(ds, ItemFieldDefs());
}

// Defined directly instead of through a layout because the reply has no roles. The two flags are
// one-character texts and the other four fields are numbers; the FI ending marks the fiscal
// counterpart of the accounting field.
const std::vector<plat::TFieldDef>& CalculoReplyFields() {
    static const std::vector<TFieldDef> defs = {TFieldDef("P_DEPRECIA", TFieldType::String, 1),
                                                TFieldDef("P_DEPRECIAFI", TFieldType::String, 1),
                                                TFieldDef("P_MESES", TFieldType::Float),
                                                TFieldDef("P_MESESFI", TFieldType::Float),
                                                TFieldDef("P_VIDAUTIL", TFieldType::Float),
                                                TFieldDef("P_VIDAUTILFI", TFieldType::Float)};
    return defs;
}

// The eight names are spelled as in RegisterFigureColumns but in a different order, so match the
// two lists by name, never by position. QTMESJADEPBEM, QTMESJADEPBEMFIS and DTFINDEPBEM are not
// part of this reply.
const std::vector<plat::TFieldDef>& RemainingValuesReplyFields() {
    static const std::vector<TFieldDef> defs = {TFieldDef("VRFALTDEPBEMFIS", TFieldType::Float),
                                                TFieldDef("QTMESFALTDBEMFIS", TFieldType::Float),
                                                TFieldDef("VRFALTADEPBEM", TFieldType::Float),
                                                TFieldDef("QTMESFALTADBEM", TFieldType::Float),
                                                TFieldDef("VRTAXANODEPBEM", TFieldType::Float),
                                                TFieldDef("QTMESDEPBEM", TFieldType::Float),
                                                TFieldDef("QTMESDEPBEMFISC", TFieldType::Float),
                                                TFieldDef("VRTXANODEPBEMFI", TFieldType::Float)};
    return defs;
}

} // namespace zep
