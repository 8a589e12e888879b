#include "appserver/detail/Records.h"

#include <strings.h>

namespace zep::server::detail {
namespace {

using plat::TFieldType;
constexpr auto S = TFieldType::String;
constexpr auto F = TFieldType::Float;
constexpr auto D = TFieldType::DateTime;
constexpr auto Stored = TRole::Stored;
constexpr auto Stamp = TRole::Stamp;
constexpr auto Copy = TRole::Copy;

} // namespace

const std::vector<TColumn>& HeaderColumns() {
    static const std::vector<TColumn> columns = {
        // Kept equal to its item's asset by every write; never taken from the header itself.
        {"CDBEMATIVO", S, 10, Copy, "Bem"},
        {"CDEMPRESA", S, 2, Stored, "", true},
        {"CDMOTIVOOPER", S, 6, Stored, "", true},
        {"CDOPEATUCAPA", S, 12, Stamp, "", true},
        {"CDOPEINCCAPA", S, 12, Stamp, "", true},
        {"CDOPERESPOPERA", S, 12, Stored, "", true},
        {"CDTIPOOPERBEM", S, 6, Stored, "", true},
        {"DTCAPAOPEBEM", D, 0, Stored, "Data Operação"},
        {"DTATUCAPAOPER", D, 0, Stamp, "Dara/Hora Manu."},
        {"DTINCCAPAOPER", D, 0, Stamp, "Dara/Hora Inc."},
        {"IDIDENTCAPAOPER", S, 2, Stored, "Ident. Operação", true},
        {"IDSITCAPAOPER", S, 1, Stored, "Situação", true},
        {"NMBEMATIVO", S, 50, Copy, "Nome"},
        {"NMMOTIVOOPER", S, 50, Copy, "", true},
        {"NMOPERADOR", S, 40, Copy, "", true},
        {"NRSEQCAPAOPEBEM", S, 10, Stored, "Nr. Operação"},
        {"NRSEQOPERABEM", S, 10, Stored, "", true},
        {"NMTIPOOPERBEM", S, 50, Copy, "Operação"},
        {"OPERATU", S, 40, Copy, "Operador Manutenção"},
        {"OPERINCL", S, 40, Copy, "Operador Inclusão"},
        {"CAPADBTNOME", S, 63, Copy, "", true},
        {"DTBAIXATOTABEMA", D, 0, Copy, "", true},
        {"IDTIPOFECHAOPER", S, 1, Stored, "Tipo Operação"},
        {"CDPATRIBEMATIVO", S, 30, Copy, "Código do Patrimônio"},
    };
    return columns;
}

const std::vector<TColumn>& ItemColumns() {
    static const std::vector<TColumn> columns = {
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
        {"VRINIDEPBEM", F, 0, Stored},
        {"VRJADEPBEMATIVO", F, 0, Stored},
        {"VRFALTADEPNOVO", F, 0, Stored},
        {"VRFALTADEPANTE", F, 0, Stored},
        {"VRTAXDEPITCANTE", F, 0, Stored},
        {"VRFALTADEPBEM", F, 0, Stored},
        {"VRTAXDEPITCNOVO", F, 0, Stored},
        {"VRULTDEPBEM", F, 0, Stored},
        {"VRAQUIBEMATIVO", F, 0, Stored},
    };
    return columns;
}

std::vector<plat::TFieldDef> FieldDefs(const std::vector<TColumn>& columns) {
    std::vector<plat::TFieldDef> defs;
    defs.reserve(columns.size());
    for (const TColumn& c : columns)
        defs.emplace_back(c.Name, c.Type, c.Size, c.Label, !c.Hidden);
    return defs;
}

int ColumnIndex(const std::vector<TColumn>& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (std::string_view(columns[i].Name).size() == name.size() &&
            strncasecmp(columns[i].Name, name.data(), name.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace zep::server::detail
