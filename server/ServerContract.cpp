/*
 * Holds the table of remote methods with their parameters and replies, and checks calls against it
 * before they leave the client. CallServer passes the arguments to CheckServerCall, which has
 * FindCallFault compare them with the table and throws std::logic_error with the expected
 * signature on a mismatch; only a matching call reaches the connection. FindCallFault reports a
 * fault as data instead of throwing, so a caller can choose its own reaction and how strictly
 * value kinds must match. A change to a remote method's parameters has to be made in the table
 * too, or valid calls are refused.
 */
#include "server/ServerContract.h"

#include "records/OperationRecords.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zep {

namespace {

// Leaves the fixed text unset, which FindCallFault takes as free content; only Fixed fills it.
constexpr TParamSpec Text(std::string_view name) {
    return {name, TArgKind::Text};
}
constexpr TParamSpec Date(std::string_view name) {
    return {name, TArgKind::Date};
}
constexpr TParamSpec Changes(std::string_view name) {
    return {name, TArgKind::Changes};
}
// By-reference text is a kind of its own because FindCallFault also compares the way an argument
// is passed, not just its value.
constexpr TParamSpec Ref(std::string_view name) {
    return {name, TArgKind::RefText};
}
constexpr TParamSpec Fixed(std::string_view name, std::string_view text) {
    return {name, TArgKind::Text, text};
}

// The arguments that recur. The letter-like names follow the server's own: company, operation
// number, item number, internal asset code, debit/credit kind.
constexpr TParamSpec C = Text(kCompanyParam);
constexpr TParamSpec N = Text("operation");
constexpr TParamSpec I = Text("item");
constexpr TParamSpec A = Text("asset");
constexpr TParamSpec K = Text("entryKind");
// Calls that take this argument must send exactly the kSimulacao text; another text is reported as
// a FixedText fault.
constexpr TParamSpec R = Fixed("simulation", kSimulacao);
constexpr TParamSpec NoText = Fixed("empty", "");

// The words carry their article because CheckServerCall puts them straight after "is", as in
// "argument 2 (startDate) is a number".
const char* ValueKindName(const plat::TRemoteValue& v) {
    switch (v.GetKind()) {
    case plat::TRemoteValue::Kind::Empty:
        return "empty";
    case plat::TRemoteValue::Kind::Text:
        return "a text";
    case plat::TRemoteValue::Kind::Number:
        return "a number";
    case plat::TRemoteValue::Kind::Date:
        return "a date";
    case plat::TRemoteValue::Kind::Packet:
        return "a packet";
    }
    return "?";
}

// An exact match wants the very kind. A readable match lets a text parameter take anything but a
// packet, so a number, a date or an empty value passes, and lets a date parameter take an empty
// value or a text, whose content is not parsed here. Changes accept a packet or an empty value in
// both modes.
bool KindFits(TArgKind kind, const plat::TRemoteValue& v, TKindMatch match) {
    const bool readable = match == TKindMatch::Readable;
    switch (kind) {
    case TArgKind::Text:
    case TArgKind::RefText:
        return v.IsText() || (readable && !v.IsPacket());
    case TArgKind::Date:
        return v.IsDate() || (readable && (v.IsEmpty() || v.IsText()));
    case TArgKind::Changes:
        return v.IsPacket() || v.IsEmpty();
    }
    return false;
}

/// Whether a value is the fixed text of an argument; the empty value reads as the empty text.
bool IsFixedText(const plat::TRemoteValue& v, std::string_view fixed) {
    // A value that is neither text nor empty fails here even if KindFits let it through: the
    // number 5 under a readable match is still not a fixed text.
    return v.IsText() ? v.Text() == fixed : v.IsEmpty() && fixed.empty();
}

} // namespace

