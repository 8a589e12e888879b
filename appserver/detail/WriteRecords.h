#pragma once
/// The records of a write: packet rows brought to the stored columns' types and widths, their
/// keys and names for messages.

#include "appserver/Codes.h"
#include "appserver/Database.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Records.h"
#include "platform/data/DataSet.h"
#include "platform/net/RemoteValue.h"

#include <string>
#include <utility>
#include <vector>

namespace zep::server::detail::write {

/// Refuses the call with a message naming the record.
[[noreturn]] void Refuse(const std::string& record, const std::string& why);

/// One record of a packet, with a value per column of its table (Null where the packet has no
/// such field) and which columns the packet carried.
struct TRecord {
    std::vector<plat::TValue> Values;
    std::vector<bool> Present;
};

struct TEntry {
    plat::TChange::Op Op;
    TRecord Original; ///< updates and deletes
    TRecord Current;  ///< inserts and updates
};

/// The normal form of a value for a column: empty texts and zero dates are NULL, numbers are
/// finite, dates are date-times. Anything else is refused naming the field.
plat::TValue Normalize(const TRecordField& c, const plat::TValue& v, const std::string& record);

inline const std::vector<TRecordField>& H = HeaderLayout();
inline const std::vector<TRecordField>& I = ItemLayout();

/// Position of a column that must exist.
int Col(const std::vector<TRecordField>& cols, const char* name);

inline const int hEmpresa = Col(H, kCompanyField.data()), hNumero = Col(H, "NRSEQCAPAOPEBEM"),
                 hBem = Col(H, "CDBEMATIVO"), hTipo = Col(H, "CDTIPOOPERBEM"),
                 hMotivo = Col(H, "CDMOTIVOOPER"), hResp = Col(H, "CDOPERESPOPERA"),
                 hData = Col(H, "DTCAPAOPEBEM"), hIdent = Col(H, "IDIDENTCAPAOPER"),
                 hSit = Col(H, "IDSITCAPAOPER"), hFecha = Col(H, "IDTIPOFECHAOPER"),
                 hOpeAtu = Col(H, "CDOPEATUCAPA"), hOpeInc = Col(H, "CDOPEINCCAPA"),
                 hDtAtu = Col(H, "DTATUCAPAOPER"), hDtInc = Col(H, "DTINCCAPAOPER");
inline const int iEmpresa = Col(I, kCompanyField.data()), iNumero = Col(I, "NRSEQCAPAOPEBEM"),
                 iItem = Col(I, "NRSEQITCAPAOPE"), iBem = Col(I, "CDBEMATIVO"),
                 iGrupoNovo = Col(I, "CDGRUPOITCNOVO"), iSimul = Col(I, "IDSIMULOPERABEM"),
                 iOpeAtu = Col(I, "CDOPEATUITCAPA"), iOpeInc = Col(I, "CDOPEINCITCAPA"),
                 iDtAtu = Col(I, "DTATUITCAPAOPER"), iDtInc = Col(I, "DTINCITCAPAOPER");

/// Columns of a table as stored: what the client writes plus the stamps (and, for the header,
/// its asset, which follows the item).
std::vector<int> StoredColumns(const std::vector<TRecordField>& cols, bool header);

/// The stored row must still hold what the client read: every stored column the client sends.
/// Stamps and display copies are not compared.
void RequireUnchanged(const std::vector<TRecordField>& cols, const TRecord& original,
                      const TRecord& stored, const std::string& name);

/// The stored row with the client's changes: a stored column the client changed (its new value
/// differs from the original it read) takes the new value.
TRecord MergeChanges(const std::vector<TRecordField>& cols, const TRecord& stored,
                     const TRecord& original, const TRecord& current);

/// A constraint the checks did not foresee still reaches the operator in Portuguese, naming the
/// record and the constraint.
[[noreturn]] void TranslateDbError(const EDbError& e, const std::string& record);

/// True for the stamps of a record's inclusion, which an update leaves as they were.
bool IsInclusionStamp(const TRecordField& f);

/// A text value, or "" for any other.
std::string Text(const plat::TValue& v);
/// The same as a message names it (plat::Shown).
std::string Shown(const plat::TValue& v);

using TKey = std::pair<std::string, std::string>;
std::string HeaderName(const TRecord& r);
std::string ItemName(const TRecord& r);
TKey HeaderKey(const TRecord& r);
TKey ItemHeaderKey(const TRecord& r);

/// Values compare by type; NULL equals an empty text or date (both are NULL once normalized).
bool SameValue(const plat::TValue& a, const plat::TValue& b);

/// Packet argument `i` decoded into entries of one table, their key codes at full width.
std::vector<TEntry> Entries(const TArgs& args, std::size_t i, const std::vector<TRecordField>& cols,
                            bool header, bool changes);

} // namespace zep::server::detail::write
