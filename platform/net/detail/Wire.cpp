#include "platform/net/detail/Wire.h"

#include "platform/data/Format.h"
#include "platform/data/JsonCheck.h"
#include "platform/data/JsonWriter.h"
#include "platform/data/Packet.h"
#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace plat::detail {
namespace {

namespace od = simdjson::ondemand;

// Parsers per thread: they keep their buffers between messages, and the server parses on
// several worker threads at once.
std::unique_ptr<od::parser>& ParserSlot() {
    thread_local auto parser = std::make_unique<od::parser>();
    return parser;
}

od::parser& Parser() {
    return *ParserSlot();
}

} // namespace

void ReleaseParserMemory() {
    // Parsers size their buffers to the largest document seen; one large message must not leave
    // every worker holding that much while idle.
    constexpr std::size_t kKeep = 1024 * 1024;
    // Replaced whole: a parser keeps its document's buffers even when asked to shrink.
    if (Parser().capacity() > kKeep)
        ParserSlot() = std::make_unique<od::parser>();
    ReleaseJsonCheckMemory();
}

std::size_t DecodedSize(const char* data, std::size_t size) {
    // Each separator or opening outside a text starts a value: the validating and the reading
    // parsers index its structure (4 bytes each, about two per value) and the tape holds up to
    // 16 bytes; texts are copied once more when taken out.
    constexpr std::size_t kPerValue = 32;
    std::size_t values = 1;
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        const char ch = *p;
        if (ch == '"') {
            // To the closing quote: one preceded by an even run of backslashes.
            const char* q = p + 1;
            for (;;) {
                q = static_cast<const char*>(
                    std::memchr(q, '"', static_cast<std::size_t>(end - q)));
                if (!q)
                    return 2 * size + kPerValue * values; // unterminated: the parser refuses it
                const char* b = q;
                while (b > p + 1 && b[-1] == '\\')
                    --b;
                if ((q - b) % 2 == 0)
                    break;
                ++q;
            }
            p = q + 1;
            continue;
        }
        values += ch == ',' || ch == ':' || ch == '[' || ch == '{';
        ++p;
    }
    return 2 * size + kPerValue * values;
}

namespace {

od::document Iterate(const TPayload& p) {
    if (!IsValidJson(std::string_view(p.Data(), p.Size()), p.Capacity()))
        throw simdjson::simdjson_error(simdjson::TAPE_ERROR);
    return Parser().iterate(p.Data(), p.Size(), p.Capacity());
}

// ---- writing

void WriteId(TJsonWriter& w, std::optional<std::uint64_t> id) {
    w.Raw("{\"jsonrpc\":\"2.0\",\"id\":");
    if (id) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, *id);
        w.Raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    } else {
        w.Null();
    }
}

// Texts must be UTF-8: the receiver refuses a whole message over one bad byte, so say which
// value it was here, where the operator's action can still end with a clear message.
void CheckUtf8(std::string_view s) {
    if (!simdjson::validate_utf8(s.data(), s.size()))
        throw EOperatorError("Texto com codificação inválida (não UTF-8) não pode ser enviado.");
}

void WriteText(TJsonWriter& w, std::string_view s) {
    CheckUtf8(s);
    w.String(s);
}

void WriteValue(TJsonWriter& w, const TRemoteValue& v) {
    switch (v.GetKind()) {
    case TRemoteValue::Kind::Empty:
        w.Raw("{\"t\":\"empty\"}");
        return;
    case TRemoteValue::Kind::Text:
        w.Raw("{\"t\":\"text\",\"v\":");
        WriteText(w, v.Text());
        break;
    case TRemoteValue::Kind::Number:
        w.Raw("{\"t\":\"number\",\"v\":");
        try {
            w.Number(v.Number());
        } catch (const EOperatorError&) {
            throw EOperatorError("Valor numérico inválido (não finito) não pode ser enviado.");
        }
        break;
    case TRemoteValue::Kind::Date:
        w.Raw("{\"t\":\"date\",\"v\":\"");
        w.Raw(DateTimeToIso(v.Date()));
        w.Char('"');
        break;
    case TRemoteValue::Kind::Packet:
        w.Raw("{\"t\":\"packet\",\"v\":");
        w.Raw(v.Packet());
        break;
    }
    w.Char('}');
}

// A packet is embedded as it stands, so a broken one would break the whole message; check it is
// one JSON object before it goes out. One the packet writer made is an object by construction,
// but its texts come from the database as they are stored: those are checked to be UTF-8, which
// costs a pass over the bytes without a copy or a parse.
void CheckPacket(const TRemoteValue& v) {
    if (!v.IsPacket())
        return;
    if (v.IsWrittenPacket()) {
        if (!simdjson::validate_utf8(v.Packet().data(), v.Packet().size()))
            throw EOperatorError("Pacote de dados inválido não pode ser enviado.");
        return;
    }
    if (!IsJsonObject(v.Packet()))
        throw EOperatorError("Pacote de dados inválido não pode ser enviado.");
}

