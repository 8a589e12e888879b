// SetProcessar: processes a pending operation ("1" -> "2"). Every check of the screens is made
// again here, against the asset's figures as they stand under the lock: the batch run skips some
// of them, and the figures may have changed since the screen looked.

#include "appserver/Codes.h"
#include "appserver/detail/AccountingLot.h"
#include "appserver/detail/AssetSnapshot.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/OperationFigures.h"
#include "appserver/detail/Rates.h"
#include "appserver/detail/Wordings.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

#include <algorithm>
#include <cmath>

namespace zep::server::detail {
namespace {

using plat::TDateTime;
using plat::TValue;

// A missing figure counts as zero. Where null and zero mean different things, as with
// VRFALTADEPNOVO, the value itself must be tested instead.
double Number(const TValue& v) {
    return v.IsFloat() ? v.Float() : 0.0;
}

/// The last day of the month `months` after the month of `from`.
TDateTime EndOfMonthAfter(TDateTime from, int months) {
    const auto p = from.Decode();
    // Counts months from year 0 up to the month after the wanted one, whose first day less one day
    // is the result; leap years and year ends need no special case. From 15 November 2023 with 3
    // months: 24276 + 10 + 3 + 1 = 24290, which is 1 March 2024, so 29 February 2024.
    const int index = p.year * 12 + (p.month - 1) + months + 1;
    return TDateTime::Encode(index / 12, index % 12 + 1, 1).AddDays(-1);
}

/// The planned end once `left` months remain: counted from the last depreciation, or from the
/// start when the asset has not depreciated yet.
TValue PlannedEnd(const TOperationFigures& op, double left) {
    const auto& f = op.Figures();
    // A part of a month takes a whole one: 2.5 months left count as 3.
    const int months = static_cast<int>(std::ceil(left));
    const TValue& last = f.at("DTULTDEPBEM");
    if (last.IsDateTime())
        return TValue(EndOfMonthAfter(last.DateTime(), months));
    const TDateTime start = f.at("DTINIDEPRECBEM").DateTime();
    // The starting month is itself the first month depreciated, hence one less: a start on 10
    // January 2024 with 12 months left ends on 31 December 2024. The start is the lower bound of
    // the result.
    return TValue(std::max(start, EndOfMonthAfter(start, months - 1)));
}

// Checks an operation and works out the asset columns it changes, without writing to the database;
// ApplyProcessing does that afterwards. The code relies on Refuse not returning, since values are
// used right after the test that would refuse them. The operation is held by reference and must
// outlive the object.
class TProcessing {
public:
    TProcessing(TDatabase& db, const TOperationFigures& op) : db_(db), op_(op) {}

    TAssetChanges Run() {
        CheckCommon();
        // Any identification other than "09" is handled as a revaluation.
        if (op_.Ident() == "09")
            Transfer();
        else
            Revaluation();
        return changes_;
    }

private:
    void CheckCommon() {
        const auto& f = op_.Figures();
        if (op_.Situation() != kSituacaoPendente)
            op_.Refuse(Wording("Trans_J_Proc"));
        if (f.at("DTBAIXATOTABEMA").IsDateTime())
            op_.Refuse("o bem " + op_.Asset() + " foi baixado em " +
                       plat::DateToText(f.at("DTBAIXATOTABEMA").DateTime()) +
                       " e não pode ser processado");
        const TValue& last = f.at("DTULTDEPBEM");
        // Compared by day, so the time does not help: after a depreciation on 31 January, an
        // operation of that day at 15:00 is refused and one of 1 February passes. An asset not yet
        // depreciated has no such limit.
        if (last.IsDateTime() && op_.Date().DatePart() <= last.DateTime().DatePart())
            op_.Refuse(Wording("DTOPER_MAIOR"));
    }

    /// The group's periods and flags and, when given, the type's coefficient and incentive.
    struct TReference {
        // The coefficient of 1 and incentive of 0 are the neutral values that stay when no type is
        // given.
        double Months = 0, FiscalMonths = 0, Coefficient = 1, Incentive = 0;
        std::string Depreciates, DepreciatesFiscal;
    };
    // An unknown group returns nothing, leaving the wording of the refusal to the caller, while an
    // unknown type is refused here.
    std::optional<TReference> Reference(const std::string& group, const std::string& type) {
        const auto g = db_.QueryOne("SELECT QTMESDEPREGRBEM, QTMESDEPREFISC, IDDEPRECIAGRBEM, "
                                    "IDDEPRECIAFISC FROM GRUPOBEM WHERE CDEMPRESA = ? AND "
                                    "CDGRUPOBEM = ?",
                                    {TValue(op_.Company()), TValue(group)});
        if (!g)
            return std::nullopt;
        // The values follow the order in which TReference declares its fields.
        TReference r{Number((*g)[0]), Number((*g)[1]), 1, 0, (*g)[2].Text(), (*g)[3].Text()};
        if (!type.empty()) {
            const auto t = db_.QueryOne("SELECT NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC "
                                        "WHERE CDEMPRESA = ? AND CDTIPODEPREC = ?",
                                        {TValue(op_.Company()), TValue(type)});
            if (!t)
                op_.Refuse(Wording("TIPODEPREC_CAD"));
            r.Coefficient = Number((*t)[0]);
            r.Incentive = Number((*t)[1]);
        }
        return r;
    }

