// The reads of the processing commands: an asset's depreciation flags and a month's lot.

#include "appserver/Codes.h"
#include "appserver/detail/AccountingLot.h"
#include "appserver/detail/Methods.h"
#include "platform/data/Format.h"

namespace zep::server::detail {

using plat::TFieldDef;
using plat::TFieldType;
using plat::TValue;

plat::TCallReply BloqNDeprec(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string asset = args.Code(1, kWidthBem);
    TPacketWriter w({TFieldDef("IDDEPRECIAGRBEM", TFieldType::String, 1),
                     TFieldDef("IDDEPRECIAFISC", TFieldType::String, 1)});
    env.Db.QueryEach("SELECT G.IDDEPRECIAGRBEM, G.IDDEPRECIAFISC FROM BEMATIVO B JOIN GRUPOBEM G "
                     "ON G.CDEMPRESA = B.CDEMPRESA AND G.CDGRUPOBEM = B.CDGRUPOBEM "
                     "WHERE B.CDEMPRESA = ? AND B.CDBEMATIVO = ?",
                     {TValue(company), TValue(asset)}, [&](const TRow& row) { w.Row(row); });
    // The screen reads the first row without looking: an unknown asset is an error, not an
    // empty packet.
    if (w.RowCount() == 0)
        throw plat::EOperatorError("Bem " + plat::Shown(asset) + " da empresa " +
                                   plat::Shown(company) + ": bem não cadastrado.");
    return PacketReply(w.Finish());
}

plat::TCallReply GetVerificaSitlote(TCallEnv& env, const TArgs& args) {
    // A lot belongs to a company and a month; the asset does not choose it.
    const std::string company = args.Code(0, kWidthEmpresa);
    const auto date = args.Date(2);
    if (!date)
        throw plat::EOperatorError("GetVerificaSitlote: a data do lote deve ser informada.");
    const auto lot = env.Db.QueryOne(
        "SELECT IDLIBLOTECTBL FROM LOTECTBL WHERE CDEMPRESA = ? AND DTMESLOTECTBL = ?",
        {TValue(company), TValue(LotMonth(*date))});
    TPacketWriter w({TFieldDef("RESULTADO", TFieldType::String, 20)});
    w.Row({TValue(lot && (*lot)[0].Text() == "S" ? "S" : "N")});
    return PacketReply(w.Finish());
}

} // namespace zep::server::detail
