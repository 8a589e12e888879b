/*
 * Turns the packets a client sends into normalized records and supplies the checks a write makes
 * against the stored rows. Entries decodes a packet argument, bringing each value to its column's
 * form and each key code to its width, then checks the keys. The comparisons rely on that:
 * RequireUnchanged and MergeChanges use SameValue, which is plain equality and fits values that
 * Normalize has already handled. Failures, including the database errors that TranslateDbError
 * recognizes, end as operator errors naming the record.
 */
#include "appserver/detail/WriteRecords.h"

#include "appserver/Codes.h"
#include "appserver/detail/OperationLock.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <cmath>
#include <stdexcept>

namespace zep::server::detail::write {

using plat::TChange;
using plat::TFieldType;
using plat::TValue;

namespace {

// Matches packet fields to columns by name once, so that each row is then read by position. It
// keeps a reference to the columns, which must outlive it.
class TRecordReader {
public:
    TRecordReader(const std::vector<TRecordField>& columns,
                  const std::vector<plat::TFieldDef>& fields)
        : columns_(columns) {
        for (const auto& f : fields)
            map_.push_back(FieldIndex(columns, f.Name));
    }
    TRecord Read(const std::vector<TValue>& row, const std::string& record) const {
        // Present separates a column the packet left out from one sent as NULL: both hold NULL in
        // Values, but the merge and the comparison skip the first.
        TRecord r{std::vector<TValue>(columns_.size()), std::vector<bool>(columns_.size(), false)};
        for (std::size_t i = 0; i < map_.size() && i < row.size(); ++i) {
            // A packet field that matches no column is ignored, not refused.
            if (map_[i] < 0)
                continue;
            const auto c = static_cast<std::size_t>(map_[i]);
            r.Values[c] = Normalize(columns_[c], row[i], record);
            r.Present[c] = true;
        }
        return r;
    }

private:
    const std::vector<TRecordField>& columns_;
    std::vector<int> map_;
};

/// Codes of a key brought to their width, so "1" and "01" name one company.
void AdjustCode(TRecord& r, int column, int width) {
    // NULL stays NULL here, so a missing key code isn't padded into a plausible one and fails the
    // width check in Entries.
    if (r.Values[column].IsText())
        r.Values[column] = TValue(Ajusta(r.Values[column].TextView(), width));
}
void AdjustCodes(TRecord& r, bool header) {
    if (header) {
        AdjustCode(r, hEmpresa, kWidthEmpresa);
        AdjustCode(r, hNumero, kWidthNumero);
        AdjustCode(r, hTipo, kWidthCodigo);
        AdjustCode(r, hMotivo, kWidthCodigo);
        AdjustCode(r, hResp, kWidthOperador);
    } else {
        AdjustCode(r, iEmpresa, kWidthEmpresa);
        AdjustCode(r, iNumero, kWidthNumero);
        AdjustCode(r, iItem, kWidthNumero);
        AdjustCode(r, iBem, kWidthBem);
    }
}

} // namespace

[[noreturn]] void Refuse(const std::string& record, const std::string& why) {
    throw plat::EOperatorError(record + ": " + why);
}

/// The normal form of a value for a column: empty texts and zero dates are NULL, numbers are
/// finite, dates are date-times. Anything else is refused naming the field.
TValue Normalize(const TRecordField& c, const TValue& v, const std::string& record) {
    if (v.IsNull())
        return v;
    switch (c.Type) {
    case TFieldType::String: {
        if (!v.IsText())
            Refuse(record, std::string("o campo ") + c.Name + " deve ser um texto");
        if (v.TextView().empty())
            return {};
        // A character takes four bytes at most: a longer text is refused without reading it
        // all, since every row of a packet may share it.
        const auto size = static_cast<std::size_t>(c.Size);
        const std::string_view t = v.TextView();
        // For a column of size 10, a text of 41 bytes is refused on its length alone, while one of
        // 40 bytes or less has its characters counted. A size of 0 sets no limit.
        if (c.Size > 0 && (t.size() > 4 * size || plat::Utf8Length(t) > size))
            Refuse(record, std::string("o campo ") + c.Name + " excede " + std::to_string(c.Size) +
                               " caracteres");
        return v;
    }
    case TFieldType::DateTime: {
        TValue d = v;
        if (v.IsText()) {
            plat::TDateTime parsed;
            if (!plat::TryIsoToDateTime(v.TextView(), parsed))
                Refuse(record, std::string("data inválida no campo ") + c.Name);
            d = TValue(parsed);
        }
        if (!d.IsDateTime())
            Refuse(record, std::string("o campo ") + c.Name + " deve ser uma data");
        // Milliseconds are all the databases keep; compare what is stored.
        const double ms = std::round(d.DateTime().Days() * 86400000.0) / 86400000.0;
        // Rounding comes before the zero test, so a moment 0.4 ms from the zero date also becomes
        // NULL.
        return ms == 0.0 ? TValue() : TValue(plat::TDateTime(ms));
    }
    case TFieldType::Float:
    case TFieldType::Integer: {
        // A number sent as text is refused, unlike a date, which may come as ISO text.
        if (!v.IsFloat() || !std::isfinite(v.Float()))
            Refuse(record, std::string("o campo ") + c.Name + " deve ser um número finito");
        return v;
    }
    }
    return v;
}

// A missing name is a mistake in the calling code, not in the operator's data, hence logic_error
// instead of a refusal.
int Col(const std::vector<TRecordField>& cols, const char* name) {
    const int i = FieldIndex(cols, name);
    if (i < 0)
        throw std::logic_error(std::string("no column ") + name);
    return i;
}

/// Columns of a table as stored: what the client writes plus the stamps (and, for the header,
/// its asset, which follows the item).
std::vector<int> StoredColumns(const std::vector<TRecordField>& cols, bool header) {
    std::vector<int> out;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (IsStored(cols[i]) || (header && static_cast<int>(i) == hBem))
            out.push_back(static_cast<int>(i));
    return out;
}

// Detects a write made since the client read the record, by comparing the values it read with
// those now stored. Columns the client didn't send as original, and those whose role isn't Stored,
// such as the stamps, are left out.
void RequireUnchanged(const std::vector<TRecordField>& cols, const TRecord& original,
                      const TRecord& stored, const std::string& name) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].Role != TFieldRole::Stored || !original.Present[c])
            continue;
        if (!SameValue(original.Values[c], stored.Values[c]))
            Refuse(name, "registro alterado por outro operador (campo " +
                             std::string(cols[c].Name) +
                             "). Atualize a consulta e repita a operação.");
    }
}

