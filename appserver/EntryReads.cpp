// The lookups and validation reads of an accounting entry's account, history and order.
//
// The validations answer by their row count: no row, not registered (or not allowed for the side
// or the account); one row, accepted; a row more for each entry of the operation already using it.

#include "appserver/Codes.h"
#include "appserver/detail/Ledger.h"
#include "appserver/detail/Methods.h"

namespace zep::server::detail {
namespace {

using plat::TFieldDef;
using plat::TValue;
constexpr auto S = plat::TFieldType::String;

std::vector<TFieldDef> AccountFields() {
    return {TFieldDef("CDCONTCTBL", S, 20, "Código"), TFieldDef("NMCONTCTBL", S, 40, "Nome")};
}
std::vector<TFieldDef> HistoryFields() {
    return {TFieldDef("CDHISTPADR", S, 4, "Código"), TFieldDef("DSHISTPADR", S, 60, "Nome")};
}

/// The master row, when there is one, and a copy of it for each entry that `countSql` counts.
std::string MasterAndUses(TDatabase& db, std::vector<TFieldDef> fields,
                          const std::optional<std::string>& masterSql,
                          const std::vector<TValue>& masterParams, const std::string& countSql,
                          const std::vector<TValue>& countParams) {
    TPacketWriter w(std::move(fields));
    if (masterSql)
        if (const auto master = db.QueryOne(*masterSql, masterParams)) {
            w.Row(*master);
            const auto uses = db.QueryOne(countSql, countParams);
            for (auto n = uses ? static_cast<long long>((*uses)[0].Float()) : 0; n > 0; --n)
                w.Row(*master);
        }
    return w.Finish();
}

} // namespace

plat::TCallReply GetContCtbl(TCallEnv& env, const TArgs& args) {
    const auto sql = AccountsOfSide(args.Text(1));
    if (!sql)
        return PacketReply(TPacketWriter(AccountFields()).Finish());
    return PacketReply(QueryPacket(env.Db, AccountFields(), *sql + " ORDER BY K.CDCONTCTBL",
                                   {TValue(args.Code(0, kWidthEmpresa))}));
}

plat::TCallReply GetHistPadr(TCallEnv& env, const TArgs& args) {
    const auto sql = HistoriesOfSide(args.Text(1));
    if (!sql)
        return PacketReply(TPacketWriter(HistoryFields()).Finish());
    return PacketReply(QueryPacket(env.Db, HistoryFields(), *sql + " ORDER BY H.CDHISTPADR",
                                   {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Text(4))}));
}

plat::TCallReply GetVdContCtbl(TCallEnv& env, const TArgs& args) {
    const TValue company(args.Code(0, kWidthEmpresa)), side(args.Text(1)),
        number(args.Code(2, kWidthNumero)), account(args.Text(4));
    // Accounts are compared as the screen sends them: in the picture's form, literals included.
    auto master = AccountsOfSide(side.TextView());
    if (master)
        *master += " AND K.CDCONTCTBL = ?";
    return PacketReply(MasterAndUses(env.Db, AccountFields(), master, {company, account},
                                     std::string("SELECT COUNT(*)") + kEntriesUsingAccount,
                                     {company, number, side, account}));
}

plat::TCallReply GetVdHistPadr(TCallEnv& env, const TArgs& args) {
    const TValue company(args.Code(0, kWidthEmpresa)), side(args.Text(1)),
        number(args.Code(2, kWidthNumero)), account(args.Text(4)),
        history(args.Code(5, kWidthHistorico));
    auto master = HistoriesOfSide(side.TextView());
    if (master)
        *master += " AND H.CDHISTPADR = ?";
    return PacketReply(MasterAndUses(env.Db, HistoryFields(), master, {company, account, history},
                                     std::string("SELECT COUNT(*)") + kEntriesUsingAccount +
                                         " AND E.CDHISTPADR = ?",
                                     {company, number, side, account, history}));
}

plat::TCallReply GetVdNrSeqCtbl(TCallEnv& env, const TArgs& args) {
    return PacketReply(QueryPacket(
        env.Db, {TFieldDef("NRSEQCTBLITCAPA", S, 3)},
        "SELECT NRSEQCTBLITCAPA FROM CTBLITCAPAOPER WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? "
        "AND NRSEQCTBLITCAPA = ?",
        {TValue(args.Code(0, kWidthEmpresa)), TValue(args.Code(1, kWidthNumero)),
         TValue(args.Code(3, kWidthOrdem))}));
}

} // namespace zep::server::detail
