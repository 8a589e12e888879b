#pragma once
/// The two records an operation travels in: the header `cdsTransferContabil` and its item
/// `cdsItCapa`. Both screens, the packets they exchange and the application server use these
/// layouts; this library depends only on the platform's data layer, so the server links it too.

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <string_view>
#include <vector>

namespace zep {

/// Name of the operation header dataset.
inline constexpr std::string_view kHeaderDataSetName = "cdsTransferContabil";
/// Name of the operation item dataset.
inline constexpr std::string_view kItemDataSetName = "cdsItCapa";

/// Name of the especificação lines dataset of an item.
inline constexpr std::string_view kCharacteristicLineDataSetName = "cdsEspecOperaBem";
/// Name of the accounting entries dataset of an item.
inline constexpr std::string_view kEntryDataSetName = "cdsCtblCapaOpe";

// ---- situation `IDSITCAPAOPER`: every operation starts pending; the server's processing steps
// set the others. There is no "3".

/// Situation of an operation not yet processed.
inline constexpr std::string_view kSituacaoPendente = "1";
/// Situation after the server processed the operation.
inline constexpr std::string_view kSituacaoProcessado = "2";
/// Situation after the operation was posted to accounting.
inline constexpr std::string_view kSituacaoLoteGerado = "4";

/// The simulation indicator `IDSIMULOPERABEM`: carried by every item the module creates and
/// passed to both number-issuing calls; what it stands for is the server's business.
inline constexpr std::string_view kSimulacao = "R";

/// Display format of the item's money and rate fields.
inline constexpr std::string_view kMoneyFormat = "#,##0.00";

/// Who gives a field of a record its value.
enum class TFieldRole {
    Stored, ///< written by the client; the server stores it as sent (empty as NULL) and compares
            ///< it for optimistic concurrency
    Stamp,  ///< operator and time of inclusion or maintenance: stamped by the server from the
            ///< session, whatever the client sent
    Copy,   ///< display copy of a name or figure held elsewhere, joined on every read; never
            ///< stored
    Client, ///< the screen's own column, derived by the client from other fields; carried in
            ///< the packets, never stored
};

/// One field of a record's layout, in packet order.
struct TRecordField {
    const char* Name;
    plat::TFieldType Type;
    int Size; ///< characters of a text field; 0 otherwise
    TFieldRole Role;
    const char* Label = ""; ///< display label; empty: the field's name
    bool Hidden = false;
    std::string_view Format = {}; ///< display format of a number
    int DisplayWidth = 0;
};

/// Whether the server keeps the field in its table: as the client sent it, or stamped.
inline bool IsStored(const TRecordField& f) {
    return f.Role == TFieldRole::Stored || f.Role == TFieldRole::Stamp;
}

/// The header's 24 fields in packet order. A header is identified by `CDEMPRESA` and
/// `NRSEQCAPAOPEBEM`.
const std::vector<TRecordField>& HeaderLayout();

/// The item's 43 fields in packet order; none hidden, none labelled. An item is identified by
/// its header's key plus `NRSEQITCAPAOPE`.
const std::vector<TRecordField>& ItemLayout();

/// The 17 fields of an especificação line in packet order. A line is identified by its item's
/// key plus `CDESPECIFICABEM`; `VALOR` is the screen's value column.
const std::vector<TRecordField>& CharacteristicLineLayout();

/// The 18 fields of an accounting entry in packet order. An entry is identified by its item's
/// key plus `NRSEQCTBLITCAPA`, its order, unique in the operation.
const std::vector<TRecordField>& EntryLayout();

/// Name of the dataset of the period's register: one row per operation with who included,
/// processed and posted it and when, and its asset's figures before and after.
inline constexpr std::string_view kRegisterDataSetName = "cdsRegTransContabil";

/// The asset columns of the register's figures, each as `<column>ANTE` (what the asset held
/// before the operation: the asset as it stands for a pending one, what processing replaced for
/// a processed one) and `<column>NOVO` (what processing wrote; empty while pending).
const std::vector<std::string_view>& RegisterFigureColumns();

/// GetFigBemAtiv's reply, one row: an asset's current group, depreciation start and last
/// depreciation, and its figures on both books under their own names (RegisterFigureColumns),
/// as the projection of an operation not stored yet takes them.
const std::vector<TRecordField>& AssetFiguresLayout();

/// The register's fields in packet order: the operation, its asset with its current group,
/// the three stamps (inclusion, processing, posting: operator code, name, time), the item's
/// new figures with the new group's fiscal period and fiscal rate, and the figures before and
/// after (RegisterFigureColumns). Read-only: nothing here is stored from it.
const std::vector<TRecordField>& RegisterLayout();

/// Position of a field of a layout by name (case-insensitive), or -1.
int FieldIndex(const std::vector<TRecordField>& layout, std::string_view name);

/// The field definitions of a layout, with labels, hidden flags, formats and widths.
std::vector<plat::TFieldDef> FieldDefsOf(const std::vector<TRecordField>& layout);

/// The header's field definitions (FieldDefsOf(HeaderLayout())).
const std::vector<plat::TFieldDef>& HeaderFieldDefs();

/// The item's field definitions (FieldDefsOf(ItemLayout())).
const std::vector<plat::TFieldDef>& ItemFieldDefs();

/// Declares these fields on an inactive dataset that has none declared yet.
/// @warning Throws std::logic_error when the dataset already has declared fields.
void DeclareFields(plat::TDataSet& ds, const std::vector<plat::TFieldDef>& defs);

/// Declares the header fields on an inactive dataset that has none declared yet, so a packet it
/// sends carries exactly these fields in this order.
/// @warning Throws std::logic_error when the dataset already has declared fields: mixing two
/// declarations would send fields the server does not expect.
void DeclareHeaderFields(plat::TDataSet& ds);

/// Declares the item fields; the same rules as DeclareHeaderFields.
void DeclareItemFields(plat::TDataSet& ds);

/// Calculo_ZEP's reply, one row: whether the new group depreciates on the accounting and the
/// fiscal books (`P_DEPRECIA`, `P_DEPRECIAFI`: "S" or "N"), their periods in months and the
/// annual rates the new life gives.
const std::vector<plat::TFieldDef>& CalculoReplyFields();

/// GetBemAtiv's reply, one row: the asset's remaining values and months, rates and periods, on
/// the accounting and the fiscal books.
const std::vector<plat::TFieldDef>& RemainingValuesReplyFields();

} // namespace zep
