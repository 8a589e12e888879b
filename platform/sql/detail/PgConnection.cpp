// The PostgreSQL driver.

#include "platform/sql/Connection.h"
#include "platform/sql/detail/ParamScanner.h"
#include "platform/sql/detail/ResultTyping.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace plat {

namespace {

// Type OIDs of the built-in types (pg_type.oid; fixed across server versions).
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

struct TResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using TResult = std::unique_ptr<PGresult, TResultCloser>;

std::string Trimmed(const char* s) {
    std::string out = s ? s : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

void FieldTypeOf(Oid type, int typmod, TFieldDef& def) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        def.DataType = TFieldType::Integer;
        break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        def.DataType = TFieldType::Float;
        break;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        def.DataType = TFieldType::DateTime;
        break;
    case kVarchar:
    case kBpchar:
        def.DataType = TFieldType::String;
        // The type modifier of a character type is its length plus the 4-byte header size.
        def.Size = typmod >= 4 ? typmod - 4 : 0;
        break;
    default: // text, bool, unknown ('' AS X) and anything else arrive as their text
        def.DataType = TFieldType::String;
        break;
    }
}

// Unquoted names arrive folded to lower case; the statements write them in upper case.
std::string ColumnName(const char* name) {
    std::string s = name;
    bool lower = false;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z')
            return s;
        lower = lower || (c >= 'a' && c <= 'z');
    }
    return lower ? detail::UpperName(s) : s;
}

// The server's message and its detail ("Key (cdempresa)=(01) already exists."), without the
// severity prefix and the statement excerpt that the full report adds for a terminal.
std::string ErrorText(const PGresult* r) {
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary)
        return Trimmed(PQresultErrorMessage(r));
    std::string text = primary;
    if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
        text += "\n" + std::string(detail);
    return text;
}

// Notices ("relation already exists, skipping") are informational and not the operator's
// business; the default processor would write them to the standard error.
void IgnoreNotice(void*, const char*) {}