std::string Finish(std::string& frame, std::size_t maxSize) {
    EndFrame(frame, maxSize);
    return std::move(frame);
}

// Writes members "key":"text" of an object already opened.
void WriteTextMembers(
    TJsonWriter& w, std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    bool first = true;
    for (const auto& [key, text] : members) {
        w.Raw(first ? "\"" : ",\"");
        first = false;
        w.Raw(key);
        w.Raw("\":");
        WriteText(w, text);
    }
}

// A request whose params are texts only.
std::string
EncodeTextParams(std::uint64_t id, std::string_view method,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> params,
                 std::size_t maxSize) {
    std::string f = BeginFrame();
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"method\":\"");
    w.Raw(method);
    w.Raw("\",\"params\":{");
    WriteTextMembers(w, params);
    w.Raw("}}");
    return Finish(f, maxSize);
}

// ---- reading

[[noreturn]] void InvalidReply() {
    throw ETransportError(kInvalidReplyText);
}

TRemoteValue ReadValue(od::value v) {
    od::object o = v.get_object();
    std::string_view t = o.find_field_unordered("t").get_string();
    if (t == "empty")
        return {};
    od::value x = o.find_field_unordered("v");
    if (t == "text")
        return TRemoteValue::FromText(std::string(std::string_view(x.get_string())));
    if (t == "number")
        return TRemoteValue::FromNumber(x.get_double());
    if (t == "date") {
        TDateTime d;
        if (!TryIsoToDateTime(x.get_string(), d))
            throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
        return TRemoteValue::FromDate(d);
    }
    if (t == "packet") {
        od::object p = x.get_object();
        // With room for the packet parser's padding, the packet is decoded where it is.
        const std::string_view raw = p.raw_json();
        std::string json;
        json.reserve(raw.size() + PacketPadding());
        json.assign(raw);
        json.append(PacketPadding(), ' ');
        json.resize(raw.size());
        return TRemoteValue::FromPacket(std::move(json));
    }
    throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
}

// True when an optional member is there. Any failure other than its absence means the document
// is broken, and the parser must not be used further: rethrow it.
template <class Result> bool Present(Result& r) {
    if (r.error() == simdjson::NO_SUCH_FIELD)
        return false;
    if (r.error() != simdjson::SUCCESS)
        throw simdjson::simdjson_error(r.error());
    return true;
}

std::string ReadString(od::object& o, std::string_view key) {
    return std::string(std::string_view(o.find_field_unordered(key).get_string()));
}

// Checks the envelope of a reply and returns its result; an error reply throws ERemoteError.
// Error replies with a null id are accepted: they answer a request the server could not read.
od::value ReplyResult(od::document& doc, od::object& root, std::uint64_t id) {
    root = doc.get_object();
    od::value idv = root.find_field_unordered("id");
    if (idv.is_null()) {
        od::object err = root.find_field_unordered("error");
        int64_t code = err.find_field_unordered("code").get_int64();
        throw ERemoteError(static_cast<int>(code), ReadString(err, "message"));
    }
    if (std::uint64_t(idv.get_uint64()) != id)
        InvalidReply();
    auto err = root.find_field_unordered("error");
    if (Present(err)) {
        od::object e = err.get_object();
        int64_t code = e.find_field_unordered("code").get_int64();
        throw ERemoteError(static_cast<int>(code), ReadString(e, "message"));
    }
    return root.find_field_unordered("result");
}

template <class F> auto DecodeReply(const TPayload& p, std::uint64_t id, F&& read) {
    try {
        od::document doc = Iterate(p);
        od::object root;
        od::value result = ReplyResult(doc, root, id);
        return read(result);
    } catch (const simdjson::simdjson_error&) {
        InvalidReply();
    }
}

std::size_t ReadIndex(std::string_view key) {
    std::size_t n = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), n);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size() || key.empty())
        throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
    return n;
}

} // namespace

// ---- payloads and frames

char* TPayload::Prepare(std::size_t size) {
    buf_.assign(size + simdjson::SIMDJSON_PADDING, '\0');
    size_ = size;
    return buf_.data();
}

void TPayload::Grow(std::size_t size) {
    if (size <= size_)
        return;
    // The old padding was zeros and becomes payload room; resize zeroes the new padding.
    buf_.resize(size + simdjson::SIMDJSON_PADDING);
    size_ = size;
}

void TPayload::Assign(std::string_view bytes) {
    std::memcpy(Prepare(bytes.size()), bytes.data(), bytes.size());
}

std::string BeginFrame() {
    std::string f(rpc::kFrameHeaderSize, '\0');
    return f;
}

