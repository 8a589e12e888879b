#include "appserver/TransferModule.h"

#include "appserver/Admin.h"
#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "server/ServerContract.h"

#include <optional>
#include <set>
#include <stdexcept>

#include <unordered_map>

namespace zep::server {
namespace detail {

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
    throw plat::EOperatorError("Método " + plat::Shown(request_.Method) + ": o argumento " +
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
            throw plat::EOperatorError("Método " + plat::Shown(request_.Method) +
                                       ": data inválida \"" + plat::Shown(t) + "\" no argumento " +
                                       std::to_string(i + 1) + ".");
    }
    if (d.IsZero())
        return std::nullopt;
    return d;
}

// Decodes on first use and keeps the result by argument index, so the company check and the method
// share one decoding. The reference points into decoded_ and must not outlive this TArgs.
// ChangePacket uses the same map: an index decoded as one kind makes std::get throw when it is
// asked for as the other.
const plat::TDataPacket& TArgs::DataPacket(std::size_t i) const {
    auto it = decoded_.find(i);
    if (it == decoded_.end())
        it = decoded_.emplace(i, plat::DecodeDataPacket(Raw(i).Packet())).first;
    return std::get<plat::TDataPacket>(it->second);
}

const plat::TChangePacket& TArgs::ChangePacket(std::size_t i) const {
    auto it = decoded_.find(i);
    if (it == decoded_.end())
        it = decoded_.emplace(i, plat::DecodeChangePacket(Raw(i).Packet())).first;
    return std::get<plat::TChangePacket>(it->second);
}

// Expects JSON that is already a finished packet, such as the result of TPacketWriter::Finish; a
// plain text does not belong here.
plat::TCallReply PacketReply(std::string json) {
    plat::TCallReply reply;
    reply.Value = plat::TRemoteValue::FromWrittenPacket(std::move(json));
    return reply;
}

// Rows go to the writer as they are read, by position: the fields must stand in the order of the
// SELECT's columns. A query without rows still gives a packet with its fields.
std::string QueryPacket(TDatabase& db, std::vector<plat::TFieldDef> fields, std::string_view sql,
                        const std::vector<plat::TValue>& params) {
    TPacketWriter w(std::move(fields));
    db.QueryEach(sql, params, [&](const TRow& row) { w.Row(row); });
    return w.Finish();
}

} // namespace detail