class TPgConnection final : public TDbConnection {
public:
    explicit TPgConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string msg = conn_ ? Trimmed(PQerrorMessage(conn_)) : "sem memória";
            PQfinish(conn_);
            throw ESqlError("Não foi possível conectar ao banco de dados: " + msg, "08001", 0);
        }
        PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
        try {
            SetUpSession();
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }

    ~TPgConnection() override { PQfinish(conn_); }

    TDbProduct Product() const override { return TDbProduct::PostgreSQL; }

    std::int64_t Execute(std::string_view sql, const TParams& params) override {
        TResult r = Run(sql, params);
        // A SELECT reports the rows it read, which are no change (SQLite says 0 there too).
        if (std::string_view(PQcmdStatus(r.get())).starts_with("SELECT"))
            return 0;
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    TResultSet Query(std::string_view sql, const TParams& params,
                     const std::vector<TFieldDef>& declared) override {
        TResult r = Run(sql, params);
        PGresult* res = r.get();
        const int n = PQnfields(res);
        const int rows = PQntuples(res);
        TResultSet out;
        out.Fields.reserve(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) {
            std::string name = ColumnName(PQfname(res, c));
            if (const TFieldDef* d = detail::FindDeclared(declared, name)) {
                out.Fields.push_back(*d);
                continue;
            }
            TFieldDef def(std::move(name));
            FieldTypeOf(PQftype(res, c), PQfmod(res, c), def);
            out.Fields.push_back(std::move(def));
        }
        out.Rows.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            auto& row = out.Rows.emplace_back();
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                const TFieldDef& def = out.Fields[static_cast<std::size_t>(c)];
                if (PQgetisnull(res, i, c)) {
                    row.emplace_back();
                    continue;
                }
                const std::string_view text(PQgetvalue(res, i, c),
                                            static_cast<std::size_t>(PQgetlength(res, i, c)));
                row.push_back(detail::ValueFromText(text, def.DataType, def.Name));
            }
        }
        return out;
    }

    void ExecScript(std::string_view sql) override {
        EnsureConnected();
        const std::string text(sql);
        TResult r(PQexec(conn_, text.c_str()));
        Check(r);
    }

    void Begin() override { StartTransaction(); }
    // Rows PostgreSQL reads are not locked against later writes of the same transaction the way
    // SQLite's deferred transactions are, so a plain BEGIN serves writers too.
    void BeginImmediate() override { StartTransaction(); }

    void Commit() override {
        if (!InTransaction() && !begun_)
            throw EDatabaseError("Não há transação aberta nesta conexão.");
        begun_ = false;
        // The connection may die without libpq having noticed yet: a transaction that is no
        // longer open on this connection was lost with it.
        const auto status = PQtransactionStatus(conn_);
        if (PQstatus(conn_) != CONNECTION_OK || status == PQTRANS_UNKNOWN ||
            status == PQTRANS_IDLE)
            FailLostTransaction();
        // COMMIT of a transaction that failed ends it with a rollback and reports success; the
        // caller must learn that its work was lost.
        const bool failed = status == PQTRANS_INERROR;
        // Never through EnsureConnected: a COMMIT on a reopened connection commits nothing and
        // would report success.
        TResult r(PQexec(conn_, "COMMIT"));
        Check(r);
        if (PQstatus(conn_) != CONNECTION_OK)
            FailLostTransaction();
        if (failed)
            throw ESqlError("A transação foi desfeita por um erro anterior.", "25P02", 0);
    }

    void Rollback() override {
        begun_ = false;
        if (InTransaction())
            ExecScript("ROLLBACK");
    }

    bool InTransaction() const override {
        const auto s = PQtransactionStatus(conn_);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    void SetBusyTimeout(int) override {}

private:
    [[noreturn]] void FailConnection() const {
        throw ESqlError(Trimmed(PQerrorMessage(conn_)), "08006", 0);
    }

    [[noreturn]] static void FailLostTransaction() {
        throw ESqlError("A conexão com o banco de dados foi perdida e a transação foi desfeita.",
                        "08006", 0);
    }

    void Check(const TResult& r) const {
        if (!r)
            FailConnection();
        const auto status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            return;
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        throw ESqlError(ErrorText(r.get()), state ? state : "", 0);
    }

    void StartTransaction() {
        if (InTransaction() || begun_)
            throw EDatabaseError("Já existe uma transação aberta nesta conexão.");
        ExecScript("BEGIN");
        begun_ = true;
    }

    void SetUpSession() {
        if (PQsetClientEncoding(conn_, "UTF8") != 0)
            FailConnection();
        TResult r(PQexec(conn_, "SET DateStyle TO ISO, YMD"));
        Check(r);
    }

    // The shell keeps one connection for its whole life, so a connection the server dropped is
    // opened again before the next statement, with the same connection string (session settings
    // belong there, as options='-c name=value'). Not inside a transaction: its work died with the
    // connection, and running the rest outside it would store half of it; the caller must roll
    // back first.
    void EnsureConnected() {
        if (PQstatus(conn_) == CONNECTION_OK)
            return;
        if (begun_)
            FailLostTransaction();
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw ESqlError("Não foi possível conectar ao banco de dados: " +
                                Trimmed(PQerrorMessage(conn_)),
                            "08001", 0);
        SetUpSession();
    }

    TResult Run(std::string_view sql, const TParams& params) {
        EnsureConnected();
        const auto scanned = detail::ScanNamedParams(sql, detail::TPlaceholderStyle::PostgreSQL);
        const auto values = detail::ParamsInOrder(scanned, params);
        std::vector<std::string> texts;
        std::vector<const char*> ptrs;
        texts.reserve(values.size());
        ptrs.reserve(values.size());
        for (const TParam* p : values) {
            if (p->IsNull()) {
                ptrs.push_back(nullptr);
            } else {
                texts.push_back(p->AsString());
                ptrs.push_back(texts.back().c_str());
            }
        }
        // No parameter types (OID 0): the server infers each from where it stands, so one text
        // serves a code column, `:P_X = 'T'`, INSTR(:P_LIST, col) and a date comparison alike.
        TResult r(PQexecParams(conn_, scanned.Text.c_str(), static_cast<int>(ptrs.size()), nullptr,
                               ptrs.data(), nullptr, nullptr, 0));
        Check(r);
        if (PQresultStatus(r.get()) == PGRES_EMPTY_QUERY)
            throw EDatabaseError("O comando SQL está vazio.");
        return r;
    }

    PGconn* conn_;
    /// Set by Begin until Commit or Rollback, also when the connection (and with it the
    /// server's transaction) is gone.
    bool begun_ = false;
};

} // namespace

std::unique_ptr<TDbConnection> OpenPostgreSQL(const std::string& conninfo) {
    return std::make_unique<TPgConnection>(conninfo);
}

} // namespace plat