// Starts from the stored row, so whatever the client didn't change survives. With original 10 and
// current 12 the result is 12; with 10 in both, the stored value stays. A current value sent
// without an original counts as a change.
TRecord MergeChanges(const std::vector<TRecordField>& cols, const TRecord& stored,
                     const TRecord& original, const TRecord& current) {
    TRecord merged = stored;
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c].Role == TFieldRole::Stored && current.Present[c] &&
            (!original.Present[c] || !SameValue(original.Values[c], current.Values[c])))
            merged.Values[c] = current.Values[c];
    return merged;
}

// Refuse doesn't return, so no case falls into the next. Other kinds of error are thrown on as an
// EDbError, for the caller to handle.
void TranslateDbError(const EDbError& e, const std::string& record) {
    switch (e.Kind()) {
    case EDbError::TKind::Unique:
        Refuse(record, "registro já cadastrado (" + e.Column() + e.Constraint() + ")");
    case EDbError::TKind::ForeignKey:
        Refuse(record, "referência a um cadastro inexistente" +
                           (e.Constraint().empty() ? std::string() : " (" + e.Constraint() + ")"));
    case EDbError::TKind::Check:
        Refuse(record, "valor fora do domínio permitido (" + e.Constraint() + ")");
    case EDbError::TKind::NotNull:
        Refuse(record, "o campo " + e.Column() + " deve ser informado");
    default:
        throw e;
    }
}

