#include "records/OperationRecords.h"

#include <stdexcept>
#include <string>

namespace zep {

namespace {

using plat::TFieldDef;
using plat::TFieldType;

constexpr bool kShown = true;
constexpr bool kHidden = false;
constexpr std::string_view kMoney = kMoneyFormat;

TFieldDef Text(const char* name, int size, const char* label = "", bool visible = kShown) {
    return TFieldDef(name, TFieldType::String, size, label, visible);
}

TFieldDef Date(const char* name, const char* label = "", bool visible = kShown, int width = 0) {
    TFieldDef def(name, TFieldType::DateTime, 0, label, visible);
    def.DisplayWidth = width;
    return def;
}

TFieldDef Number(const char* name, std::string_view format = {}) {
    return TFieldDef(name, TFieldType::Float, 0, {}, kShown, std::string(format));
}

void Declare(plat::TDataSet& ds, const std::vector<TFieldDef>& defs) {
    if (ds.HasDeclaredFields())
        throw std::logic_error("dataset " + ds.Name() + " already has declared fields");
    for (const TFieldDef& def : defs)
        ds.AddField(def);
}

} // namespace

const std::vector<plat::TFieldDef>& HeaderFieldDefs() {
    static const std::vector<plat::TFieldDef> defs = {
        Text("CDBEMATIVO", 10, "Bem", kShown),
        Text("CDEMPRESA", 2, "", kHidden),
        Text("CDMOTIVOOPER", 6, "", kHidden),
        Text("CDOPEATUCAPA", 12, "", kHidden),
        Text("CDOPEINCCAPA", 12, "", kHidden),
        Text("CDOPERESPOPERA", 12, "", kHidden),
        Text("CDTIPOOPERBEM", 6, "", kHidden),
        Date("DTCAPAOPEBEM", "Data Operação", kShown, 20),
        Date("DTATUCAPAOPER", "Dara/Hora Manu.", kShown),
        Date("DTINCCAPAOPER", "Dara/Hora Inc.", kShown),
        Text("IDIDENTCAPAOPER", 2, "Ident. Operação", kHidden),
        Text("IDSITCAPAOPER", 1, "Situação", kHidden),
        Text("NMBEMATIVO", 50, "Nome", kShown),
        Text("NMMOTIVOOPER", 50, "", kHidden),
        Text("NMOPERADOR", 40, "", kHidden),
        Text("NRSEQCAPAOPEBEM", 10, "Nr. Operação", kShown),
        Text("NRSEQOPERABEM", 10, "", kHidden),
        Text("NMTIPOOPERBEM", 50, "Operação", kShown),
        Text("OPERATU", 40, "Operador Manutenção", kShown),
        Text("OPERINCL", 40, "Operador Inclusão", kShown),
        Text("CAPADBTNOME", 63, "", kHidden),
        Date("DTBAIXATOTABEMA", "", kHidden),
        Text("IDTIPOFECHAOPER", 1, "Tipo Operação", kShown),
        Text("CDPATRIBEMATIVO", 30, "Código do Patrimônio", kShown),
    };
    return defs;
}

// VRFALTADEPNOVO is declared without a format: the transfer screen formats it only while the
// item is browsed, so the operator edits the plain number.
const std::vector<plat::TFieldDef>& ItemFieldDefs() {
    static const std::vector<plat::TFieldDef> defs = {
        Text("CDTIPDEPITCANTE", 6),
        Text("CDTIPDEPITCNOVO", 6),
        Text("CDBEMATIVO", 10),
        Text("CDGRUPOITCANTE", 6),
        Text("CDGRUPOITCNOVO", 6),
        Text("CDEMPRESA", 2),
        Number("COEFANTE"),
        Number("COEFNOVO"),
        Text("CDOPEATUITCAPA", 12),
        Text("CDOPEINCITCAPA", 12),
        Date("DTINCITCAPAOPER"),
        Date("DTFINDEPBEM"),
        Date("DTINIDEPRECBEM"),
        Date("DTULTDEPBEM"),
        Text("DSOBSITCAPAOPER", 2000),
        Date("DTATUITCAPAOPER"),
        Text("IDSIMULOPERABEM", 1),
        Number("INCENTNOVO"),
        Number("INCENTANTE"),
        Text("NRSEQCAPAOPEBEM", 10),
        Text("NMBEMATIVO", 50),
        Text("NMGRUPONOVO", 50),
        Text("NMGRUPOANTE", 50),
        Text("NRSEQITCAPAOPE", 10),
        Text("NMDEPRECNOVO", 50),
        Text("NMDEPRECANTE", 50),
        Text("OPERINCL", 40),
        Text("OPERATU", 40),
        Number("QTATUABEMATIVO"),
        Number("QTITCAPAOPEANTE"),
        Number("QTITCAPAOPENOVO"),
        Number("QTMESDEPITCNOVO"),
        Number("QTMESDEPITCANTE"),
        Number("VRITCAPAOPERA"),
        Number("VRINIDEPBEM", kMoney),
        Number("VRJADEPBEMATIVO", kMoney),
        Number("VRFALTADEPNOVO"),
        Number("VRFALTADEPANTE", kMoney),
        Number("VRTAXDEPITCANTE", kMoney),
        Number("VRFALTADEPBEM", kMoney),
        Number("VRTAXDEPITCNOVO", kMoney),
        Number("VRULTDEPBEM", kMoney),
        Number("VRAQUIBEMATIVO", kMoney),
    };
    return defs;
}

void DeclareHeaderFields(plat::TDataSet& ds) {
    Declare(ds, HeaderFieldDefs());
}

void DeclareItemFields(plat::TDataSet& ds) {
    Declare(ds, ItemFieldDefs());
}

} // namespace zep
