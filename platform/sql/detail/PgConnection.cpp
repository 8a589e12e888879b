// The PostgreSQL driver.

#include "platform/data/ActiveWait.h"
#include "platform/data/Format.h"
#include "platform/sql/Connection.h"
#include "platform/sql/detail/ParamScanner.h"
#include "platform/sql/detail/ResultTyping.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <poll.h>
#include <sys/socket.h>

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

// Connection settings a connection string may override. A database that does not answer must
// not hold the caller for long: the connection attempt is bounded, and keepalives and the TCP
// user timeout notice a peer that vanished without closing.
const char* const kDefaultKeywords[] = {"connect_timeout",  "keepalives",
                                        "keepalives_idle",  "keepalives_interval",
                                        "keepalives_count", "tcp_user_timeout"};
const char* const kDefaultValues[] = {"5", "1", "10", "5", "3", "15000"};

// `timeoutSeconds`, when given, overrides the connection string's own limit.
PGconn* Connect(const std::string& conninfo, std::optional<int> timeoutSeconds = std::nullopt) {
    constexpr std::size_t n = std::size(kDefaultKeywords);
    const char* keywords[n + 3];
    const char* values[n + 3];
    for (std::size_t i = 0; i < n; ++i) {
        keywords[i] = kDefaultKeywords[i];
        values[i] = kDefaultValues[i];
    }
    // Expanded last, so what the connection string says wins over the defaults.
    keywords[n] = "dbname";
    values[n] = conninfo.c_str();
    keywords[n + 1] = values[n + 1] = nullptr;
    const std::string timeout = timeoutSeconds ? std::to_string(*timeoutSeconds) : "";
    if (timeoutSeconds) {
        keywords[n + 1] = "connect_timeout";
        values[n + 1] = timeout.c_str();
        keywords[n + 2] = values[n + 2] = nullptr;
    }
    return PQconnectdbParams(keywords, values, 1);
}

// After a statement was asked to stop, how long the server has to answer before the connection
// is taken for hung and closed.
constexpr auto kCancelGrace = std::chrono::milliseconds(2000);
// Cancel requests still waiting for a server; past this many a hung server gets no more.
constexpr int kMaxPendingCancels = 8;
std::atomic<int> gPendingCancels{0};

// Notices ("relation already exists, skipping") are informational and not the operator's
// business; the default processor would write them to the standard error.
void IgnoreNotice(void*, const char*) {}

