// The module's reads. Each answers "nothing found" with an empty packet: the screens turn an
// empty packet into their own messages.

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Records.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

#include <unordered_map>

namespace zep::server::detail {
namespace {

using plat::TDateTime;
using plat::TFieldDef;
using plat::TFieldType;
using plat::TValue;
// Short names for the field types, so that the inline field lists below read as name, type and
// width.
constexpr auto S = TFieldType::String;
constexpr auto F = TFieldType::Float;
constexpr auto D = TFieldType::DateTime;

// Writes the field definitions and no rows, so a read that skips its query because a key is
// missing still answers in the shape of one that found nothing.
std::string EmptyPacket(std::vector<TFieldDef> fields) {
    return TPacketWriter(std::move(fields)).Finish();
}

// Display copies are filled on every read; the header's asset is kept in step with its item's.
// The five short reference names (motive, operation type, three operators) come from maps read
// once per call: joining them per row costs more than the rest of the list's query.
constexpr const char* kHeaderSelect =
    "SELECT C.CDBEMATIVO, C.CDEMPRESA, C.CDMOTIVOOPER, C.CDOPEATUCAPA, C.CDOPEINCCAPA, "
    "C.CDOPERESPOPERA, C.CDTIPOOPERBEM, C.DTCAPAOPEBEM, C.DTATUCAPAOPER, C.DTINCCAPAOPER, "
    "C.IDIDENTCAPAOPER, C.IDSITCAPAOPER, B.NMBEMATIVO, NULL, NULL, "
    "C.NRSEQCAPAOPEBEM, C.NRSEQOPERABEM, NULL, NULL, NULL, "
    "B.NMBEMATIVO, B.DTBAIXATOTABEMA, C.IDTIPOFECHAOPER, B.CDPATRIBEMATIVO "
    "FROM CAPAOPERABEM C "
    "LEFT JOIN BEMATIVO B ON B.CDEMPRESA = C.CDEMPRESA AND B.CDBEMATIVO = C.CDBEMATIVO "
    "WHERE C.CDEMPRESA = ?";

// Columns of the list: codes and the names filled from them.
constexpr std::size_t kMotive = 2, kUpdatedBy = 3, kIncludedBy = 4, kResponsible = 5, kType = 6;
// Positions count from 0 in kHeaderSelect. These five are its NULL placeholders, which
// GetTransContabil overwrites, so adding or moving a column in the select means renumbering both
// groups here, as well as kCaption, kWrittenOff and the positions used in Caption.
constexpr std::size_t kMotiveName = 13, kResponsibleName = 14, kTypeName = 17, kUpdatedByName = 18,
                      kIncludedByName = 19;

/// Names by code, read with one query whose last column is the name and the others its code (a
/// motive's code is its operation type's and its own). A code without a row has no name (Null).
class TNames {
public:
    // Runs the query at once and keeps its rows in memory, so later lookups cost no round trip.
    // The last column must be the name: with three columns, the first two form the key.
    TNames(TDatabase& db, std::string_view sql, const std::vector<TValue>& params) {
        db.QueryEach(sql, params, [&](const TRow& r) {
            std::string key;
            for (std::size_t i = 0; i + 1 < r.size(); ++i) {
                // Leaves the callback for this row only. A row with a code part that is not text
                // gets no entry, and the reading goes on with the next row.
                if (!r[i].IsText())
                    return;
                // The separator follows each part, so codes of different lengths cannot run
                // together: "1" with "23" and "12" with "3" give different keys. Of must build its
                // key in exactly the same way.
                key += r[i].TextView();
                key += '\x1f';
            }
            // emplace keeps the first name if two rows carry the same code.
            names_.emplace(std::move(key), r.back());
        });
    }
    // Takes the parts in the order of the query's code columns; another order finds nothing. They
    // are passed as pointers because an initializer_list of values would copy each one.
    TValue Of(std::initializer_list<const TValue*> code) const {
        std::string key;
        for (const TValue* part : code) {
            // A code that is null in the row has no name, which spares the lookup and leaves the
            // field Null.
            if (!part->IsText())
                return {};
            key += part->TextView();
            key += '\x1f';
        }
        const auto it = names_.find(key);
        return it == names_.end() ? TValue() : it->second;
    }

private:
    // The key is each code part followed by 0x1F; the value is the name as it was read, which may
    // itself be Null.
    std::unordered_map<std::string, TValue> names_;
};

// Unlike the placeholders above, both positions arrive filled by the select: 20 with the asset's
// name, which the caption replaces, and 21 with the asset's write-off date.
constexpr std::size_t kCaption = 20, kWrittenOff = 21;

/// The navigator caption: number and asset name, at most 63 characters.
std::string Caption(const TRow& r) {
    // Column 15 is the operation number and column 12 the asset name, both as selected by
    // kHeaderSelect. A missing number leaves the text starting with the dash; a missing asset
    // leaves the number alone.
    std::string caption = r[15].IsText() ? r[15].Text() : std::string();
    if (r[12].IsText())
        caption += " - " + r[12].Text();
    while (plat::Utf8Length(caption) > 63) {
        caption.pop_back();
        while (!caption.empty() && (static_cast<unsigned char>(caption.back()) & 0xC0) == 0x80)
            caption.pop_back();
    }
    return caption;
}

} // namespace

// Lists a company's operation headers by joining three name maps, read first, to the rows of one
// header query. The optional date bounds are appended to the SQL as text with placeholders, so
// each one must add its parameter in the same order.
plat::TCallReply GetTransContabil(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    // With "T" the two date arguments are not read here at all, so whatever they hold neither
    // filters nor causes a refusal in this method.
    const bool all = args.Text(3) == "T";
    std::string sql = kHeaderSelect;
    std::vector<TValue> params{TValue(company)};
    if (!all) {
        // An open bound is no bound; the end date counts as the whole day.
        if (const auto start = args.Date(1)) {
            // DatePart drops the time, so a start of the 10th at 14:30 still includes an operation
            // of the 10th at 09:00.
            sql += " AND C.DTCAPAOPEBEM >= ?";
            params.emplace_back(start->DatePart());
        }
        if (const auto end = args.Date(2)) {
            sql += " AND C.DTCAPAOPEBEM <= ?";
            params.emplace_back(end->EndOfDay());
        }
    }
    // The operation number settles the order of headers with the same date, so the list comes out
    // the same on each read.
    sql += " ORDER BY C.DTCAPAOPEBEM, C.NRSEQCAPAOPEBEM";
    // Operators are read without a company filter, unlike types and motives, and this one map
    // serves the responsible, updating and including operators.
    const TNames operators(env.Db, "SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR", {});
    const TNames types(env.Db,
                       "SELECT CDTIPOOPERBEM, NMTIPOOPERBEM FROM TIPOOPERBEM WHERE CDEMPRESA = ?",
                       {TValue(company)});
    // A motive code is looked up together with its operation type, type first. The call to
    // motives.Of below passes its two parts in that same order.
    const TNames motives(env.Db,
                         "SELECT CDTIPOOPERBEM, CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER "
                         "WHERE CDEMPRESA = ?",
                         {TValue(company)});
    // Rows are written by position, so HeaderLayout has to list its fields in the column order of
    // kHeaderSelect.
    TPacketWriter w(FieldDefs(HeaderLayout()));
    TRow row;
    env.Db.QueryEach(sql, params, [&](const TRow& stored) {
        // The row handed to the callback is const, so the names are filled into a copy. Codes and
        // caption parts are still read from the stored row, which keeps the steps below
        // independent of their order.
        row = stored;
        row[kResponsibleName] = operators.Of({&stored[kResponsible]});
        row[kUpdatedByName] = operators.Of({&stored[kUpdatedBy]});
        row[kIncludedByName] = operators.Of({&stored[kIncludedBy]});
        row[kTypeName] = types.Of({&stored[kType]});
        row[kMotiveName] = motives.Of({&stored[kType], &stored[kMotive]});
        row[kCaption] = TValue(Caption(stored));
        // Covers both an asset not written off and a header whose asset the LEFT JOIN did not
        // find: either way the field carries the zero date instead of Null.
        if (row[kWrittenOff].IsNull())
            row[kWrittenOff] = TValue(TDateTime(0));
        w.Row(row);
    });
    return PacketReply(w.Finish());
}

// Returns the items of one operation with their display names, and sets the third argument, passed
// by reference, from the operation's identification. An empty number skips the query, giving an
// empty packet and leaving that argument alone.
plat::TCallReply GetItBem(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(1, kWidthNumero);
    TPacketWriter w(FieldDefs(ItemLayout()));
    std::string ident;
    if (!number.empty())
        env.Db.QueryEach(
            "SELECT I.CDTIPDEPITCANTE, I.CDTIPDEPITCNOVO, I.CDBEMATIVO, I.CDGRUPOITCANTE, "
            "I.CDGRUPOITCNOVO, I.CDEMPRESA, I.COEFANTE, I.COEFNOVO, I.CDOPEATUITCAPA, "
            "I.CDOPEINCITCAPA, I.DTINCITCAPAOPER, I.DTFINDEPBEM, I.DTINIDEPRECBEM, I.DTULTDEPBEM, "
            "I.DSOBSITCAPAOPER, I.DTATUITCAPAOPER, I.IDSIMULOPERABEM, I.INCENTNOVO, I.INCENTANTE, "
            "I.NRSEQCAPAOPEBEM, B.NMBEMATIVO, GN.NMGRUPOBEM, GA.NMGRUPOBEM, I.NRSEQITCAPAOPE, "
            "TN.NMTIPODEPREC, TA.NMTIPODEPREC, OI.NMOPERADOR, OA.NMOPERADOR, B.QTATUABEMATIVO, "
            "I.QTITCAPAOPEANTE, I.QTITCAPAOPENOVO, I.QTMESDEPITCNOVO, I.QTMESDEPITCANTE, "
            "I.VRITCAPAOPERA, I.VRINIDEPBEM, I.VRJADEPBEMATIVO, I.VRFALTADEPNOVO, "
            "I.VRFALTADEPANTE, I.VRTAXDEPITCANTE, I.VRFALTADEPBEM, I.VRTAXDEPITCNOVO, "
            "I.VRULTDEPBEM, I.VRAQUIBEMATIVO, C.IDIDENTCAPAOPER "
            "FROM ITCAPAOPERABEM I "
            "JOIN CAPAOPERABEM C ON C.CDEMPRESA = I.CDEMPRESA AND C.NRSEQCAPAOPEBEM = "
            "I.NRSEQCAPAOPEBEM "
            "LEFT JOIN BEMATIVO B ON B.CDEMPRESA = I.CDEMPRESA AND B.CDBEMATIVO = I.CDBEMATIVO "
            "LEFT JOIN GRUPOBEM GN ON GN.CDEMPRESA = I.CDEMPRESA AND GN.CDGRUPOBEM = "
            "I.CDGRUPOITCNOVO "
            "LEFT JOIN GRUPOBEM GA ON GA.CDEMPRESA = I.CDEMPRESA AND GA.CDGRUPOBEM = "
            "I.CDGRUPOITCANTE "
            "LEFT JOIN TIPODEPREC TN ON TN.CDEMPRESA = I.CDEMPRESA AND TN.CDTIPODEPREC = "
            "I.CDTIPDEPITCNOVO "
            "LEFT JOIN TIPODEPREC TA ON TA.CDEMPRESA = I.CDEMPRESA AND TA.CDTIPODEPREC = "
            "I.CDTIPDEPITCANTE "
            "LEFT JOIN OPERADOR OI ON OI.CDOPERADOR = I.CDOPEINCITCAPA "
            "LEFT JOIN OPERADOR OA ON OA.CDOPERADOR = I.CDOPEATUITCAPA "
            "WHERE I.CDEMPRESA = ? AND I.NRSEQCAPAOPEBEM = ? ORDER BY I.NRSEQITCAPAOPE",
            {TValue(company), TValue(number)}, [&](const TRow& row) {
                w.Row(row);
                // The identification is read as the last column, so a new column must go before
                // it. The rows all share one company and operation number, so keeping the value of
                // the last row is enough.
                ident = row.back().IsText() ? row.back().Text() : std::string();
            });
    // Identification "09" gives "TC" and "06" gives "R"; with any other value the reply sets no
    // reference argument, just as when there was no item.
    plat::TCallReply reply = PacketReply(w.Finish());
    // The kind follows the stored identification; without an item it stays as the caller had it.
    if (ident == "09" || ident == "06")
        reply.ByRef[2] = plat::TRemoteValue::FromText(ident == "09" ? "TC" : "R");
    return reply;
}

// Goes from the internal asset code to the patrimony code; PesqBemAtivo searches the other way, by
// patrimony code.
plat::TCallReply GetCdPatrBem(TCallEnv& env, const TArgs& args) {
    return PacketReply(
        QueryPacket(env.Db, {TFieldDef("CDPATRIBEMATIVO", S, 30)},
                    "SELECT CDPATRIBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
                    {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Code(1, kWidthBem))}));
}