    void Transfer() {
        const auto& f = op_.Figures();
        const std::string group = Text(op_.ItemValue("CDGRUPOITCNOVO"));
        const std::string type = Text(op_.ItemValue("CDTIPDEPITCNOVO"));
        if (group.empty())
            op_.Refuse(Wording("GRUPOBEM_INF"));
        if (type.empty())
            op_.Refuse(Wording("TIPODEPREC_INF"));
        const auto ref = Reference(group, type);
        if (!ref || ref->Depreciates != "S")
            op_.Refuse(Wording("GRUPOBEM_CAD"));
        // Changing either the group or the type is enough; just keeping both is refused.
        if (group == f.at("CDGRUPOBEM").Text() && type == f.at("CDTIPODEPREC").Text())
            op_.Refuse(Wording("GRUPOBEM_DIFERENTE"));
        // The new period must exceed the months already depreciated: the group's, and the
        // item's, which is the one written.
        const double done = Number(f.at("QTMESJADEPBEM"));
        const double period = Number(op_.ItemValue("QTMESDEPITCNOVO"));
        // With 24 months done, a period of 24 is refused because nothing would remain, while 36
        // leaves 12.
        if (ref->Months <= done || period <= done)
            op_.Refuse(Wording("DEPR_>_VDUT"));
        const double left = period - done;
        // Unlike the accounting period, the fiscal one is not refused when it is already used up:
        // with 60 months against 72 done, the remaining months below become 0.
        const double fiscalPeriod = ref->FiscalMonths > 0 ? ref->FiscalMonths : 0.0;
        // The accounting rate is taken from the item, while the fiscal rate is calculated from the
        // group's fiscal months and the type's coefficient and incentive.
        changes_ = {
            {"CDGRUPOBEM", TValue(group)},
            {"CDTIPODEPREC", TValue(type)},
            {"VRTAXANODEPBEM", TValue(Number(op_.ItemValue("VRTAXDEPITCNOVO")))},
            {"QTMESDEPBEM", TValue(period)},
            {"QTMESFALTADBEM", TValue(left)},
            {"DTFINDEPBEM", PlannedEnd(op_, left)},
            {"QTMESDEPBEMFISC", TValue(fiscalPeriod)},
            {"QTMESFALTDBEMFIS",
             TValue(std::max(0.0, fiscalPeriod - Number(f.at("QTMESJADEPBEMFIS"))))},
            {"VRTXANODEPBEMFI",
             TValue(FiscalRate(ref->FiscalMonths, ref->Coefficient, ref->Incentive))},
        };
    }

    void Revaluation() {
        const auto& f = op_.Figures();
        // Selects which set of columns is checked and changed below; a closing other than "F"
        // means the accounting ones.
        const bool fiscal = op_.Closing() == "F";
        // Group and type stay: a stale new group or type on the item is not looked at.
        const auto ref = Reference(f.at("CDGRUPOBEM").Text(), std::string());
        if (!ref)
            op_.Refuse(Wording("GRUPOBEM_CAD"));
        if (!fiscal && ref->Depreciates != "S")
            op_.Refuse(Wording("Bem_NDep_C"));
        if (fiscal && ref->DepreciatesFiscal != "S")
            op_.Refuse(Wording("Bem_NDep_F"));
        const double life = Number(op_.ItemValue("QTMESDEPITCNOVO"));
        const TValue value = op_.ItemValue("VRFALTADEPNOVO");
        // Months of zero or less mean the life is not revalued, and a null value means the same
        // for the amount. A value of 0 is a real one and is accepted.
        if (life <= 0 && value.IsNull())
            op_.Refuse(Wording("VD_Reavaliação"));
        const char* leftColumn = fiscal ? "QTMESFALTDBEMFIS" : "QTMESFALTADBEM";
        const char* valueColumn = fiscal ? "VRFALTDEPBEMFIS" : "VRFALTADEPBEM";
        // A revaluation can shorten the remaining life or keep it, not extend it.
        if (life > Number(f.at(leftColumn)))
            op_.Refuse(Wording("VDNOVO>VDORI"));
        // Compared in cents so that noise in the last digits of a double does not refuse a value
        // equal to the current one.
        if (value.IsFloat() &&
            (value.Float() < 0 || CentsOf(value.Float()) > CentsOf(Number(f.at(valueColumn)))))
            op_.Refuse(Wording("VDNOVO>VDORI2"));
        // The rate is written in either case, even when just the value was revalued.
        changes_[fiscal ? "VRTXANODEPBEMFI" : "VRTAXANODEPBEM"] =
            TValue(Number(op_.ItemValue("VRTAXDEPITCNOVO")));
        // The total follows from the months done: 40 done and a new remaining life of 20 give a
        // period of 60. The planned end belongs to the accounting books and stays put in a fiscal
        // revaluation.
        if (life > 0) {
            const double done = Number(f.at(fiscal ? "QTMESJADEPBEMFIS" : "QTMESJADEPBEM"));
            changes_[leftColumn] = TValue(life);
            changes_[fiscal ? "QTMESDEPBEMFISC" : "QTMESDEPBEM"] = TValue(done + life);
            if (!fiscal)
                changes_["DTFINDEPBEM"] = PlannedEnd(op_, life);
        }
        // With 400 already depreciated and a new remaining value of 600, the accounting initial
        // value becomes 1000.
        if (value.IsFloat()) {
            changes_[valueColumn] = value;
            // The initial value follows, so that initial = depreciated + remaining still holds;
            // the fiscal books have no initial value of their own.
            if (!fiscal)
                changes_["VRINIDEPBEM"] = TValue(Number(f.at("VRJADEPBEMATIVO")) + value.Float());
        }
    }

