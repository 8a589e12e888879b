#include "appserver/detail/OperationFigures.h"

namespace zep::server::detail {

using plat::TValue;

namespace {

/// Item columns the processing steps read.
constexpr const char* kItemColumns[] = {"CDBEMATIVO",      "CDGRUPOITCNOVO",  "CDTIPDEPITCNOVO",
                                        "QTMESDEPITCNOVO", "VRTAXDEPITCNOVO", "VRFALTADEPNOVO"};

/// A stored value with dates (the columns named DT...) as date-times on both products.
TValue Stored(const std::string& column, const TValue& v) {
    return column.starts_with("DT") ? TDatabase::DateOf(v) : v;
}

} // namespace

const std::vector<std::string>& ProcessedAssetColumns() {
    static const std::vector<std::string> columns = {
        "CDGRUPOBEM",      "CDTIPODEPREC",     "VRTAXANODEPBEM",  "QTMESDEPBEM",
        "QTMESFALTADBEM",  "DTFINDEPBEM",      "VRINIDEPBEM",     "VRFALTADEPBEM",
        "QTMESDEPBEMFISC", "QTMESFALTDBEMFIS", "VRTXANODEPBEMFI", "VRFALTDEPBEMFIS"};
    return columns;
}

TOperationFigures::TOperationFigures(TDatabase& db, std::string company, std::string number)
    : company_(std::move(company)), number_(std::move(number)) {
    // The asset is found without a lock, then locked, then the header locked and read again: a
    // header whose asset changed meanwhile was edited by another call.
    const auto first = db.QueryOne(
        "SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
        {TValue(company_), TValue(number_)});
    if (!first)
        Refuse("operação não cadastrada");
    if (!(*first)[0].IsText())
        Refuse("a operação não tem bem");
    asset_ = (*first)[0].Text();

    std::string sql = "SELECT DTBAIXATOTABEMA, DTULTDEPBEM, DTINIDEPRECBEM, QTMESJADEPBEM, "
                      "QTMESJADEPBEMFIS, VRJADEPBEMATIVO";
    std::vector<std::string> names = {"DTBAIXATOTABEMA", "DTULTDEPBEM",      "DTINIDEPRECBEM",
                                      "QTMESJADEPBEM",   "QTMESJADEPBEMFIS", "VRJADEPBEMATIVO"};
    for (const std::string& c : ProcessedAssetColumns()) {
        sql += ", " + c;
        names.push_back(c);
    }
    sql += " FROM BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?";
    const auto asset = db.QueryOne(sql + std::string(db.Dialect().ForUpdate()),
                                   {TValue(company_), TValue(asset_)});
    if (!asset)
        Refuse("bem " + asset_ + " não cadastrado");
    for (std::size_t i = 0; i < names.size(); ++i)
        figures_[names[i]] = Stored(names[i], (*asset)[i]);

    const auto header = db.QueryOne(
        std::string("SELECT CDBEMATIVO, IDSITCAPAOPER, IDIDENTCAPAOPER, IDTIPOFECHAOPER, "
                    "DTCAPAOPEBEM, NRORDPROCBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND "
                    "NRSEQCAPAOPEBEM = ?") +
            std::string(db.Dialect().ForUpdate()),
        {TValue(company_), TValue(number_)});
    if (!header)
        Refuse("operação excluída por outro operador");
    if (!(*header)[0].IsText() || (*header)[0].Text() != asset_)
        Refuse("operação alterada por outro operador. Atualize a consulta e repita a operação.");
    situation_ = (*header)[1].Text();
    ident_ = (*header)[2].Text();
    closing_ = (*header)[3].Text();
    date_ = TDatabase::DateOf((*header)[4]).DateTime();
    if ((*header)[5].IsFloat())
        order_ = static_cast<long long>((*header)[5].Float());

    std::string itemSql = "SELECT NRSEQITCAPAOPE";
    for (const char* c : kItemColumns)
        itemSql += std::string(", ") + c;
    itemSql += " FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?";
    const auto item = db.QueryOne(itemSql + std::string(db.Dialect().ForUpdate()),
                                  {TValue(company_), TValue(number_)});
    if (!item)
        Refuse("a operação não tem item");
    item_ = (*item)[0].Text();
    for (std::size_t i = 0; i < std::size(kItemColumns); ++i)
        itemValues_[kItemColumns[i]] = (*item)[i + 1];
    if (!itemValues_["CDBEMATIVO"].IsText() || itemValues_["CDBEMATIVO"].Text() != asset_)
        Refuse("o item não é do bem da operação");
}

TValue TOperationFigures::ItemValue(const std::string& column) const {
    const auto it = itemValues_.find(column);
    return it == itemValues_.end() ? TValue() : it->second;
}

std::string TOperationFigures::Name() const {
    return "Operação " + number_ + " da empresa " + company_;
}

void TOperationFigures::Refuse(const std::string& why) const {
    throw plat::EOperatorError(Name() + ": " + why);
}

std::string TOperationFigures::LaterProcessed(TDatabase& db) const {
    if (!order_)
        return {};
    const auto later = db.QueryOne(
        "SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ? AND "
        "IDSITCAPAOPER IN ('2', '4') AND NRORDPROCBEM > ? ORDER BY NRORDPROCBEM DESC",
        {TValue(company_), TValue(asset_), TValue(static_cast<double>(*order_))});
    return later ? (*later)[0].Text() : std::string();
}

} // namespace zep::server::detail