namespace {

using TMethod = plat::TCallReply (*)(TCallEnv&, const detail::TArgs&);

struct TServed {
    const TMethodSpec* Signature;
    TMethod Run;
};

// Built once, on the first call, and only read afterwards; C++ makes that initialization safe
// between threads. If it throws, the next call tries again.
const std::unordered_map<std::string_view, TServed>& Methods() {
    static const std::unordered_map<std::string_view, TServed> methods = [] {
        std::unordered_map<std::string_view, TServed> m;
        auto serve = [&](std::string_view name, TMethod run) {
            // A name missing from the contract is a programming error, hence logic_error and not
            // an operator message. The table could not check such a method's arguments or
            // companies.
            const TMethodSpec* signature = FindServerMethod(name);
            if (!signature)
                throw std::logic_error("served method " + std::string(name) +
                                       " is not in the contract");
            m.emplace(signature->Name, TServed{signature, run});
        };
// Each entry of MethodTable.h becomes one serve call with the name as text and the function of
// that name in detail. ServedMethods expands the same table, so a method added there appears in
// both.
#define ZEP_METHOD(name) serve(#name, detail::name);
#include "appserver/detail/MethodTable.h"
#undef ZEP_METHOD
        return m;
    }();
    return methods;
}

/// How the operator reads an argument kind and a value kind.
const char* ExpectedText(TArgKind kind) {
    // RefText reads like Text here because passing by reference is a separate fault with its own
    // message in CheckCall.
    switch (kind) {
    case TArgKind::Text:
    case TArgKind::RefText:
        return "um texto";
    case TArgKind::Date:
        return "uma data";
    case TArgKind::Changes:
        return "um pacote ou vazio";
    }
    return "?";
}

const char* GivenText(const plat::TRemoteValue& v) {
    switch (v.GetKind()) {
    case plat::TRemoteValue::Kind::Empty:
        return "vazio";
    case plat::TRemoteValue::Kind::Text:
        return "um texto";
    case plat::TRemoteValue::Kind::Number:
        return "um número";
    case plat::TRemoteValue::Kind::Date:
        return "uma data";
    case plat::TRemoteValue::Kind::Packet:
        return "um pacote";
    }
    return "?";
}

/// The companies of the rows a packet carries (original and new values alike), read from the
/// call's one decoding of it as the writers read them: the company field in any spelling (the
/// decoding refuses a name given twice), each code at its width.
void AddPacketCompanies(const detail::TArgs& args, std::size_t i,
                        std::set<std::string>& companies) {
    const plat::TRemoteValue& v = args.Raw(i);
    if (!v.IsPacket())
        return;
    auto companyColumn = [](const std::vector<plat::TFieldDef>& fields) {
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (plat::SameFieldName(fields[c].Name, kCompanyField))
                return std::optional<std::size_t>(c);
        return std::optional<std::size_t>();
    };
    // A long text repeated from the row above is one shared value: it is read once, so the
    // check costs the packet's bytes and never its rows times the text.
    const plat::TValue* last = nullptr;
    auto add = [&](const std::vector<plat::TValue>& row, std::size_t c) {
        if (c >= row.size() || row[c].IsNull() || (last && last->SharesText(row[c])))
            return;
        last = &row[c];
        companies.insert(Ajusta(plat::ValueToText(row[c]), kWidthEmpresa));
    };
    if (plat::IsChangePacket(v.Packet())) {
        const auto& p = args.ChangePacket(i);
        if (const auto c = companyColumn(p.Fields))
            for (const auto& change : p.Changes) {
                add(change.Original, *c);
                add(change.Current, *c);
            }
    } else {
        const auto& p = args.DataPacket(i);
        if (const auto c = companyColumn(p.Fields))
            for (const auto& row : p.Rows)
                add(row, *c);
    }
}

/// Refuses a call about a company the operator was not granted: its company argument, or a
/// company of the rows its packets carry. Done here, once for every method the contract gives a
/// company argument or a packet.
void CheckCompanies(TCallEnv& env, const TMethodSpec& signature, const detail::TArgs& args) {
    const plat::TCallRequest& request = args.Request();
    // A set, so a packet with a hundred rows of one company asks for its grant once.
    std::set<std::string> companies;
    for (std::size_t i = 0; i < signature.Params.size() && i < request.Args.size(); ++i) {
        if (signature.Params[i].Name == kCompanyParam)
            companies.insert(args.Code(i, kWidthEmpresa));
        else if (signature.Params[i].Kind == TArgKind::Changes)
            AddPacketCompanies(args, i, companies);
    }
    // A grant read a moment ago stands for the references' lifetime (a second), like a session:
    // a call costs no round trip for it, and a revoked grant is refused within that bound. A
    // refusal is never held.
    for (const std::string& company : companies)
        if (!company.empty()) // no company, nothing of one to reach
            env.References.Get("ACESSOEMPRESA " + env.Operator + " " + company,
                               [&]() -> std::optional<TRow> {
                                   // Throws when the grant is missing, so the lambda returns
                                   // nothing to keep. The empty row returned otherwise only marks
                                   // the grant as found.
                                   RequireCompanyGrant(env.Db, env.Operator, company);
                                   return TRow{};
                               });
}

/// Refuses a call that does not fit its signature, in the operator's words.
void CheckCall(const plat::TCallRequest& request) {
    const auto fault =
        FindCallFault(request.Method, request.Args, request.ByRef, TKindMatch::Readable);
    if (!fault)
        return;
    using TWhat = TCallFault::TWhat;
    const std::string head = "Método " + plat::Shown(request.Method) + ": ";
    const std::string arg = "o argumento " + std::to_string(fault->Arg + 1);
    switch (fault->What) {
    case TWhat::NoSuchMethod:
        break;
    case TWhat::Count:
        throw plat::EOperatorError(head + "esperados " +
                                   std::to_string(fault->Method->Params.size()) +
                                   " argumentos, recebidos " + std::to_string(fault->Arg) + ".");
    case TWhat::Reference:
        throw plat::EOperatorError(
            head + arg +
            (fault->Method->Params[fault->Arg].Kind == TArgKind::RefText ? " deve" : " não deve") +
            " ser passado por referência.");
    case TWhat::Kind:
        throw plat::EOperatorError(head + arg + " deve ser " +
                                   ExpectedText(fault->Method->Params[fault->Arg].Kind) + ", não " +
                                   GivenText(request.Args[fault->Arg]) + ".");
    case TWhat::FixedText:
        throw plat::EOperatorError(head + arg + " deve ser \"" +
                                   std::string(*fault->Method->Params[fault->Arg].Fixed) +
                                   "\", não " +
                                   (request.Args[fault->Arg].IsText()
                                        ? "\"" + plat::Shown(request.Args[fault->Arg].Text()) + "\""
                                        : std::string(GivenText(request.Args[fault->Arg]))) +
                                   ".");
    }
    throw plat::EOperatorError("Método " + plat::Shown(request.Method) +
                               " não disponível no módulo " + std::string(kServerName) + ".");
}

} // namespace

plat::TCallReply CallTransferModule(TCallEnv& env, const plat::TCallRequest& request) {
    const auto it = Methods().find(request.Method);
    if (it == Methods().end())
        throw plat::EOperatorError("Método " + plat::Shown(request.Method) +
                                   " não disponível no módulo " + std::string(kServerName) + ".");
    CheckCall(request);
    const detail::TArgs args(request);
    CheckCompanies(env, *it->second.Signature, args);
    return it->second.Run(env, args);
}

// Follows the order of MethodTable.h, which the unordered map in Methods() does not keep.
std::vector<std::string_view> ServedMethods() {
    std::vector<std::string_view> names;
#define ZEP_METHOD(name) names.push_back(#name);
#include "appserver/detail/MethodTable.h"
#undef ZEP_METHOD
    return names;
}

} // namespace zep::server