// Mode "1" lists the company's operation types, mode "2" looks one up by its code, and another
// mode is refused with an error rather than answered with an empty packet.
plat::TCallReply GetTipoOperac(TCallEnv& env, const TArgs& args) {
    const std::string mode = args.Text(0);
    std::vector<TFieldDef> fields{TFieldDef("CDTIPOOPERBEM", S, 6),
                                  TFieldDef("NMTIPOOPERBEM", S, 50),
                                  TFieldDef("IDTIPOOPERBEM", S, 2)};
    // Ends inside the WHERE clause so that each mode can append its own ending, an ORDER BY or a
    // further condition.
    const std::string select =
        "SELECT CDTIPOOPERBEM, NMTIPOOPERBEM, IDTIPOOPERBEM FROM TIPOOPERBEM "
        "WHERE CDEMPRESA = ?";
    const TValue company(args.Code(1, kWidthEmpresa));
    if (mode == "1")
        return PacketReply(
            QueryPacket(env.Db, fields, select + " ORDER BY CDTIPOOPERBEM", {company}));
    if (mode == "2") {
        const std::string code = args.Code(2, kWidthCodigo);
        // An empty code matches nothing, so the answer is given without a query.
        if (code.empty())
            return PacketReply(EmptyPacket(fields));
        return PacketReply(QueryPacket(env.Db, fields, select + " AND CDTIPOOPERBEM = ?",
                                       {company, TValue(code)}));
    }
    throw plat::EOperatorError("Modo de consulta de tipos de operação inválido: \"" +
                               plat::Shown(mode) + "\".");
}

