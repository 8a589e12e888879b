// Number draws, the rate calculation of a transfer and the transfer existence check.

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Rates.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {
namespace {

using plat::TFieldDef;
using plat::TFieldType;
using plat::TValue;

plat::TCallReply TextReply(std::string text) {
    plat::TCallReply reply;
    reply.Value = plat::TRemoteValue::FromText(std::move(text));
    return reply;
}

} // namespace

plat::TCallReply PrxCapaOperaBem(TCallEnv& env, const TArgs& args) {
    return TextReply(env.Numbers.Next(env.Db, args.Text(0), TNumberIssuer::TKind::Operation));
}

plat::TCallReply PrxItCapaOperaBem(TCallEnv& env, const TArgs& args) {
    // The item number comes from a counter of its own per company: a new item draws its number
    // before its operation has one, so the operation number is not part of it.
    return TextReply(env.Numbers.Next(env.Db, args.Text(0), TNumberIssuer::TKind::Item));
}

plat::TCallReply Calculo_ZEP(TCallEnv& env, const TArgs& args) {
    // The result depends on the group and the type only: the screen asks while the asset of a
    // new operation is not yet stored.
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string groupCode = args.Code(2, kWidthCodigo);
    const std::string typeCode = args.Code(3, kWidthCodigo);
    if (groupCode.empty())
        throw plat::EOperatorError("Grupo de bem deve ser informado.");
    if (typeCode.empty())
        throw plat::EOperatorError("Tipo de depreciação deve ser informado.");
    // One statement for group and type: the batch asks this once per asset.
    const auto row = env.References.Get(company + '|' + groupCode + '|' + typeCode, [&] {
        return env.Db.QueryOne(
            "SELECT G.QTMESDEPREGRBEM, G.IDDEPRECIAGRBEM, G.IDDEPRECIAFISC, G.QTMESDEPREFISC, "
            "T.NRCOETIPODEP, T.VRTXINCFISTPDEP FROM GRUPOBEM G LEFT JOIN TIPODEPREC T ON "
            "T.CDEMPRESA = G.CDEMPRESA AND T.CDTIPODEPREC = ? WHERE G.CDEMPRESA = ? AND "
            "G.CDGRUPOBEM = "
            "?",
            {TValue(typeCode), TValue(company), TValue(groupCode)});
    });
    if (!row)
        throw plat::EOperatorError("Grupo de bem " + plat::Shown(groupCode) +
                                   " não cadastrado na empresa " + plat::Shown(company) + ".");
    const auto& g = *row;
    if (g[1].Text() != "S")
        throw plat::EOperatorError("Grupo de bem " + plat::Shown(groupCode) +
                                   " não realiza depreciação.");
    const double months = g[0].Float();
    if (months <= 0)
        throw plat::EOperatorError("Grupo de bem " + plat::Shown(groupCode) +
                                   " não tem período de depreciação contábil.");
    if (g[4].IsNull())
        throw plat::EOperatorError("Tipo de depreciação " + plat::Shown(typeCode) +
                                   " não cadastrado na empresa " + plat::Shown(company) + ".");
    const double coefficient = g[4].Float();
    const double incentive = g[5].Float();
    const double fiscalMonths = g[3].Float();
    const double fiscalRate = FiscalRate(fiscalMonths, coefficient, incentive);
    TPacketWriter w(CalculoReplyFields());
    w.Row({g[1], g[2], TValue(months), TValue(fiscalMonths > 0 ? fiscalMonths : 0.0),
           TValue(AccountingRate(months, coefficient)), TValue(fiscalRate)});
    return PacketReply(w.Finish());
}

plat::TCallReply GetIxisteItem(TCallEnv& env, const TArgs& args) {
    // Pending transfers only: the call carries no operation number, and the operation being
    // confirmed is either not stored yet or already processed.
    const std::string group = args.Code(0, kWidthCodigo);
    plat::TCallReply reply;
    if (group.empty()) {
        reply.Value = plat::TRemoteValue::FromNumber(0);
        return reply;
    }
    const auto row = env.Db.QueryOne(
        "SELECT COUNT(*) FROM ITCAPAOPERABEM I JOIN CAPAOPERABEM C ON C.CDEMPRESA = I.CDEMPRESA "
        "AND C.NRSEQCAPAOPEBEM = I.NRSEQCAPAOPEBEM WHERE I.CDEMPRESA = ? AND I.CDBEMATIVO = ? "
        "AND I.CDGRUPOITCNOVO = ? AND C.IDSITCAPAOPER = ? AND C.IDIDENTCAPAOPER = '09'",
        {TValue(args.Code(2, kWidthEmpresa)), TValue(args.Code(1, kWidthBem)), TValue(group),
         TValue(kSituacaoPendente)});
    reply.Value = plat::TRemoteValue::FromNumber(row->at(0).Float());
    return reply;
}

} // namespace zep::server::detail
