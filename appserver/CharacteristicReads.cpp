// The validation read of an especificação line's code.

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"

namespace zep::server::detail {

using plat::TFieldDef;
using plat::TValue;

plat::TCallReply GetVdEspec(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa), code = args.Code(1, kWidthCodigo),
                      number = args.Code(2, kWidthNumero), item = args.Code(3, kWidthNumero),
                      type = args.Code(4, kWidthCodigo);
    TPacketWriter w({TFieldDef("CDESPECIFICABEM", plat::TFieldType::String, 6),
                     TFieldDef("NMESPECIFICABEM", plat::TFieldType::String, 50),
                     TFieldDef("IDESPECIFICABEM", plat::TFieldType::String, 2)});
    // The screen reads the count: no row, not registered for the type; one, accepted; a second
    // row, the item already has a line of it.
    const auto master = env.Db.QueryOne(
        "SELECT E.CDESPECIFICABEM, E.NMESPECIFICABEM, E.IDESPECIFICABEM FROM ESPECIFICABEM E "
        "JOIN ESPECTIPOOPER T ON T.CDEMPRESA = E.CDEMPRESA AND T.CDESPECIFICABEM = "
        "E.CDESPECIFICABEM WHERE E.CDEMPRESA = ? AND E.CDESPECIFICABEM = ? AND T.CDTIPOOPERBEM = ?",
        {TValue(company), TValue(code), TValue(type)});
    if (master) {
        w.Row(*master);
        env.Db.QueryEach("SELECT CDESPECIFICABEM FROM ESPECITCAPAOPER WHERE CDEMPRESA = ? AND "
                         "NRSEQCAPAOPEBEM = ? AND NRSEQITCAPAOPE = ? AND CDESPECIFICABEM = ?",
                         {TValue(company), TValue(number), TValue(item), TValue(code)},
                         [&](const TRow&) { w.Row(*master); });
    }
    return PacketReply(w.Finish());
}

} // namespace zep::server::detail