// Finds assets by patrimony code, or lists those of the whole company when the argument is "T".
// The reply carries each asset's depreciation figures along with its group and depreciation type.
plat::TCallReply PesqBemAtivo(TCallEnv& env, const TArgs& args) {
    // The order must follow the select below, since the rows are copied by position.
    const std::vector<TFieldDef> fields{TFieldDef("CDPATRIBEMATIVO", S, 20, "Código"),
                                        TFieldDef("CDBEMATIVO", S, 10),
                                        TFieldDef("NMBEMATIVO", S, 50, "Nome"),
                                        TFieldDef("VRAQUIBEMATIVO", F),
                                        TFieldDef("VRINIDEPBEM", F),
                                        TFieldDef("VRJADEPBEMATIVO", F),
                                        TFieldDef("VRULTDEPBEM", F),
                                        TFieldDef("VRFALTADEPBEM", F),
                                        TFieldDef("DTINIDEPRECBEM", D),
                                        TFieldDef("DTULTDEPBEM", D),
                                        TFieldDef("DTFINDEPBEM", D),
                                        TFieldDef("CDGRUPOBEM", S, 6),
                                        TFieldDef("QTMESDEPBEM", F),
                                        TFieldDef("VRTAXANODEPBEM", F),
                                        TFieldDef("QTATUABEMATIVO", F),
                                        TFieldDef("NMGRUPOBEM", S, 50),
                                        TFieldDef("CDTIPODEPREC", S, 6),
                                        TFieldDef("NMTIPODEPREC", S, 50),
                                        TFieldDef("NRCOETIPODEP", F),
                                        TFieldDef("VRTXINCFISTPDEP", F)};
    // The LEFT JOINs keep an asset whose group or depreciation type has no row; its joined fields
    // are then Null.
    std::string sql =
        "SELECT B.CDPATRIBEMATIVO, B.CDBEMATIVO, B.NMBEMATIVO, B.VRAQUIBEMATIVO, B.VRINIDEPBEM, "
        "B.VRJADEPBEMATIVO, B.VRULTDEPBEM, B.VRFALTADEPBEM, B.DTINIDEPRECBEM, B.DTULTDEPBEM, "
        "B.DTFINDEPBEM, B.CDGRUPOBEM, B.QTMESDEPBEM, B.VRTAXANODEPBEM, B.QTATUABEMATIVO, "
        "G.NMGRUPOBEM, B.CDTIPODEPREC, T.NMTIPODEPREC, T.NRCOETIPODEP, T.VRTXINCFISTPDEP "
        "FROM BEMATIVO B "
        "LEFT JOIN GRUPOBEM G ON G.CDEMPRESA = B.CDEMPRESA AND G.CDGRUPOBEM = B.CDGRUPOBEM "
        "LEFT JOIN TIPODEPREC T ON T.CDEMPRESA = B.CDEMPRESA AND T.CDTIPODEPREC = B.CDTIPODEPREC "
        "WHERE B.CDEMPRESA = ?";
    std::vector<TValue> params{TValue(args.Code(0, kWidthEmpresa))};
    // Read with Text and not Code: the patrimony code is compared as the caller sent it, without
    // being fitted to a code width.
    const std::string patrimony = args.Text(1);
    if (patrimony != "T") {
        // An empty code must not fall through to the query without a filter, which would return
        // the whole company.
        if (patrimony.empty())
            return PacketReply(EmptyPacket(fields));
        sql += " AND B.CDPATRIBEMATIVO = ?";
        params.emplace_back(patrimony);
    }
    return PacketReply(QueryPacket(env.Db, fields, sql + " ORDER BY B.CDPATRIBEMATIVO", params));
}

