#pragma once
/// The module's methods, one function each, and the argument helpers they share.

#include "appserver/TransferModule.h"
#include "appserver/detail/PacketWriter.h"
#include "platform/net/RemoteValue.h"

#include <optional>

namespace zep::server::detail {

/// Positional arguments of a call, checked for their count.
class TArgs {
public:
    TArgs(const plat::TCallRequest& request, std::size_t expected);
    /// An argument as text: empty for the empty value, the plain text of a number.
    std::string Text(std::size_t i) const;
    /// A code argument brought to its width.
    std::string Code(std::size_t i, int width) const;
    /// A date argument: nullopt for an empty value, an empty text or the zero date.
    std::optional<plat::TDateTime> Date(std::size_t i) const;
    const plat::TRemoteValue& Raw(std::size_t i) const { return request_.Args.at(i); }

private:
    const plat::TCallRequest& request_;
};

/// A reply holding a packet.
plat::TCallReply PacketReply(std::string json);
/// Runs a query and writes its rows as a packet of the fields.
std::string QueryPacket(TDatabase& db, std::vector<plat::TFieldDef> fields, std::string_view sql,
                        const std::vector<plat::TValue>& params);

plat::TCallReply GetTransContabil(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetItBem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetCdPatrBem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetTipoOperac(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply PesqBemAtivo(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetBemAtiv(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetDeprBem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetEspecItCapaOper(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetCtblItCapaOper(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply PrxCapaOperaBem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply PrxItCapaOperaBem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply Calculo_ZEP(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetIxisteItem(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply SetTransContabil(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply BloqNDeprec(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply GetVerificaSitlote(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply SetProcessar(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply SetCancelar(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply SetContabilizar(TCallEnv& env, const plat::TCallRequest& r);
plat::TCallReply SetCancelaContabiliza(TCallEnv& env, const plat::TCallRequest& r);

} // namespace zep::server::detail