class TPgConnection final : public TDbConnection {
public:
    TPgConnection(const std::string& conninfo, std::string sessionSql)
        : conn_(Connect(conninfo)), conninfo_(conninfo), sessionSql_(std::move(sessionSql)) {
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
        return ChangedRows(Run(sql, params));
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

    std::int64_t ExecuteValues(std::string_view sql, const std::vector<TValue>& values) override {
        const TParamTexts texts(values);
        SendPrepared(sql, texts.Pointers, false);
        TResult r = Last();
        return ChangedRows(r);
    }

    void QueryEach(std::string_view sql, const std::vector<TValue>& values,
                   const TRowFn& fn) override {
        // Rows arrive one at a time (single-row mode), so a large result is never held whole.
        const TParamTexts texts(values);
        SendPrepared(sql, texts.Pointers, true);
        TStreaming streaming(streaming_);
        std::vector<TFieldDef> columns;
        std::vector<TValue> row;
        while (TResult r = Next()) {
            const auto status = PQresultStatus(r.get());
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
                continue;
            if (status != PGRES_SINGLE_TUPLE) {
                Drain();
                Check(r);
            }
            if (columns.empty()) {
                for (int c = 0; c < PQnfields(r.get()); ++c) {
                    FieldTypeOf(PQftype(r.get(), c), 0, columns.emplace_back(PQfname(r.get(), c)));
                }
                row.resize(columns.size());
            }
            for (std::size_t c = 0; c < columns.size(); ++c)
                row[c] = StoredValue(r.get(), static_cast<int>(c), columns[c]);
            try {
                fn(row);
            } catch (...) {
                // The rest of the rows are not wanted: stop the statement rather than read them.
                Cancel();
                Drain();
                throw;
            }
        }
    }

    void ExecScript(std::string_view sql) override { RunScript(sql, true); }

    void Begin() override { StartTransaction(); }
    // Rows PostgreSQL reads are not locked against later writes of the same transaction the way
    // SQLite's deferred transactions are, so a plain BEGIN serves writers too.
    void BeginImmediate() override { StartTransaction(); }

    void Commit() override {
        NotWhileStreaming();
        AwaitCancel();
        if (!InTransaction() && !begun_)
            throw EDatabaseMisuse("Não há transação aberta nesta conexão.");
        begun_ = false;
        // The connection may die without libpq having noticed yet: a transaction that is no
        // longer open on this connection was lost with it.
        const auto status = PQtransactionStatus(conn_);
        if (PQstatus(conn_) != CONNECTION_OK || status == PQTRANS_UNKNOWN || status == PQTRANS_IDLE)
            FailLostTransaction();
        // COMMIT of a transaction that failed ends it with a rollback and reports success; the
        // caller must learn that its work was lost.
        const bool failed = status == PQTRANS_INERROR;
        // A call out of time must not commit: the caller then rolls back.
        CheckDeadline();
        // Never through EnsureConnected: a COMMIT on a reopened connection commits nothing and
        // would report success.
        // Sent and read like any statement, so a server that hangs cannot hold the caller.
        if (!PQsendQuery(conn_, "COMMIT"))
            FailLostTransaction();
        timed_ = false;
        TResult r = Next();
        Drain();
        // Once COMMIT is out, a connection that breaks (or is closed as hung, as when the wait
        // for a synchronous standby outlasts the deadline) leaves the outcome open: the server
        // may have committed. Only an answer on a live connection tells.
        if (PQstatus(conn_) != CONNECTION_OK || abandoned_)
            FailCommitUnknown();
        Check(r);
        if (failed)
            throw ESqlError("A transação foi desfeita por um erro anterior.", "25P02", 0);
    }

    void Rollback() override {
        begun_ = false;
        // Past the deadline too: undoing the work is what a late call needs.
        if (!InTransaction())
            return;
        try {
            RunScript("ROLLBACK", false);
        } catch (const ESqlError&) {
            // A connection lost meanwhile took its transaction with it: nothing is left to undo.
            if (PQstatus(conn_) == CONNECTION_OK)
                throw;
        }
    }

    bool InTransaction() const override {
        const auto s = PQtransactionStatus(conn_);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    void SetBusyTimeout(int) override {}

    void SetDeadline(TDeadline deadline) override { deadline_ = deadline; }

private:
    /// Marks the connection busy with a streamed read for as long as its rows are handed out.
    struct TStreaming {
        explicit TStreaming(bool& flag) : Flag(flag) { Flag = true; }
        ~TStreaming() { Flag = false; }
        TStreaming(const TStreaming&) = delete;
        TStreaming& operator=(const TStreaming&) = delete;
        bool& Flag;
    };

    // The connection reads one result at a time: a statement sent while a streamed read is
    // still handing out its rows would end that read early and leave its caller with part of
    // the rows as if they were all.
    void NotWhileStreaming() const {
        if (streaming_)
            throw std::logic_error("A statement was run on a PostgreSQL connection while it "
                                   "streamed the rows of another; read those rows with Query "
                                   "first.");
    }

    [[noreturn]] void FailConnection() const {
        if (abandoned_)
            FailHung();
        throw ESqlError(Trimmed(PQerrorMessage(conn_)), "08006", 0);
    }

    [[noreturn]] static void FailHung() {
        throw ESqlError("O banco de dados não respondeu dentro do tempo limite; a conexão foi "
                        "encerrada.",
                        "57014", 0);
    }

    [[noreturn]] static void FailCommitUnknown() {
        throw ESqlError("A conexão com o banco de dados caiu depois do COMMIT; não se sabe se a "
                        "transação foi gravada.",
                        "08007", 0);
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
        // A server that went away mid-statement leaves an error without SQLSTATE.
        if (PQstatus(conn_) != CONNECTION_OK)
            FailConnection();
        auto field = [&](int code) {
            const char* v = PQresultErrorField(r.get(), code);
            return std::string(v ? v : "");
        };
        throw ESqlError(ErrorText(r.get()), field(PG_DIAG_SQLSTATE), 0,
                        field(PG_DIAG_CONSTRAINT_NAME), field(PG_DIAG_COLUMN_NAME));
    }

    void CheckDeadline() const {
        if (deadline_ && std::chrono::steady_clock::now() > *deadline_)
            throw ESqlError("O tempo limite do comando se esgotou.", "57014", 0);
    }

    /// Sends one statement (nullptr values are NULL); its results are read with Next.
    void Send(const std::string& text, const std::vector<const char*>& values, bool singleRow) {
        EnsureConnected();
        CheckDeadline();
        // No parameter types (OID 0): the server infers each from where it stands, so one text
        // serves a code column, `:P_X = 'T'`, INSTR(:P_LIST, col) and a date comparison alike.
        if (!PQsendQueryParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0))
            FailConnection();
        if (singleRow)
            PQsetSingleRowMode(conn_);
        timed_ = true;
    }

    /// Sends a positional statement through its prepared form, made at its first run: the
    /// server runs the same few statements over and over, and parsing and planning each again
    /// costs more than the round trip.
    void SendPrepared(std::string_view sql, const std::vector<const char*>& values,
                      bool singleRow) {
        EnsureConnected();
        CheckDeadline();
        const std::string& name = Prepared(sql);
        if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0))
            FailConnection();
        if (singleRow)
            PQsetSingleRowMode(conn_);
        timed_ = true;
    }

    const std::string& Prepared(std::string_view sql) {
        if (auto it = prepared_.find(sql); it != prepared_.end())
            return it->second;
        // A client that builds statements without end must not fill the session without end.
        if (prepared_.size() >= 256) {
            TResult r(PQexec(conn_, "DEALLOCATE ALL"));
            if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK)
                prepared_.clear();
        }
        const auto scanned =
            detail::ScanPositionalParams(sql, detail::TPlaceholderStyle::PostgreSQL);
        std::string name = "zp" + std::to_string(++preparedCount_);
        TResult r(PQprepare(conn_, name.c_str(), scanned.Text.c_str(), 0, nullptr));
        Check(r);
        return prepared_.emplace(std::string(sql), std::move(name)).first->second;
    }

    /// The next result of the statement sent (null after the last). Past the deadline the server
    /// is asked to cancel the statement, which then ends with SQLSTATE 57014. A server that does
    /// not answer within kCancelGrace after that (or after the deadline, for a statement not
    /// subject to it, a rollback) is hung: the connection is closed, which fails the statement.
    /// The reply is looked for without sleeping first (TActiveWait).
    TResult Next() {
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> giveUp;
        if (deadline_)
            giveUp = std::max(Clock::now(), *deadline_) + kCancelGrace;
        if (PQisBusy(conn_))
            active_.Try([&] {
                pollfd p{PQsocket(conn_), POLLIN, 0};
                return poll(&p, 1, 0) != 0;
            });
        while (PQisBusy(conn_)) {
            int wait = -1;
            if (deadline_) {
                const auto now = Clock::now();
                if (timed_ && now >= *deadline_) {
                    Cancel();
                    continue;
                }
                if (now >= *giveUp) {
                    Abandon();
                    break;
                }
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    (timed_ ? *deadline_ : *giveUp) - now);
                wait = static_cast<int>(std::min<long long>(left.count(), 60000));
            }
            pollfd p{PQsocket(conn_), POLLIN, 0};
            const int rc = poll(&p, 1, wait);
            if (rc < 0 && errno != EINTR)
                break;
            if (rc > 0 && !PQconsumeInput(conn_))
                break; // the connection is gone: PQgetResult reports it
        }
        TResult r(PQgetResult(conn_));
        if (!r)
            timed_ = false;
        return r;
    }

    // The request goes out on a connection of its own, which a hung server would never answer:
    // it is sent from a thread of its own so this one goes on waiting for the statement.
    void Cancel() {
        timed_ = false;
        if (gPendingCancels.fetch_add(1) >= kMaxPendingCancels) {
            --gPendingCancels;
            return;
        }
        PGcancel* c = PQgetCancel(conn_);
        if (!c) {
            --gPendingCancels;
            return;
        }
        auto sent = std::make_shared<TCancelSent>();
        cancel_ = sent;
        std::thread([c, sent] {
            char buf[256];
            PQcancel(c, buf, sizeof buf);
            PQfreeCancel(c);
            {
                std::lock_guard lock(sent->Mutex);
                sent->Done = true;
            }
            sent->Cv.notify_all();
            --gPendingCancels;
        }).detach();
    }

    // A cancel request still on its way when the statement ended by itself would cancel the
    // next statement instead: the next one waits until the request has been delivered (the
    // server ignores a request that finds the connection idle), for as long as a hung server
    // is given.
    void AwaitCancel() {
        if (!cancel_)
            return;
        auto sent = std::move(cancel_);
        std::unique_lock lock(sent->Mutex);
        sent->Cv.wait_for(lock, kCancelGrace, [&] { return sent->Done; });
    }

    // Closes the connection under the statement; libpq then reports it lost, and the next
    // statement outside a transaction connects again.
    void Abandon() {
        timed_ = false;
        abandoned_ = true;
        ::shutdown(PQsocket(conn_), SHUT_RDWR);
        PQconsumeInput(conn_);
    }

    /// Reads and drops the rest of the reply, so the connection takes the next statement.
    void Drain() {
        while (Next()) {
        }
    }

    /// The statement's one result, checked, with the reply read to its end.
    TResult Last() {
        TResult r = Next();
        Drain();
        Check(r);
        if (PQresultStatus(r.get()) == PGRES_EMPTY_QUERY)
            throw EDatabaseMisuse("O comando SQL está vazio.");
        return r;
    }

    static std::int64_t ChangedRows(const TResult& r) {
        // A SELECT reports the rows it read, which are no change (SQLite says 0 there too).
        if (std::string_view(PQcmdStatus(r.get())).starts_with("SELECT"))
            return 0;
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    /// Runs statements without parameters; the first failure is reported once all have ended.
    void RunScript(std::string_view sql, bool timed) {
        EnsureConnected();
        if (timed)
            CheckDeadline();
        const std::string text(sql);
        if (!PQsendQuery(conn_, text.c_str()))
            FailConnection();
        timed_ = timed;
        TResult failure;
        while (TResult r = Next()) {
            const auto status = PQresultStatus(r.get());
            if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
                status != PGRES_EMPTY_QUERY)
                failure = std::move(r);
        }
        if (failure)
            Check(failure);
        if (PQstatus(conn_) != CONNECTION_OK)
            FailConnection();
    }

    /// Parameter texts as libpq takes them: nullptr for NULL.
    struct TParamTexts {
        explicit TParamTexts(const std::vector<TValue>& values) {
            texts.reserve(values.size());
            for (const TValue& v : values) {
                if (v.IsNull()) {
                    Pointers.push_back(nullptr);
                    continue;
                }
                switch (v.kind()) {
                case TValue::Kind::Float:
                    texts.push_back(detail::NumberText(v.Float()));
                    break;
                case TValue::Kind::DateTime:
                    texts.push_back(DateTimeToIso(v.DateTime()));
                    break;
                default:
                    detail::RefuseNulInText(v.TextView());
                    texts.emplace_back(v.TextView());
                    break;
                }
                Pointers.push_back(texts.back().c_str());
            }
        }
        std::vector<std::string> texts;
        std::vector<const char*> Pointers;
    };

    /// A value as the column type gives it: numbers, date-times, else the text as written.
    static TValue StoredValue(PGresult* r, int c, const TFieldDef& def) {
        if (PQgetisnull(r, 0, c))
            return TValue();
        const std::string_view text(PQgetvalue(r, 0, c),
                                    static_cast<std::size_t>(PQgetlength(r, 0, c)));
        if (def.DataType == TFieldType::Integer || def.DataType == TFieldType::Float ||
            def.DataType == TFieldType::DateTime)
            return detail::ValueFromText(text, def.DataType, def.Name);
        return TValue(text);
    }

    void StartTransaction() {
        if (InTransaction() || begun_)
            throw EDatabaseMisuse("Já existe uma transação aberta nesta conexão.");
        ExecScript("BEGIN");
        begun_ = true;
    }

    void SetUpSession() {
        if (PQsetClientEncoding(conn_, "UTF8") != 0)
            FailConnection();
        TResult r(PQexec(conn_, "SET DateStyle TO ISO, YMD"));
        Check(r);
        if (!sessionSql_.empty()) {
            TResult own(PQexec(conn_, sessionSql_.c_str()));
            Check(own);
        }
    }

    // The shell keeps one connection for its whole life, so a connection the server dropped is
    // opened again before the next statement, with the same connection string (session settings
    // belong there, as options='-c name=value'). Not inside a transaction: its work died with the
    // connection, and running the rest outside it would store half of it; the caller must roll
    // back first.
    void EnsureConnected() {
        NotWhileStreaming();
        AwaitCancel();
        if (PQstatus(conn_) == CONNECTION_OK)
            return;
        if (begun_)
            FailLostTransaction();
        // Within the deadline, when there is one (libpq waits two seconds at least).
        CheckDeadline();
        std::optional<int> timeout;
        if (deadline_) {
            const auto left = std::chrono::ceil<std::chrono::seconds>(
                *deadline_ - std::chrono::steady_clock::now());
            timeout = std::clamp<int>(static_cast<int>(left.count()), 2, 5);
        }
        PQfinish(conn_);
        conn_ = Connect(conninfo_, timeout);
        PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
        abandoned_ = false;
        prepared_.clear(); // they died with the old session
        if (PQstatus(conn_) != CONNECTION_OK)
            throw ESqlError("Não foi possível conectar ao banco de dados: " +
                                Trimmed(PQerrorMessage(conn_)),
                            "08001", 0);
        SetUpSession();
    }

    TResult Run(std::string_view sql, const TParams& params) {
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
                detail::RefuseNulInText(texts.back());
                ptrs.push_back(texts.back().c_str());
            }
        }
        Send(scanned.Text, ptrs, false);
        return Last();
    }

    PGconn* conn_;
    std::string conninfo_;
    /// Statements run after every (re)connection, so the session keeps its settings.
    std::string sessionSql_;
    TDeadline deadline_;
    /// The statement being read is subject to the deadline (not a rollback).
    bool timed_ = false;
    TActiveWait active_;
    /// The connection was closed under a statement the server did not answer.
    bool abandoned_ = false;
    /// Prepared positional statements by their text.
    std::unordered_map<std::string, std::string, detail::TTextHash, std::equal_to<>> prepared_;
    int preparedCount_ = 0;
    /// Set by Begin until Commit or Rollback, also when the connection (and with it the
    /// server's transaction) is gone.
    bool begun_ = false;
    /// QueryEach is handing out rows.
    bool streaming_ = false;
    struct TCancelSent {
        std::mutex Mutex;
        std::condition_variable Cv;
        bool Done = false;
    };
    /// The last cancel request sent from this connection, until the next statement.
    std::shared_ptr<TCancelSent> cancel_;
};

} // namespace

std::unique_ptr<TDbConnection> OpenPostgreSQL(const std::string& conninfo,
                                              std::string_view sessionSql) {
    return std::make_unique<TPgConnection>(conninfo, std::string(sessionSql));
}

} // namespace plat
