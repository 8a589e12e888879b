/*
 * Builds JSON text by appending each token straight to a string the caller owns. Nothing tracks
 * nesting or position, so the caller supplies commas, colons and brackets itself through Raw and
 * Char, in order. Value picks the token writer by the value's kind, and dates go out as quoted
 * text through String.
 */
#pragma once
/// A small streaming JSON writer: appends to a string, no DOM. Packets, the wire protocol and
/// the server's replies and logs all write through it.

#include "platform/data/Format.h"
#include "platform/data/Value.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace plat {

class TJsonWriter {
public:
    explicit TJsonWriter(std::string& out) : out_(out) {}

    void Raw(std::string_view s) { out_.append(s); }
    void Char(char c) { out_.push_back(c); }

    // Copies stretches that need no escape in one append; start marks the first byte not yet
    // written, so a"b goes out as a, then the escape, then b.
    void String(std::string_view s) {
        out_.push_back('"');
        std::size_t start = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters
            // where char is signed.
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(s.data() + start, i - start);
            start = i + 1;
            switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\r':
                out_.append("\\r");
                break;
            case '\t':
                out_.append("\\t");
                break;
            default: {
                static const char* hex = "0123456789abcdef";
                char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out_.append(buf, 6);
            }
            }
        }
        out_.append(s.data() + start, s.size() - start);
        out_.push_back('"');
    }

    /// Throws EOperatorError for a number JSON cannot hold.
    void Number(double d) {
        // std::to_chars would write nan or inf here, which are not JSON.
        if (!std::isfinite(d))
            throw EOperatorError("Valor numérico inválido (não finito) não pode ser enviado.");
        // The shortest round-trip form of a double takes at most 24 characters, so the result's
        // error code needs no check.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out_.append(buf, r.ptr);
    }

    void Integer(long long v) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }

    void Null() { out_.append("null"); }
    void Bool(bool b) { out_.append(b ? "true" : "false"); }

    /// A value as packets carry it: null, string, number, or ISO date text.
    void Value(const TValue& v) {
        switch (v.kind()) {
        case TValue::Kind::Null:
            Null();
            break;
        case TValue::Kind::Text:
            String(v.TextView());
            break;
        case TValue::Kind::Float:
            Number(v.Float());
            break;
        case TValue::Kind::DateTime:
            String(DateTimeToIso(v.DateTime()));
            break;
        }
    }

private:
    // Must outlive the writer, which keeps only the reference.
    std::string& out_;
};

} // namespace plat