// The eight columns are written by position into RemainingValuesReplyFields, so the select and
// that field list have to change together.
plat::TCallReply GetBemAtiv(TCallEnv& env, const TArgs& args) {
    return PacketReply(QueryPacket(
        env.Db, RemainingValuesReplyFields(),
        "SELECT VRFALTDEPBEMFIS, QTMESFALTDBEMFIS, VRFALTADEPBEM, QTMESFALTADBEM, VRTAXANODEPBEM, "
        "QTMESDEPBEM, QTMESDEPBEMFISC, VRTXANODEPBEMFI FROM BEMATIVO "
        "WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
        {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Code(1, kWidthBem))}));
}

// Builds the select from the layout's own names, so columns and reply fields stay in step: fields
// A and B would give "SELECT A, B FROM BEMATIVO". Each name in the layout must therefore be a
// column of BEMATIVO. The names go into the SQL as text, while the call's arguments go in as
// parameters.
plat::TCallReply GetFigBemAtiv(TCallEnv& env, const TArgs& args) {
    const auto& layout = AssetFiguresLayout();
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < layout.size(); ++i)
        sql += (i ? ", " : "") + std::string(layout[i].Name);
    sql += " FROM BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?";
    return PacketReply(
        QueryPacket(env.Db, FieldDefs(layout), sql,
                    {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Code(1, kWidthBem))}));
}

