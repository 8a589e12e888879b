// SetCtblItCapaoper: stores the changes of a processed accounting transfer's entries.

#include "appserver/Codes.h"
#include "appserver/detail/Ledger.h"
#include "appserver/detail/LineWrite.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Wordings.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {
namespace {

using plat::TValue;
using namespace write;

const TLineTable& EntryTable() {
    static const TLineTable table{
        "CTBLITCAPAOPER", EntryLayout(),
        "Lançamento",     "NRSEQCTBLITCAPA",
        "ordem",          {{"NRSEQCTBLITCAPA", kWidthOrdem}, {"CDHISTPADR", kWidthHistorico}}};
    return table;
}

class TEntryWriter : public TLineWriter {
public:
    explicit TEntryWriter(TCallEnv& env) : TLineWriter(env, EntryTable()) {}

private:
    // Entries belong to a transfer between processing and posting; once posted they are what
    // the lot holds, and a pending operation is posted from nothing yet.
    void CheckOperation(const TLockedOperation& op, const std::string& name) override {
        if (op.Ident != "09" || op.Closing != "C")
            Refuse(name, "somente transferências contábeis de fechamento contábil têm lançamentos "
                         "contábeis");
        if (op.Situation == kSituacaoLoteGerado)
            Refuse(name, "a operação já foi contabilizada (Lote Gerado): os lançamentos não podem "
                         "ser alterados");
        if (op.Situation != kSituacaoProcessado)
            Refuse(name, "os lançamentos contábeis são informados somente depois do processamento "
                         "da operação");
    }

    // The order of the screen's own checks before it posts an entry.
    void CheckLine(const TRecord& line, const TLockedOperation& op, const std::string& name,
                   bool inserting) override {
        const std::string order = TextOf(line, "NRSEQCTBLITCAPA");
        if (order.empty())
            Refuse(name, Wording("NRSEQCTBLOP_INF"));
        if (inserting &&
            db_.QueryOne("SELECT NRSEQCTBLITCAPA FROM CTBLITCAPAOPER WHERE CDEMPRESA = ? AND "
                         "NRSEQCAPAOPEBEM = ? AND NRSEQCTBLITCAPA = ?",
                         {TValue(op.Company), TValue(op.Number), TValue(order)}))
            Refuse(name, Wording("NRSEQCTBLOP_CAD"));
        const std::string side = TextOf(line, "IDTIPOOPERCONT");
        if (side.empty())
            Refuse(name, Wording("TIPO_INF"));
        const auto accounts = AccountsOfSide(side), histories = HistoriesOfSide(side);
        if (!accounts || !histories)
            Refuse(name, "tipo de conta inválido (" + side + "): use C (crédito) ou D (débito)");
        const std::string account = TextOf(line, "CDCONTCTBL");
        if (account.empty())
            Refuse(name, Wording("CONTCTBL_INF"));
        if (!db_.QueryOne(*accounts + " AND K.CDCONTCTBL = ?",
                          {TValue(op.Company), TValue(account)}))
            Refuse(name, Wording("CONTCTBL_N_CAD") + " (conta " + account + ")");
        // One entry per account on each side of an operation, the rule the validation's row
        // count tells the screen; the entry itself does not count.
        if (db_.QueryOne(std::string("SELECT E.NRSEQCTBLITCAPA") + kEntriesUsingAccount +
                             " AND E.NRSEQCTBLITCAPA <> ?",
                         {TValue(op.Company), TValue(op.Number), TValue(side), TValue(account),
                          TValue(order)}))
            Refuse(name, Wording("CONTCTBL_CAD") + " (conta " + account + ")");
        if (Value(line, "VRCONTCTBLITC").IsNull())
            Refuse(name, Wording("VALOR_INF"));
        const std::string history = TextOf(line, "CDHISTPADR");
        if (history.empty())
            Refuse(name, Wording("HISTPADR_INF"));
        if (!db_.QueryOne(*histories + " AND H.CDHISTPADR = ?",
                          {TValue(op.Company), TValue(account), TValue(history)}))
            Refuse(name, Wording("HISTPADR_N_CAD") + " (histórico " + history + ")");
    }
};

} // namespace

plat::TCallReply SetCtblItCapaoper(TCallEnv& env, const TArgs& args) {
    TEntryWriter(env).Run(args);
    return {};
}

} // namespace zep::server::detail
