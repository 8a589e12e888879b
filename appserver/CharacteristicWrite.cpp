// SetEspecOperaBem: stores the changes of an item's especificação lines while its operation is
// pending.

#include "appserver/Codes.h"
#include "appserver/detail/LineWrite.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Wordings.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {
namespace {

using plat::TValue;
using namespace write;

const TLineTable& CharacteristicLineTable() {
    // The static is built on the first call and lives until the program ends, so the reference
    // handed to every writer stays valid; C++ guards that first initialisation between threads.
    static const TLineTable table{"ESPECITCAPAOPER", CharacteristicLineLayout(),
                                  "Especificação",   "CDESPECIFICABEM",
                                  "especificação",   {{"CDESPECIFICABEM", kWidthCodigo}}};
    return table;
}

/// The typed field that holds the value of each kind of especificação.
struct TKindField {
    const char* Kind;
    const char* Column;
};
// Each kind owns exactly one column. CheckLine walks the whole array, so a kind added here also
// makes its column one that lines of the other kinds must leave null.
constexpr TKindField kKindFields[] = {
    {"01", "DTESPECITCAPAOP"}, {"02", "VRESPECITCAPAOP"}, {"03", "DSESPECITCAPAOP"}};

// Null, the empty text and a text of spaces only are blank. A number or a date never is, so a
// value of 0 counts as filled in.
bool Blank(const TValue& v) {
    return v.IsNull() || (v.IsText() && v.TextView().find_first_not_of(' ') == std::string::npos);
}

class TCharacteristicLineWriter : public TLineWriter {
public:
    explicit TCharacteristicLineWriter(TCallEnv& env)
        : TLineWriter(env, CharacteristicLineTable()) {}

private:
    void CheckOperation(const TLockedOperation& op, const std::string& name) override {
        if (op.Situation != kSituacaoPendente)
            Refuse(name, "as especificações só podem ser alteradas enquanto a operação está "
                         "pendente");
    }

    // The checks run from the code to its value: a code is given, it is registered for the
    // operation's type, it is not yet on the item, and the columns fit its kind. For kind "02",
    // VRESPECITCAPAOP must be filled while DTESPECITCAPAOP and DSESPECITCAPAOP must be null.
    void CheckLine(const TRecord& line, const TLockedOperation& op, const std::string& name,
                   bool inserting) override {
        const std::string code = TextOf(line, "CDESPECIFICABEM");
        if (code.empty())
            Refuse(name, Wording("ESPEC_INF"));
        // The kind is the registered one, not the display copy the packet carries.
        const auto registered = db_.QueryOne(
            "SELECT E.IDESPECIFICABEM FROM ESPECTIPOOPER T JOIN ESPECIFICABEM E ON E.CDEMPRESA = "
            "T.CDEMPRESA AND E.CDESPECIFICABEM = T.CDESPECIFICABEM WHERE T.CDEMPRESA = ? AND "
            "T.CDTIPOOPERBEM = ? AND T.CDESPECIFICABEM = ?",
            {TValue(op.Company), TValue(op.Type), TValue(code)});
        // The kind is read from this row further down, which relies on Refuse not returning.
        if (!registered)
            Refuse(name, Wording("ESPEC_N_CAD") + " (tipo de operação " + op.Type + ")");
        // Only an insert looks for a duplicate: a change to a stored line would find that very
        // line and be refused.
        if (inserting &&
            db_.QueryOne("SELECT CDESPECIFICABEM FROM ESPECITCAPAOPER WHERE CDEMPRESA = ? AND "
                         "NRSEQCAPAOPEBEM = ? AND NRSEQITCAPAOPE = ? AND CDESPECIFICABEM = ?",
                         {TValue(op.Company), TValue(op.Number), TValue(op.Item), TValue(code)}))
            Refuse(name, Wording("ESPEC_CAD"));
        const std::string kind = Text((*registered)[0]);
        for (const TKindField& f : kKindFields) {
            const bool own = kind == f.Kind;
            if (own && Blank(Value(line, f.Column)))
                Refuse(name, Wording("VALOR_INF"));
            // Stricter than the test of the own column: here even an empty text is refused, since
            // only null passes.
            if (!own && !Value(line, f.Column).IsNull())
                Refuse(name, std::string("o campo ") + f.Column +
                                 " deve ficar vazio numa especificação do tipo " + kind);
        }
    }
};

} // namespace

plat::TCallReply SetEspecOperaBem(TCallEnv& env, const TArgs& args) {
    TCharacteristicLineWriter(env).Run(args);
    return {};
}

} // namespace zep::server::detail