void EndFrame(std::string& frame, std::size_t maxSize) {
    const std::size_t n = frame.size() - rpc::kFrameHeaderSize;
    if (n > maxSize || n > 0xFFFFFFFFu)
        throw EMessageTooLarge(TooLargeText(maxSize));
    frame[0] = static_cast<char>((n >> 24) & 0xFF);
    frame[1] = static_cast<char>((n >> 16) & 0xFF);
    frame[2] = static_cast<char>((n >> 8) & 0xFF);
    frame[3] = static_cast<char>(n & 0xFF);
}

std::uint32_t ReadFrameLength(const unsigned char* h) {
    return (std::uint32_t(h[0]) << 24) | (std::uint32_t(h[1]) << 16) | (std::uint32_t(h[2]) << 8) |
           std::uint32_t(h[3]);
}

std::string TooLargeText(std::size_t maxSize) {
    return "Mensagem excede o tamanho máximo permitido (" + std::to_string(maxSize) + " bytes).";
}

// ---- client side

std::string EncodeLoginRequest(std::uint64_t id, std::string_view op, std::string_view password,
                               std::size_t maxSize) {
    return EncodeTextParams(id, rpc::kMethodLogin, {{"operator", op}, {"password", password}},
                            maxSize);
}

std::string EncodeLogoutRequest(std::uint64_t id, std::string_view token, std::size_t maxSize) {
    return EncodeTextParams(id, rpc::kMethodLogout, {{"token", token}}, maxSize);
}

std::string EncodeOpenRequest(std::uint64_t id, std::string_view token, std::string_view server,
                              std::size_t maxSize) {
    return EncodeTextParams(id, rpc::kMethodOpen, {{"token", token}, {"server", server}}, maxSize);
}

std::string EncodeCallRequest(std::uint64_t id, std::string_view token, const TCallRequest& call,
                              std::size_t maxSize) {
    std::string f = BeginFrame();
    f.reserve(128 + call.Method.size() + call.Args.size() * 32);
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"method\":\"module.call\",\"params\":{\"token\":");
    WriteText(w, token);
    w.Raw(",\"method\":");
    WriteText(w, call.Method);
    w.Raw(",\"args\":[");
    for (std::size_t i = 0; i < call.Args.size(); ++i) {
        if (i)
            w.Char(',');
        CheckPacket(call.Args[i]);
        WriteValue(w, call.Args[i]);
    }
    w.Raw("],\"byref\":[");
    for (std::size_t i = 0; i < call.ByRef.size(); ++i) {
        if (i)
            w.Char(',');
        w.Integer(static_cast<long long>(call.ByRef[i]));
    }
    w.Char(']');
    if (!call.Key.empty()) {
        w.Raw(",\"key\":");
        WriteText(w, call.Key);
    }
    w.Raw("}}");
    return Finish(f, maxSize);
}

TLoginReply DecodeLoginReply(const TPayload& payload, std::uint64_t id) {
    return DecodeReply(payload, id, [](od::value result) {
        od::object r = result.get_object();
        TLoginReply reply;
        reply.Token = ReadString(r, "token");
        reply.Operator = ReadString(r, "operator");
        reply.Name = ReadString(r, "name");
        return reply;
    });
}

void DecodeOpenReply(const TPayload& payload, std::uint64_t id) {
    DecodeReply(payload, id, [](od::value result) {
        if (!bool(result.get_bool()))
            InvalidReply();
        return 0;
    });
}

TCallReply DecodeCallReply(const TPayload& payload, std::uint64_t id, const TCallRequest& call) {
    return DecodeReply(payload, id, [&](od::value result) {
        od::object r = result.get_object();
        TCallReply reply;
        reply.Value = ReadValue(r.find_field_unordered("value"));
        auto byref = r.find_field_unordered("byref");
        if (Present(byref)) {
            for (auto field : od::object(byref.get_object())) {
                const std::size_t index = ReadIndex(field.unescaped_key());
                if (!std::binary_search(call.ByRef.begin(), call.ByRef.end(), index))
                    InvalidReply();
                reply.ByRef[index] = ReadValue(field.value());
            }
        }
        return reply;
    });
}

// ---- server side

