#include "appserver/TransferModule.h"

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "platform/data/Format.h"

#include <unordered_map>

namespace zep::server {
namespace detail {

TArgs::TArgs(const plat::TCallRequest& request, std::size_t expected) : request_(request) {
    if (request.Args.size() != expected)
        throw plat::EOperatorError("Método " + request.Method + ": esperados " +
                                   std::to_string(expected) + " argumentos, recebidos " +
                                   std::to_string(request.Args.size()) + ".");
}

std::string TArgs::Text(std::size_t i) const {
    const plat::TRemoteValue& v = Raw(i);
    switch (v.GetKind()) {
    case plat::TRemoteValue::Kind::Empty:
        return {};
    case plat::TRemoteValue::Kind::Text:
        return v.Text();
    case plat::TRemoteValue::Kind::Number:
        return plat::FloatToText(v.Number());
    case plat::TRemoteValue::Kind::Date:
        return plat::DateTimeToText(v.Date());
    case plat::TRemoteValue::Kind::Packet:
        break;
    }
    throw plat::EOperatorError("Método " + request_.Method + ": o argumento " +
                               std::to_string(i + 1) + " deve ser um texto, não um pacote.");
}

std::string TArgs::Code(std::size_t i, int width) const {
    return Ajusta(Text(i), width);
}

std::optional<plat::TDateTime> TArgs::Date(std::size_t i) const {
    const plat::TRemoteValue& v = Raw(i);
    plat::TDateTime d;
    if (v.IsDate()) {
        d = v.Date();
    } else if (v.IsEmpty()) {
        return std::nullopt;
    } else {
        const std::string t = Text(i);
        if (t.find_first_not_of(' ') == std::string::npos)
            return std::nullopt;
        if (!plat::TryTextToDateTime(t, d) && !plat::TryIsoToDateTime(t, d))
            throw plat::EOperatorError("Método " + request_.Method + ": data inválida \"" + t +
                                       "\" no argumento " + std::to_string(i + 1) + ".");
    }
    if (d.IsZero())
        return std::nullopt;
    return d;
}

plat::TCallReply PacketReply(std::string json) {
    plat::TCallReply reply;
    reply.Value = plat::TRemoteValue::FromPacket(std::move(json));
    return reply;
}

std::string QueryPacket(TDatabase& db, std::vector<plat::TFieldDef> fields, std::string_view sql,
                        const std::vector<plat::TValue>& params) {
    TPacketWriter w(std::move(fields));
    db.QueryEach(sql, params, [&](const TRow& row) { w.Row(row); });
    return w.Finish();
}

} // namespace detail

namespace {

using TMethod = plat::TCallReply (*)(TCallEnv&, const plat::TCallRequest&);

const std::unordered_map<std::string, TMethod>& Methods() {
    static const std::unordered_map<std::string, TMethod> methods = {
        {"GetTransContabil", detail::GetTransContabil},
        {"GetItBem", detail::GetItBem},
        {"GetCdPatrBem", detail::GetCdPatrBem},
        {"GetTipoOperac", detail::GetTipoOperac},
        {"PesqBemAtivo", detail::PesqBemAtivo},
        {"GetBemAtiv", detail::GetBemAtiv},
        {"GetDeprBem", detail::GetDeprBem},
        {"GetEspecItCapaOper", detail::GetEspecItCapaOper},
        {"GetCtblItCapaOper", detail::GetCtblItCapaOper},
        {"PrxCapaOperaBem", detail::PrxCapaOperaBem},
        {"PrxItCapaOperaBem", detail::PrxItCapaOperaBem},
        {"Calculo_ZEP", detail::Calculo_ZEP},
        {"GetIxisteItem", detail::GetIxisteItem},
        {"SetTransContabil", detail::SetTransContabil},
        {"BloqNDeprec", detail::BloqNDeprec},
        {"GetVerificaSitlote", detail::GetVerificaSitlote},
        {"SetProcessar", detail::SetProcessar},
        {"SetCancelar", detail::SetCancelar},
        {"SetContabilizar", detail::SetContabilizar},
        {"SetCancelaContabiliza", detail::SetCancelaContabiliza},
    };
    return methods;
}

} // namespace

plat::TCallReply CallTransferModule(TCallEnv& env, const plat::TCallRequest& request) {
    const auto it = Methods().find(request.Method);
    if (it == Methods().end())
        throw plat::EOperatorError("Método " + request.Method + " não disponível no módulo " +
                                   kTransferModuleName + ".");
    return it->second(env, request);
}


} // namespace zep::server