// Parameter order is the server's and is not uniform: GetDeprBem takes the asset before the
// company, GetBemAtiv the reverse. Two swapped texts still pass the check, so compare the order by
// hand when adding a call. Note also that GetCtblItCapaOper takes its operation date as a text,
// whereas the period methods take real dates.
const std::vector<TMethodSpec>& ServerMethods() {
    constexpr TReplyKind Packet = TReplyKind::Packet, Number = TReplyKind::Number,
                         None = TReplyKind::None, TextReply = TReplyKind::Text;
    static const std::vector<TMethodSpec> methods = {
        {"GetTransContabil",
         {C, Date("startDate"), Date("endDate"), Ref("stData")},
         Packet,
         "cdsTransferContabil"},
        // The period's register: an empty operation number is every operation of the period.
        {"GetRegTransContabil",
         {C, Date("startDate"), Date("endDate"), N},
         Packet,
         "cdsRegTransContabil"},
        {"GetItBem", {C, N, Ref("StTipoOper")}, Packet, "cdsItCapa"},
        {"GetCdPatrBem", {C, A}, Packet, "cdsCdpatriBem"},
        {"GetEspecItCapaOper", {C, N, I}, Packet, "cdsEspecOperaBem"},
        {"GetCtblItCapaOper", {C, Text("operationDate"), A}, Packet, "cdsCtblCapaOpe"},
        {"PrxCapaOperaBem", {C, R}, TextReply, {}, false},
        {"PrxItCapaOperaBem", {C, R, N}, TextReply, {}, false},
        {"SetTransContabil",
         {Changes("headerChanges"), Changes("itemChanges"), Ref("operationKind")},
         None},
        {"GetTipoOperac", {Text("mode"), C, Text("typeCode")}, Packet, "type dataset"},
        {"PesqBemAtivo", {C, Text("patrimony")}, Packet, "qryPesqNrBem"},
        {"GetBemAtiv", {C, A}, Packet, "cdsFaltDep"},
        {"GetDeprBem", {Ref("asset"), C}, Packet, "cdsDeprBemAtivo"},
        // An asset's figures on both books and its dates, for the projection of an operation
        // not stored yet (the batch's preview).
        {"GetFigBemAtiv", {C, A}, Packet, "cdsFigBemAtivo"},
        {"Calculo_ZEP", {C, A, Text("newGroup"), Text("newDeprecType")}, Packet, "cdsRetornaVal"},
        {"GetIxisteItem", {Text("newGroup"), A, C}, Number},
        {"SetEspecOperaBem", {Changes("changes")}, None},
        {"SetCarregaEspec", {Text("typeCode"), C, N, I, Text("operator")}, None},
        {"GetVdEspec",
         {C, Text("characteristicCode"), N, I, Text("typeCode")},
         Packet,
         "cdsVdEspec"},
        {"SetCtblItCapaoper", {Changes("changes")}, None},
        {"GetContCtbl", {C, K, N, I}, Packet, "cdsContCtbl"},
        {"GetHistPadr", {C, K, N, I, Text("account")}, Packet, "cdsHistPadr"},
        {"GetVdContCtbl", {C, K, N, I, Text("account")}, Packet, "cdsVdContCtbl"},
        {"GetVdHistPadr",
         {C, K, N, I, Text("account"), Text("historyCode")},
         Packet,
         "cdsVdHistPadr"},
        {"GetVdNrSeqCtbl", {C, N, I, Text("entryOrder")}, Packet, "cdsVdNrSeqCtbl"},
        {"BloqNDeprec", {C, A}, Packet, "cdsBloqNDepr"},
        {"SetProcessar", {C, NoText, N, R, Text("responsible")}, None},
        {"SetContabilizar", {C, NoText, N, R, Text("responsible")}, None},
        {"SetCancelar",
         {C, N, R, Text("responsible"), Text("closingType"), Ref("StTipoOper")},
         None},
        {"GetVerificaSitlote", {C, A, Date("firstDayOfMonth")}, Packet, "cdsVerificaLote"},
        {"SetCancelaContabiliza", {C, N, R, Text("responsible")}, None},
    };
    return methods;
}

// Names are compared exactly, including letter case. The pointer refers into the static table, so
// it stays valid for the rest of the program.
const TMethodSpec* FindServerMethod(std::string_view name) {
    for (const TMethodSpec& m : ServerMethods())
        if (m.Name == name)
            return &m;
    return nullptr;
}

