/*
 * Gives each lookup query its SQL text and then declares the fields its SELECT returns. The pick
 * forms list rows with labels and widths for display, while the check forms add the code as a
 * parameter and declare the same columns without them. Nothing is opened here: the caller supplies
 * the parameters and opens the query. A column added to a SELECT needs its matching declaration,
 * in the pick and the check alike.
 */
#include "transfer/Lookups.h"

namespace zep::lookups {

namespace {
constexpr bool kHidden = false;
constexpr plat::TFieldType S = plat::TFieldType::String;
constexpr plat::TFieldType F = plat::TFieldType::Float;
} // namespace

void Declare(plat::TDataSet& ds, std::initializer_list<TDeclaredField> fields) {
    for (const TDeclaredField& f : fields) {
        plat::TFieldDef def(f.Name, f.Type, f.Size, f.Label, f.Visible, f.Format);
        // The display width is set apart from Size: {"CDMOTIVOOPER", S, 6, "Código", 10} declares
        // a 6-character field shown 10 wide.
        def.DisplayWidth = f.Width;
        ds.AddField(std::move(def));
    }
}

void MotivePick(TADOIBQuery& q) {
    q.SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA = :P_CDEMPRESA "
             "AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM ORDER BY CDMOTIVOOPER");
    Declare(q, {{"CDMOTIVOOPER", S, 6, "Código", 10}, {"NMMOTIVOOPER", S, 50, "Nome", 55}});
}

void MotiveCheck(TADOIBQuery& q) {
    // A motive code is looked up within its company and operation type, so the same code under
    // another type gives no row.
    q.SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA = :P_CDEMPRESA "
             "AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM AND CDMOTIVOOPER = :P_CDMOTIVOOPER ORDER BY "
             "CDMOTIVOOPER");
    Declare(q, {{"CDMOTIVOOPER", S, 6}, {"NMMOTIVOOPER", S, 50}});
}

void ResponsiblePick(TADOIBQuery& q) {
    // Takes no parameters: unlike the motives and depreciation types, operators are not filtered
    // by company.
    q.SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY CDOPERADOR");
    Declare(q, {{"CDOPERADOR", S, 12, "Código", 17}, {"NMOPERADOR", S, 40, "Nome", 40}});
}

void ResponsibleCheck(TADOIBQuery& q) {
    q.SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR ORDER "
             "BY CDOPERADOR");
    Declare(q, {{"CDOPERADOR", S, 12}, {"NMOPERADOR", S, 40}});
}

void DeprecTypePick(TADOIBQuery& q) {
    q.SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC "
             "WHERE CDEMPRESA = :P_CDEMPRESA ORDER BY CDTIPODEPREC");
    // The two numeric columns are hidden from the operator but still come with the row, so the
    // screen can read them from the one picked.
    Declare(q, {{"CDTIPODEPREC", S, 6, "Código", 10},
                {"NMTIPODEPREC", S, 50, "Nome", 50},
                {"NRCOETIPODEP", F, 0, "", 0, kHidden},
                {"VRTXINCFISTPDEP", F, 0, "", 0, kHidden}});
}

void DeprecTypeCheck(TADOIBQuery& q) {
    q.SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC "
             "WHERE CDEMPRESA = :P_CDEMPRESA AND CDTIPODEPREC = :P_CDTIPODEPREC ORDER BY "
             "CDTIPODEPREC");
    Declare(q, {{"CDTIPODEPREC", S, 6},
                {"NMTIPODEPREC", S, 50},
                {"NRCOETIPODEP", F},
                {"VRTXINCFISTPDEP", F}});
}

void NewGroupCheck(TADOIBQuery& q) {
    // The 'S' condition sits in the query itself, so a group that exists but does not depreciate
    // returns no row, exactly like an unregistered code, and the caller cannot tell them apart
    // from the reply.
    q.SetSQL("SELECT CDGRUPOBEM, NMGRUPOBEM, IDDEPRECIAGRBEM, QTMESDEPREGRBEM, QTMESDEPREFISC FROM "
             "GRUPOBEM WHERE CDEMPRESA = :P_CDEMPRESA AND CDGRUPOBEM = :P_CDGRUPOBEM AND "
             "IDDEPRECIAGRBEM = 'S' ORDER BY CDGRUPOBEM");
    Declare(q, {{"CDGRUPOBEM", S, 6},
                {"NMGRUPOBEM", S, 50},
                {"IDDEPRECIAGRBEM", S, 1},
                {"QTMESDEPREGRBEM", F},
                {"QTMESDEPREFISC", F}});
}

} // namespace zep::lookups
