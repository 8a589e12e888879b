#pragma once
/// Typed calls of the remote data module, one per method, so the compiler checks each call's
/// arguments and their order. Every call also passes the signature check of CallServer.

#include "platform/net/NetConnection.h"

#include <string>
#include <string_view>

namespace zep {

/// The screens' view of the remote data module "Zep00700.rdmTransferContabil" over their
/// connection. Arguments the module always sends with the same text (the simulation indicator,
/// the empty text of the processing steps) are filled in here. Change arguments are a dataset's
/// change packet, or an empty text when the dataset has no changes (sent as the empty value).
///
/// Each method returns the server's reply as it comes; the caller passes it through the
/// library's reply check. By-reference texts receive the server's new value.
class TTransferContabilServer {
public:
    /// Codes and other texts; they are copied into the request.
    using TText = std::string_view;

    /// Calls go through `conn`, which must outlive this object.
    explicit TTransferContabilServer(plat::TNetConnection& conn) : conn_(conn) {}

    /// The connection the calls go through.
    plat::TNetConnection& Connection() const { return conn_; }

    /// Operation headers of a company and period (packet for `cdsTransferContabil`).
    plat::TRemoteValue GetTransContabil(TText company, plat::TDateTime start, plat::TDateTime end,
                                        std::string& stData);
    /// The period's register (`cdsRegTransContabil`): who included, processed and posted each
    /// operation and when, with its asset's figures before and after; an empty operation number
    /// gives every operation of the period.
    plat::TRemoteValue GetRegTransContabil(TText company, plat::TDateTime start,
                                           plat::TDateTime end, TText operation);
    /// The item of an operation (packet for `cdsItCapa`); the server may set the operation kind.
    plat::TRemoteValue GetItBem(TText company, TText operation, std::string& stTipoOper);
    /// The patrimony code of an asset (`cdsCdpatriBem`).
    plat::TRemoteValue GetCdPatrBem(TText company, TText asset);
    /// Especificação lines of an item (`cdsEspecOperaBem`).
    plat::TRemoteValue GetEspecItCapaOper(TText company, TText operation, TText item);
    /// Accounting entries of an operation (`cdsCtblCapaOpe`); the date travels as text.
    plat::TRemoteValue GetCtblItCapaOper(TText company, TText operationDate, TText asset);
    /// The next operation number of a company.
    plat::TRemoteValue PrxCapaOperaBem(TText company);
    /// The next item number of an operation.
    plat::TRemoteValue PrxItCapaOperaBem(TText company, TText operation);
    /// Stores a header's and an item's changes in one call, with the operation kind.
    plat::TRemoteValue SetTransContabil(std::string headerChanges, std::string itemChanges,
                                        std::string& operationKind);
    /// All operation types of a company (sent as mode "1" with an empty type code).
    plat::TRemoteValue GetTipoOperac(TText company);
    /// One operation type (sent as mode "2" with its code).
    plat::TRemoteValue GetTipoOperac(TText company, TText typeCode);
    /// Assets by patrimony code, "T" for all (`qryPesqNrBem`).
    plat::TRemoteValue PesqBemAtivo(TText company, TText patrimony);
    /// An asset's figures still to depreciate (`cdsFaltDep`).
    plat::TRemoteValue GetBemAtiv(TText company, TText asset);
    /// An asset's depreciation data (`cdsDeprBemAtivo`); the asset code goes by reference.
    plat::TRemoteValue GetDeprBem(std::string& asset, TText company);
    /// An asset's figures on both books with its group and dates (`cdsFigBemAtivo`,
    /// AssetFiguresLayout).
    plat::TRemoteValue GetFigBemAtiv(TText company, TText asset);
    /// Rate calculation for a new group and depreciation type (`cdsRetornaVal`).
    plat::TRemoteValue Calculo_ZEP(TText company, TText asset, TText newGroup, TText newDeprecType);
    /// A number above 0 when a transfer of the asset to the group exists.
    plat::TRemoteValue GetIxisteItem(TText newGroup, TText asset, TText company);
    /// Stores the changes of `cdsEspecOperaBem`.
    plat::TRemoteValue SetEspecOperaBem(std::string changes);
    /// Loads the especificação lines an operation type asks for.
    plat::TRemoteValue SetCarregaEspec(TText typeCode, TText company, TText operation, TText item,
                                       TText op);
    /// Validation reply for an especificação code (`cdsVdEspec`).
    plat::TRemoteValue GetVdEspec(TText company, TText characteristicCode, TText operation,
                                  TText item, TText typeCode);
    /// Stores the changes of `cdsCtblCapaOpe`.
    plat::TRemoteValue SetCtblItCapaoper(std::string changes);
    /// Ledger accounts for a debit/credit kind (`cdsContCtbl`).
    plat::TRemoteValue GetContCtbl(TText company, TText kind, TText operation, TText item);
    /// Standard histories of an account (`cdsHistPadr`).
    plat::TRemoteValue GetHistPadr(TText company, TText kind, TText operation, TText item,
                                   TText account);
    /// Validation reply for a ledger account (`cdsVdContCtbl`).
    plat::TRemoteValue GetVdContCtbl(TText company, TText kind, TText operation, TText item,
                                     TText account);
    /// Validation reply for a standard history (`cdsVdHistPadr`).
    plat::TRemoteValue GetVdHistPadr(TText company, TText kind, TText operation, TText item,
                                     TText account, TText historyCode);
    /// Validation reply for an accounting-entry order (`cdsVdNrSeqCtbl`).
    plat::TRemoteValue GetVdNrSeqCtbl(TText company, TText operation, TText item, TText entryOrder);
    /// Whether the asset depreciates on the accounting and fiscal books (`cdsBloqNDepr`).
    plat::TRemoteValue BloqNDeprec(TText company, TText asset);
    /// Processes an operation.
    plat::TRemoteValue SetProcessar(TText company, TText operation, TText responsible);
    /// Posts a processed operation to accounting.
    plat::TRemoteValue SetContabilizar(TText company, TText operation, TText responsible);
    /// Cancels the processing of an operation.
    plat::TRemoteValue SetCancelar(TText company, TText operation, TText responsible,
                                   TText closingType, std::string& stTipoOper);
    /// State of the accounting lot of the asset's month (`cdsVerificaLote`).
    plat::TRemoteValue GetVerificaSitlote(TText company, TText asset,
                                          plat::TDateTime firstDayOfMonth);
    /// Cancels the posting of an operation.
    plat::TRemoteValue SetCancelaContabiliza(TText company, TText operation, TText responsible);

private:
    plat::TNetConnection& conn_;
};

} // namespace zep