std::optional<TCallFault> FindCallFault(std::string_view method,
                                        const std::vector<plat::TRemoteValue>& args,
                                        const std::vector<std::size_t>& byRef, TKindMatch match) {
    using TWhat = TCallFault::TWhat;
    // The method is looked up first because the remaining checks need its parameter list.
    const TMethodSpec* m = FindServerMethod(method);
    if (!m)
        return TCallFault{TWhat::NoSuchMethod};
    // Must precede the loop, which indexes the parameters by argument position. For this fault the
    // third value is the number of arguments given, while for the later ones it is a zero-based
    // position.
    if (args.size() != m->Params.size())
        return TCallFault{TWhat::Count, m, args.size()};
    // Stops at the first faulty argument, testing passing mode, then kind, then fixed text.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TParamSpec& p = m->Params[i];
        const bool isRef = std::find(byRef.begin(), byRef.end(), i) != byRef.end();
        // Catches both directions: GetItBem without a reference for its third argument fails at
        // position 2, and so does a reference given for a plain text.
        if (isRef != (p.Kind == TArgKind::RefText))
            return TCallFault{TWhat::Reference, m, i};
        if (!KindFits(p.Kind, args[i], match))
            return TCallFault{TWhat::Kind, m, i};
        if (p.Fixed && !IsFixedText(args[i], *p.Fixed))
            return TCallFault{TWhat::FixedText, m, i};
    }
    return std::nullopt;
}

const char* KindName(TArgKind kind) {
    switch (kind) {
    case TArgKind::Text:
        return "text";
    case TArgKind::Date:
        return "date";
    case TArgKind::Changes:
        return "changes";
    case TArgKind::RefText:
        return "text by reference";
    }
    return "?";
}

// Renders a method for the error text, quoting fixed texts after the kind: SetEspecOperaBem gives
// "SetEspecOperaBem(changes: changes)", and the simulation argument reads "simulation: text "R"".
std::string Signature(const TMethodSpec& m) {
    std::string s = std::string(m.Name) + "(";
    for (std::size_t i = 0; i < m.Params.size(); ++i) {
        const TParamSpec& p = m.Params[i];
        s += (i ? ", " : "") + std::string(p.Name) + ": " + KindName(p.Kind);
        if (p.Fixed)
            s += " \"" + std::string(*p.Fixed) + "\"";
    }
    return s + ")";
}

void CheckServerCall(std::string_view method, const std::vector<plat::TArg>& args) {
    // Splits the arguments into values and by-reference positions, the form FindCallFault takes,
    // so that it can also judge values that never were TArg objects.
    std::vector<plat::TRemoteValue> values;
    std::vector<std::size_t> byRef;
    values.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        values.push_back(args[i].Value());
        if (args[i].IsRef())
            byRef.push_back(i);
    }
    const std::optional<TCallFault> fault = FindCallFault(method, values, byRef);
    if (!fault)
        return;
    using TWhat = TCallFault::TWhat;
    // Handled apart because this fault carries no method, so the dereference below would be
    // invalid.
    if (fault->What == TWhat::NoSuchMethod)
        throw std::logic_error("remote call " + std::string(method) +
                               ": the remote data module has no such method");
    const TMethodSpec& m = *fault->Method;
    std::string why;
    // Arg is a count here and not a position, so it must not be used to index the values. Two
    // arguments to SetEspecOperaBem give "2 arguments given; expected SetEspecOperaBem(changes:
    // changes)".
    if (fault->What == TWhat::Count) {
        why = std::to_string(fault->Arg) + " arguments given";
    } else {
        const std::size_t i = fault->Arg;
        const plat::TRemoteValue& v = values[i];
        // Positions are zero-based internally and shown from 1 in the message.
        why = "argument " + std::to_string(i + 1) + " (" + std::string(m.Params[i].Name) + ")";
        if (fault->What == TWhat::Reference)
            why += args[i].IsRef() ? " passed by reference" : " not passed by reference";
        else if (fault->What == TWhat::Kind)
            why += std::string(" is ") + ValueKindName(v);
        else
            why += " is \"" + v.Text() + "\"";
    }
    throw std::logic_error("remote call " + std::string(m.Name) + ": " + why + "; expected " +
                           Signature(m));
}

plat::TRemoteValue CallServer(plat::TNetConnection& conn, std::string_view method,
                              std::vector<plat::TArg> args) {
    // The check only reads the arguments, so they can still be moved into the call afterwards.
    // When it throws, the connection has not been used.
    CheckServerCall(method, args);
    return conn.Call(method, std::move(args));
}

} // namespace zep