    // Anything but text becomes empty, so the checks for a missing group or type also catch null.
    static std::string Text(const TValue& v) { return v.IsText() ? v.Text() : std::string(); }

    TDatabase& db_;
    const TOperationFigures& op_;
    // Maps an asset column to its new value; a column not entered here is not part of the change.
    TAssetChanges changes_;
};

/// A second accounting transfer of one asset and date in force would make the entries read by
/// date and asset ambiguous.
void RefuseSecondTransferOfTheDay(TDatabase& db, const TOperationFigures& op) {
    if (op.Ident() != "09" || op.Closing() != "C")
        return;
    // The range runs from midnight up to, but not including, the next midnight, so transfers at
    // different times of one day still meet. Pending ones do not count, and the operation's own
    // number is left out.
    const TDateTime day = op.Date().DatePart();
    const auto other = db.QueryOne(
        "SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ? AND "
        "IDIDENTCAPAOPER = '09' AND IDTIPOFECHAOPER = 'C' AND IDSITCAPAOPER IN (?, ?) AND "
        "DTCAPAOPEBEM >= ? AND DTCAPAOPEBEM < ? AND NRSEQCAPAOPEBEM <> ?",
        {TValue(op.Company()), TValue(op.Asset()), TValue(kSituacaoProcessado),
         TValue(kSituacaoLoteGerado), TValue(day), TValue(day.AddDays(1)), TValue(op.Number())});
    if (other)
        op.Refuse("a transferência contábil " + (*other)[0].Text() +
                  " do mesmo bem e da mesma "
                  "data já está processada; cancele-a antes de processar esta");
}

} // namespace

plat::TCallReply SetProcessar(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(2, kWidthNumero);
    const std::string responsible = args.Code(4, kWidthOperador);
    TWriteTransaction tx(env, args.Request());
    if (tx.Applied())
        return {};
    const TOperationFigures op(env.Db, company, number);
    // Every refusal, here and in the next call, comes before the first update of the asset or the
    // header.
    const TAssetChanges changes = TProcessing(env.Db, op).Run();
    RefuseSecondTransferOfTheDay(env.Db, op);
    const auto top = env.Db.QueryOne(
        "SELECT MAX(NRORDPROCBEM) FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
        {TValue(company), TValue(op.Asset())});
    // The order counts processings per asset. MAX is null for the first one, which gets 1.
    // SetCancelar clears the number, so after 1, 2 and 3 with 3 cancelled, the next processing
    // gets 3 again.
    const double order = (top && (*top)[0].IsFloat() ? (*top)[0].Float() : 0.0) + 1;
    ApplyProcessing(env.Db, op, changes);
    // SetCancelar empties these columns again, so one added here must be added there too.
    env.Db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = ?, NRORDPROCBEM = ?, CDOPEPROCCAPA = ?, "
                "DTPROCCAPAOPER = ?, CDRESPPROCCAPA = ? WHERE CDEMPRESA = ? AND "
                "NRSEQCAPAOPEBEM = ?",
                {TValue(kSituacaoProcessado), TValue(order), TValue(env.Operator),
                 TValue(plat::TClock::Now()), responsible.empty() ? TValue() : TValue(responsible),
                 TValue(company), TValue(number)});
    tx.Commit();
    return {};
}

} // namespace zep::server::detail