// The asset comes first and the company second in this call, the reverse of the other asset reads
// here.
plat::TCallReply GetDeprBem(TCallEnv& env, const TArgs& args) {
    return PacketReply(
        QueryPacket(env.Db, {TFieldDef("QTMESJADEPBEM", F), TFieldDef("QTMESFALTDBEMFIS", F)},
                    "SELECT QTMESJADEPBEM, QTMESFALTDBEMFIS FROM BEMATIVO WHERE CDEMPRESA = ? AND "
                    "CDBEMATIVO = ?",
                    {TValue(args.Code(1, kWidthEmpresa)), TValue(args.Code(0, kWidthBem))}));
}

// Reads the characteristic lines of one item, named by company, operation number and item number.
// The LEFT JOINs keep a line whose characteristic or operators have no row. OPERADOR is joined
// twice, and the updating operator's name comes before the including one's, the opposite of
// GetCtblItCapaOper.
plat::TCallReply GetEspecItCapaOper(TCallEnv& env, const TArgs& args) {
    return PacketReply(QueryPacket(
        env.Db, FieldDefs(CharacteristicLineLayout()),
        "SELECT L.CDEMPRESA, L.IDSIMULOPERABEM, L.NRSEQCAPAOPEBEM, L.NRSEQITCAPAOPE, "
        "L.CDESPECIFICABEM, E.NMESPECIFICABEM, E.IDESPECIFICABEM, L.DSESPECITCAPAOP, "
        "L.DTESPECITCAPAOP, L.VRESPECITCAPAOP, L.DTINCESPEOPERA, L.CDOPEINCESPOPER, "
        "L.DTATUOPEESPOPER, L.CDOPEATUESPOPER, OA.NMOPERADOR, OI.NMOPERADOR "
        "FROM ESPECITCAPAOPER L "
        "LEFT JOIN ESPECIFICABEM E ON E.CDEMPRESA = L.CDEMPRESA AND E.CDESPECIFICABEM = "
        "L.CDESPECIFICABEM "
        "LEFT JOIN OPERADOR OA ON OA.CDOPERADOR = L.CDOPEATUESPOPER "
        "LEFT JOIN OPERADOR OI ON OI.CDOPERADOR = L.CDOPEINCESPOPER "
        "WHERE L.CDEMPRESA = ? AND L.NRSEQCAPAOPEBEM = ? AND L.NRSEQITCAPAOPE = ? "
        "ORDER BY L.CDESPECIFICABEM",
        {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Code(1, kWidthNumero)),
         TValue(args.Code(2, kWidthNumero))}));
}

