/*
 * Turns typed calls into positional argument lists and sends them by method name over the single
 * connection held in conn_. Each wrapper builds its list with Arg for values, Ref for a caller's
 * variable the server may rewrite, and PacketArg for change packets, then hands it to CallServer.
 * CallServer compares count, kind, by-reference positions and fixed texts with the signature
 * first, so a wrapper out of step with its signature throws std::logic_error and sends nothing.
 * Replies go back uninterpreted. No state is kept between calls, so any order among operations is
 * up to the caller.
 */
#include "server/TransferContabilServer.h"

#include "records/OperationRecords.h"
#include "server/ServerContract.h"

namespace zep {

using plat::Arg;
using plat::PacketArg;
using plat::Ref;
using plat::TRemoteValue;

namespace {

// Kept in one place because the signature check compares a fixed argument's text as well as its
// kind. Its position differs from method to method.
plat::TArg Simulation() {
    return Arg(kSimulacao);
}

} // namespace

// stData must go through Ref: a plain Arg in a by-reference position is a fault even when the text
// is the same.
TRemoteValue TTransferContabilServer::GetTransContabil(TText company, plat::TDateTime start,
                                                       plat::TDateTime end, std::string& stData) {
    return CallServer(conn_, "GetTransContabil", {Arg(company), Arg(start), Arg(end), Ref(stData)});
}

// An empty operation still travels as a fourth argument, an empty text, because leaving it out
// would fail the argument count.
TRemoteValue TTransferContabilServer::GetRegTransContabil(TText company, plat::TDateTime start,
                                                          plat::TDateTime end, TText operation) {
    return CallServer(conn_, "GetRegTransContabil",
                      {Arg(company), Arg(start), Arg(end), Arg(operation)});
}

TRemoteValue TTransferContabilServer::GetItBem(TText company, TText operation,
                                               std::string& stTipoOper) {
    return CallServer(conn_, "GetItBem", {Arg(company), Arg(operation), Ref(stTipoOper)});
}

TRemoteValue TTransferContabilServer::GetCdPatrBem(TText company, TText asset) {
    return CallServer(conn_, "GetCdPatrBem", {Arg(company), Arg(asset)});
}

TRemoteValue TTransferContabilServer::GetEspecItCapaOper(TText company, TText operation,
                                                         TText item) {
    return CallServer(conn_, "GetEspecItCapaOper", {Arg(company), Arg(operation), Arg(item)});
}

// operationDate is a text here, unlike the TDateTime periods above, so it goes out exactly as the
// caller formatted it. A date value in its place would be a fault of kind.
TRemoteValue TTransferContabilServer::GetCtblItCapaOper(TText company, TText operationDate,
                                                        TText asset) {
    return CallServer(conn_, "GetCtblItCapaOper", {Arg(company), Arg(operationDate), Arg(asset)});
}

// The reply is a zero-padded text and not a packet, so turning it into a number would lose its
// leading zeros.
TRemoteValue TTransferContabilServer::PrxCapaOperaBem(TText company) {
    return CallServer(conn_, "PrxCapaOperaBem", {Arg(company), Simulation()});
}

// The indicator sits between company and operation here, not at the end.
TRemoteValue TTransferContabilServer::PrxItCapaOperaBem(TText company, TText operation) {
    return CallServer(conn_, "PrxItCapaOperaBem", {Arg(company), Simulation(), Arg(operation)});
}

// The packets are this method's own copies, so moving them on spares a second copy. Header comes
// before item: both are packets, and position alone tells them apart.
TRemoteValue TTransferContabilServer::SetTransContabil(std::string headerChanges,
                                                       std::string itemChanges,
                                                       std::string& operationKind) {
    return CallServer(conn_, "SetTransContabil",
                      {PacketArg(std::move(headerChanges)), PacketArg(std::move(itemChanges)),
                       Ref(operationKind)});
}

// All three arguments are sent in both modes. For company "01" this overload sends "1", "01", "",
// while the other with type "05" sends "2", "01", "05".
TRemoteValue TTransferContabilServer::GetTipoOperac(TText company) {
    return CallServer(conn_, "GetTipoOperac", {Arg("1"), Arg(company), Arg("")});
}

// An empty typeCode still goes out as mode "2"; it does not turn into the request for all types.
TRemoteValue TTransferContabilServer::GetTipoOperac(TText company, TText typeCode) {
    return CallServer(conn_, "GetTipoOperac", {Arg("2"), Arg(company), Arg(typeCode)});
}

TRemoteValue TTransferContabilServer::PesqBemAtivo(TText company, TText patrimony) {
    return CallServer(conn_, "PesqBemAtivo", {Arg(company), Arg(patrimony)});
}

TRemoteValue TTransferContabilServer::GetBemAtiv(TText company, TText asset) {
    return CallServer(conn_, "GetBemAtiv", {Arg(company), Arg(asset)});
}

// The asset comes first and by reference, so the caller's variable may hold another text
// afterwards. A caller that still needs the original code should pass a copy.
TRemoteValue TTransferContabilServer::GetDeprBem(std::string& asset, TText company) {
    return CallServer(conn_, "GetDeprBem", {Ref(asset), Arg(company)});
}

TRemoteValue TTransferContabilServer::GetFigBemAtiv(TText company, TText asset) {
    return CallServer(conn_, "GetFigBemAtiv", {Arg(company), Arg(asset)});
}

TRemoteValue TTransferContabilServer::Calculo_ZEP(TText company, TText asset, TText newGroup,
                                                  TText newDeprecType) {
    return CallServer(conn_, "Calculo_ZEP",
                      {Arg(company), Arg(asset), Arg(newGroup), Arg(newDeprecType)});
}

// The order is group, asset, company, the reverse of the usual company first. All three are texts,
// so the check of kinds would not notice a swap.
TRemoteValue TTransferContabilServer::GetIxisteItem(TText newGroup, TText asset, TText company) {
    return CallServer(conn_, "GetIxisteItem", {Arg(newGroup), Arg(asset), Arg(company)});
}

TRemoteValue TTransferContabilServer::SetEspecOperaBem(std::string changes) {
    return CallServer(conn_, "SetEspecOperaBem", {PacketArg(std::move(changes))});
}

// The type code leads and company comes second, whereas GetVdEspec starts with company and ends
// with the type code.
TRemoteValue TTransferContabilServer::SetCarregaEspec(TText typeCode, TText company,
                                                      TText operation, TText item, TText op) {
    return CallServer(conn_, "SetCarregaEspec",
                      {Arg(typeCode), Arg(company), Arg(operation), Arg(item), Arg(op)});
}

TRemoteValue TTransferContabilServer::GetVdEspec(TText company, TText characteristicCode,
                                                 TText operation, TText item, TText typeCode) {
    return CallServer(
        conn_, "GetVdEspec",
        {Arg(company), Arg(characteristicCode), Arg(operation), Arg(item), Arg(typeCode)});
}

// The server name has a small "o" in "Capaoper", unlike GetCtblItCapaOper. Method names are
// matched with their case, so the two spellings must stay different.
TRemoteValue TTransferContabilServer::SetCtblItCapaoper(std::string changes) {
    return CallServer(conn_, "SetCtblItCapaoper", {PacketArg(std::move(changes))});
}

// This list of four is the stem of the account and history calls below: GetHistPadr and
// GetVdContCtbl append the account, and GetVdHistPadr appends the account and then the history
// code.
TRemoteValue TTransferContabilServer::GetContCtbl(TText company, TText kind, TText operation,
                                                  TText item) {
    return CallServer(conn_, "GetContCtbl", {Arg(company), Arg(kind), Arg(operation), Arg(item)});
}

TRemoteValue TTransferContabilServer::GetHistPadr(TText company, TText kind, TText operation,
                                                  TText item, TText account) {
    return CallServer(conn_, "GetHistPadr",
                      {Arg(company), Arg(kind), Arg(operation), Arg(item), Arg(account)});
}

TRemoteValue TTransferContabilServer::GetVdContCtbl(TText company, TText kind, TText operation,
                                                    TText item, TText account) {
    return CallServer(conn_, "GetVdContCtbl",
                      {Arg(company), Arg(kind), Arg(operation), Arg(item), Arg(account)});
}

TRemoteValue TTransferContabilServer::GetVdHistPadr(TText company, TText kind, TText operation,
                                                    TText item, TText account, TText historyCode) {
    return CallServer(
        conn_, "GetVdHistPadr",
        {Arg(company), Arg(kind), Arg(operation), Arg(item), Arg(account), Arg(historyCode)});
}

TRemoteValue TTransferContabilServer::GetVdNrSeqCtbl(TText company, TText operation, TText item,
                                                     TText entryOrder) {
    return CallServer(conn_, "GetVdNrSeqCtbl",
                      {Arg(company), Arg(operation), Arg(item), Arg(entryOrder)});
}

TRemoteValue TTransferContabilServer::BloqNDeprec(TText company, TText asset) {
    return CallServer(conn_, "BloqNDeprec", {Arg(company), Arg(asset)});
}

// The second argument is a fixed empty text, not the empty value, which the check refuses where a
// text belongs. SetContabilizar sends an identical list, so only the method name separates
// processing from posting.
TRemoteValue TTransferContabilServer::SetProcessar(TText company, TText operation,
                                                   TText responsible) {
    return CallServer(conn_, "SetProcessar",
                      {Arg(company), Arg(""), Arg(operation), Simulation(), Arg(responsible)});
}

TRemoteValue TTransferContabilServer::SetContabilizar(TText company, TText operation,
                                                      TText responsible) {
    return CallServer(conn_, "SetContabilizar",
                      {Arg(company), Arg(""), Arg(operation), Simulation(), Arg(responsible)});
}

// Unlike SetProcessar there is no empty text after company, so operation is second and the
// indicator third.
TRemoteValue TTransferContabilServer::SetCancelar(TText company, TText operation, TText responsible,
                                                  TText closingType, std::string& stTipoOper) {
    return CallServer(conn_, "SetCancelar",
                      {Arg(company), Arg(operation), Simulation(), Arg(responsible),
                       Arg(closingType), Ref(stTipoOper)});
}

// The date is sent as given; the caller must already have reduced it to the first day of the
// month.
TRemoteValue TTransferContabilServer::GetVerificaSitlote(TText company, TText asset,
                                                         plat::TDateTime firstDayOfMonth) {
    return CallServer(conn_, "GetVerificaSitlote",
                      {Arg(company), Arg(asset), Arg(firstDayOfMonth)});
}

// Takes the same first four arguments as SetCancelar, without a closing type or a by-reference
// text.
TRemoteValue TTransferContabilServer::SetCancelaContabiliza(TText company, TText operation,
                                                            TText responsible) {
    return CallServer(conn_, "SetCancelaContabiliza",
                      {Arg(company), Arg(operation), Simulation(), Arg(responsible)});
}

} // namespace zep