TRequest DecodeRequest(const TPayload& payload) {
    TRequest req;
    od::document doc;
    od::object root;
    if (!IsValidJson(payload.Data(), payload.Size()))
        throw ERequestError{rpc::kErrParse, kParseErrorText, std::nullopt};
    try {
        doc = Parser().iterate(payload.Data(), payload.Size(), payload.Capacity());
        root = doc.get_object();
    } catch (const simdjson::simdjson_error&) {
        // JSON, but not a request: a batch or a bare value.
        throw ERequestError{rpc::kErrInvalidRequest, kInvalidRequestText, std::nullopt};
    }
    std::optional<std::uint64_t> id;
    std::string_view method;
    try {
        id = std::uint64_t(root.find_field_unordered("id").get_uint64());
        if (std::string_view(root.find_field_unordered("jsonrpc").get_string()) != "2.0")
            throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
        method = root.find_field_unordered("method").get_string();
    } catch (const simdjson::simdjson_error&) {
        throw ERequestError{rpc::kErrInvalidRequest, kInvalidRequestText, id};
    }
    req.Id = *id;
    if (method == rpc::kMethodLogin)
        req.Method = TRequest::Kind::Login;
    else if (method == rpc::kMethodLogout)
        req.Method = TRequest::Kind::Logout;
    else if (method == rpc::kMethodOpen)
        req.Method = TRequest::Kind::Open;
    else if (method == rpc::kMethodCall)
        req.Method = TRequest::Kind::Call;
    else
        // Never echoed: a reply that repeats what the client sent can be made as large as the
        // request, and costs the server the memory and the writing.
        throw ERequestError{rpc::kErrMethodNotFound, kUnknownMethodText, id};
    try {
        od::object params = root.find_field_unordered("params");
        switch (req.Method) {
        case TRequest::Kind::Login:
            req.Operator = ReadString(params, "operator");
            req.Password = ReadString(params, "password");
            break;
        case TRequest::Kind::Logout:
            req.Token = ReadString(params, "token");
            break;
        case TRequest::Kind::Open:
            req.Token = ReadString(params, "token");
            req.Server = ReadString(params, "server");
            break;
        case TRequest::Kind::Call: {
            req.Token = ReadString(params, "token");
            req.Call.Method = ReadString(params, "method");
            for (od::value a : od::array(params.find_field_unordered("args").get_array()))
                req.Call.Args.push_back(ReadValue(a));
            auto byref = params.find_field_unordered("byref");
            if (Present(byref)) {
                for (od::value i : od::array(byref.get_array())) {
                    const std::uint64_t n = i.get_uint64();
                    if (n >= req.Call.Args.size())
                        throw simdjson::simdjson_error(simdjson::INDEX_OUT_OF_BOUNDS);
                    req.Call.ByRef.push_back(static_cast<std::size_t>(n));
                }
                std::sort(req.Call.ByRef.begin(), req.Call.ByRef.end());
                req.Call.ByRef.erase(std::unique(req.Call.ByRef.begin(), req.Call.ByRef.end()),
                                     req.Call.ByRef.end());
            }
            if (auto key = params.find_field_unordered("key"); Present(key))
                req.Call.Key = std::string(std::string_view(key.get_string()));
            break;
        }
        }
    } catch (const simdjson::simdjson_error&) {
        throw ERequestError{rpc::kErrInvalidParams, kInvalidParamsText, id};
    }
    return req;
}

std::string EncodeLoginResult(std::uint64_t id, const TLoginReply& reply, std::size_t maxSize) {
    std::string f = BeginFrame();
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"result\":{");
    WriteTextMembers(w,
                     {{"token", reply.Token}, {"operator", reply.Operator}, {"name", reply.Name}});
    w.Raw("}}");
    return Finish(f, maxSize);
}

std::string EncodeOpenResult(std::uint64_t id, std::size_t maxSize) {
    std::string f = BeginFrame();
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"result\":true}");
    return Finish(f, maxSize);
}

std::string EncodeCallResult(std::uint64_t id, const TCallReply& reply, std::size_t maxSize) {
    std::string f = BeginFrame();
    f.reserve(96 + (reply.Value.IsPacket() ? reply.Value.Packet().size() : 32));
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"result\":{\"value\":");
    CheckPacket(reply.Value);
    WriteValue(w, reply.Value);
    w.Raw(",\"byref\":{");
    bool first = true;
    for (const auto& [index, value] : reply.ByRef) {
        if (!first)
            w.Char(',');
        first = false;
        w.Char('"');
        w.Integer(static_cast<long long>(index));
        w.Raw("\":");
        CheckPacket(value);
        WriteValue(w, value);
    }
    w.Raw("}}}");
    return Finish(f, maxSize);
}

std::string EncodeError(std::optional<std::uint64_t> id, int code, std::string_view message) {
    std::string f = BeginFrame();
    TJsonWriter w(f);
    WriteId(w, id);
    w.Raw(",\"error\":{\"code\":");
    w.Integer(code);
    w.Raw(",\"message\":");
    // A message that is not UTF-8 (from a driver's error text, say) must not turn the error
    // reply itself into a malformed message.
    if (simdjson::validate_utf8(message.data(), message.size()))
        w.String(message);
    else
        w.String(std::string(kInternalErrorText) + "mensagem com codificação inválida.");
    w.Raw("}}");
    EndFrame(f, 0xFFFFFFFFu);
    return f;
}

} // namespace plat::detail