// Finds accounting entries by the date and asset of their operation, as the call carries no
// operation number. The asset is matched on the header, not on the items.
plat::TCallReply GetCtblItCapaOper(TCallEnv& env, const TArgs& args) {
    const std::vector<TFieldDef> fields = FieldDefs(EntryLayout());
    // Date gives no value for an empty, blank or zero date, and throws for text that is not a
    // date. Without a date or an asset no operation can be named, so the reply is empty.
    const auto date = args.Date(1);
    const std::string asset = args.Code(2, kWidthBem);
    if (!date || asset.empty())
        return PacketReply(EmptyPacket(fields));
    // The date is widened to its whole day: the 15th at 14:30 matches an operation dated at any
    // time on the 15th. The parameters follow the placeholders: company, asset, start and end of
    // the day, then the two situations.
    return PacketReply(QueryPacket(
        env.Db, fields,
        "SELECT E.CDEMPRESA, E.IDSIMULOPERABEM, E.NRSEQCAPAOPEBEM, E.NRSEQITCAPAOPE, "
        "E.IDTIPOOPERCONT, E.NRSEQCTBLITCAPA, E.VRCONTCTBLITC, E.DTINCCTBLITC, E.CDOPEATUCTBLITC, "
        "E.CDOPEINCCTBLITC, E.DTATUOPECTBLITC, OI.NMOPERADOR, OA.NMOPERADOR, E.CDHISTPADR, "
        "H.DSHISTPADR, E.LOCATE, E.CDCONTCTBL, K.NMCONTCTBL "
        "FROM CAPAOPERABEM C "
        "JOIN CTBLITCAPAOPER E ON E.CDEMPRESA = C.CDEMPRESA AND E.NRSEQCAPAOPEBEM = "
        "C.NRSEQCAPAOPEBEM "
        "LEFT JOIN HISTPADR H ON H.CDEMPRESA = E.CDEMPRESA AND H.CDHISTPADR = E.CDHISTPADR "
        "LEFT JOIN CONTACTBL K ON K.CDEMPRESA = E.CDEMPRESA AND K.CDCONTCTBL = E.CDCONTCTBL "
        "LEFT JOIN OPERADOR OI ON OI.CDOPERADOR = E.CDOPEINCCTBLITC "
        "LEFT JOIN OPERADOR OA ON OA.CDOPERADOR = E.CDOPEATUCTBLITC "
        // Only a processed or posted operation's entries: at most one such transfer of an asset
        // is dated on a day, so the date and the asset name one operation.
        "WHERE C.CDEMPRESA = ? AND C.CDBEMATIVO = ? AND C.DTCAPAOPEBEM >= ? AND C.DTCAPAOPEBEM <= "
        "? "
        "AND C.IDSITCAPAOPER IN (?, ?) "
        "ORDER BY E.NRSEQCAPAOPEBEM, E.NRSEQCTBLITCAPA",
        {TValue(args.Code(0, kWidthEmpresa)), TValue(asset), TValue(date->DatePart()),
         TValue(date->EndOfDay()), TValue(kSituacaoProcessado), TValue(kSituacaoLoteGerado)}));
}

} // namespace zep::server::detail