// Tells the stamps set on inclusion from the other stamps by the start of the column name, so a
// new inclusion stamp must keep one of these prefixes.
bool IsInclusionStamp(const TRecordField& f) {
    const std::string_view n(f.Name);
    return f.Role == TFieldRole::Stamp && (n.starts_with("CDOPEINC") || n.starts_with("DTINC"));
}

// NULL and numbers give an empty text, which no valid key code equals, so the width checks in
// Entries catch them.
std::string Text(const TValue& v) {
    return v.IsText() ? v.Text() : std::string();
}

std::string Shown(const TValue& v) {
    return v.IsText() ? plat::Shown(v.TextView()) : std::string();
}

std::string HeaderName(const TRecord& r) {
    return OperationName(Text(r.Values[hEmpresa]), Text(r.Values[hNumero]));
}
std::string ItemName(const TRecord& r) {
    return "Item " + Shown(r.Values[iItem]) + " da operação " + Shown(r.Values[iNumero]) +
           " da empresa " + Shown(r.Values[iEmpresa]);
}
TKey HeaderKey(const TRecord& r) {
    return {Text(r.Values[hEmpresa]), Text(r.Values[hNumero])};
}
// Gives the same company and number pair as HeaderKey, so an item can be matched to its header
// once both have had their codes adjusted.
TKey ItemHeaderKey(const TRecord& r) {
    return {Text(r.Values[iEmpresa]), Text(r.Values[iNumero])};
}

/// Values compare by type; NULL equals an empty text or date (both are NULL once normalized).
bool SameValue(const TValue& a, const TValue& b) {
    // Dates match because Normalize rounded both sides to the millisecond; unrounded ones could
    // differ in their last bits and look like a change.
    return a == b;
}

/// A packet argument decoded into entries of one table.
std::vector<TEntry> Entries(const TArgs& args, std::size_t i, const std::vector<TRecordField>& cols,
                            bool header, bool changes) {
    std::vector<TEntry> out;
    // An empty argument means no entries and isn't refused.
    if (args.Raw(i).IsEmpty())
        return out;
    // Field errors found while reading name the packet, since the record's own key isn't known
    // until its row has been read.
    const std::string what = header ? "Pacote de operações" : "Pacote de itens";
    auto named = [&](const TRecord& r) { return header ? HeaderName(r) : ItemName(r); };
    if (changes) {
        const plat::TChangePacket& p = args.ChangePacket(i);
        TRecordReader reader(cols, p.Fields);
        for (const TChange& c : p.Changes) {
            TEntry e{c.Operation, {}, {}};
            // An insert keeps an empty Original and a delete an empty Current, without any Values
            // to index, so check Op before using either side.
            if (c.Operation != TChange::Op::Insert) {
                e.Original = reader.Read(c.Original, what);
                AdjustCodes(e.Original, header);
            }
            if (c.Operation != TChange::Op::Delete) {
                e.Current = reader.Read(c.Current, what);
                AdjustCodes(e.Current, header);
            }
            out.push_back(std::move(e));
        }
    } else {
        const plat::TDataPacket& p = args.DataPacket(i);
        TRecordReader reader(cols, p.Fields);
        for (const auto& row : p.Rows) {
            // A plain data packet has no operations, so each of its rows becomes an insert.
            TEntry e{TChange::Op::Insert, {}, reader.Read(row, what)};
            AdjustCodes(e.Current, header);
            out.push_back(std::move(e));
        }
    }
    for (const TEntry& e : out) {
        // Updates and deletes are identified by their original key, inserts by their current one.
        const TRecord& r = e.Op == TChange::Op::Insert ? e.Current : e.Original;
        const int company = header ? hEmpresa : iEmpresa, number = header ? hNumero : iNumero;
        // A code that was missing or NULL has length 0 here, so the key parts can be relied on to
        // be present and of full width in the side checked.
        if (Text(r.Values[company]).size() != kWidthEmpresa)
            Refuse(named(r), "código de empresa inválido");
        if (Text(r.Values[number]).size() != kWidthNumero)
            Refuse(named(r), "número de operação inválido");
        if (!header && Text(r.Values[iItem]).size() != kWidthNumero)
            Refuse(named(r), "número de item inválido");
    }
    return out;
}

} // namespace zep::server::detail::write
