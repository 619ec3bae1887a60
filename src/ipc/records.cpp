// JSON codec of the control-plane records. Each record lists its fields once (fields()); the same list
// drives both the writer and the reader, so key names and order cannot drift apart.
#include "ipc/records.h"

#include "ipc/json.h"

#include <cmath>
#include <cstdint>

namespace korvane::ipc {

base::Error ToError(Error e) { return base::Make(std::move(e)); }

bool Available(const std::optional<UpdateState>& u) { return u && u->Status == update::Available; }

bool login::Ended(std::string_view status) {
    return status == Approved || status == Denied || status == Failed || status == Expired;
}

namespace {

// How a field is written when it holds its empty value.
enum Rule { Always, OmitEmpty };

// A raw JSON field: the text of a nested value.
struct Raw {
    // A reference, so a Raw passed by value still lets Reader fill the record's own string.
    std::string& text;
};

// Each overload names one record's keys in order, with a Rule where a field may be left out. The
// visitor V is either Writer or Reader, and each picks its handling from the member's type.
template <class V> void fields(V& v, Error& r) { v("code", r.Code), v("message", r.Message); }
template <class V> void fields(V& v, Envelope& r) {
    // Data is raw: Writer parses its text into a nested value, and Reader stores the nested value
    // back as text.
    v("success", r.Success), v("data", Raw{r.Data}), v("error", r.Error);
}
template <class V> void fields(V& v, Event& r) { v("type", r.Type), v("at", r.At), v("data", Raw{r.Data}); }
template <class V> void fields(V& v, Stats& r) {
    v("rx_bytes", r.RxBytes), v("tx_bytes", r.TxBytes), v("uptime_seconds", r.Uptime);
    v("rx_bytes_per_sec", r.RxPerSec), v("tx_bytes_per_sec", r.TxPerSec);
}
template <class V> void fields(V& v, Reconnect& r) {
    v("attempt", r.Attempt), v("next_retry_at", r.NextRetryAt, OmitEmpty);
}
template <class V> void fields(V& v, Account& r) {
    v("id", r.ID), v("email", r.Email, OmitEmpty), v("display_name", r.DisplayName, OmitEmpty);
    v("anonymous", r.Anonymous);
}
template <class V> void fields(V& v, UpdateState& r) {
    v("status", r.Status), v("current", r.Current), v("latest", r.Latest, OmitEmpty);
    v("checked_at", r.CheckedAt, OmitEmpty), v("restart_pending", r.RestartPending);
    v("error", r.Error, OmitEmpty);
}
template <class V> void fields(V& v, Status& r) {
    v("state", r.State), v("country", r.Country, OmitEmpty), v("country_name", r.CountryName, OmitEmpty);
    v("server_address", r.ServerAddress, OmitEmpty), v("session_id", r.SessionID, OmitEmpty);
    v("connected_at", r.ConnectedAt, OmitEmpty), v("stats", r.Stats), v("last_error", r.LastError, OmitEmpty);
    // The optional records (reconnect, account, update) go through the optional overloads and are
    // written only when present. Stats is not optional, so it is always written.
    v("reconnect", r.Reconnect), v("authenticated", r.Authenticated), v("account", r.Account);
    v("engine", r.Engine), v("version", r.Version), v("daemon_uptime_seconds", r.Uptime);
    v("update", r.Update);
}
template <class V> void fields(V& v, Location& r) { v("country_code", r.CountryCode), v("name", r.Name, OmitEmpty); }
template <class V> void fields(V& v, ConnectRequest& r) {
    v("country", r.Country, OmitEmpty), v("fastest", r.Fastest, OmitEmpty);
}
// With no fields, this record encodes as "{}" and decoding ignores every key.
template <class V> void fields(V&, LoginRequest&) {}
template <class V> void fields(V& v, LoginResponse& r) {
    v("user_code", r.UserCode), v("verification_uri", r.VerificationURI), v("expires_at", r.ExpiresAt);
    v("interval_seconds", r.Interval);
}
template <class V> void fields(V& v, LoginState& r) {
    v("status", r.Status), v("user_code", r.UserCode, OmitEmpty);
    v("verification_uri", r.VerificationURI, OmitEmpty), v("expires_at", r.ExpiresAt, OmitEmpty);
    v("error", r.Error, OmitEmpty), v("account", r.Account);
}
template <class V> void fields(V& v, UpdateApplyRequest& r) {
    v("force", r.Force, OmitEmpty), v("restart", r.Restart, OmitEmpty);
}
template <class V> void fields(V& v, UpdateApplyResponse& r) {
    v("state", r.State), v("restarting", r.Restarting), v("restart_command", r.RestartCommand, OmitEmpty);
}
template <class V> void fields(V& v, ProbeResult& r) {
    v("ok", r.OK), v("country", r.Country, OmitEmpty), v("node", r.Node, OmitEmpty);
    v("egress_ip", r.EgressIP, OmitEmpty), v("egress_location", r.EgressLocation, OmitEmpty);
    v("latency_ms", r.LatencyMs, OmitEmpty), v("dns_ok", r.DNSOK), v("dns_error", r.DNSError, OmitEmpty);
    v("stage", r.Stage, OmitEmpty), v("error", r.Error, OmitEmpty);
}
template <class V> void fields(V& v, LogLine& r) { v("level", r.Level), v("message", r.Message); }

template <class T> Json toJSON(const T& r);

// Assigning j[k] on an ordered_json appends each new key, so output keys follow the order of the
// fields() calls. Under OmitEmpty a field is skipped when it is "", false, 0, or a zero time.
struct Writer {
    Json& j;

    void operator()(const char* k, const std::string& s, Rule rule = Always) {
        if (rule == Always || !s.empty()) j[k] = s;
    }
    void operator()(const char* k, bool b, Rule rule = Always) {
        if (rule == Always || b) j[k] = b;
    }
    void operator()(const char* k, int64_t n, Rule rule = Always) {
        if (rule == Always || n != 0) j[k] = n;
    }
    void operator()(const char* k, const base::Time& t, Rule rule = Always) {
        if (rule == Always || !t.IsZero()) j[k] = base::FormatRFC3339Nano(t);
    }
    // Empty raw text writes no key. Text that does not parse becomes null instead of failing the
    // encode: "{\"a\":1}" nests as an object, while "oops" gives null.
    void operator()(const char* k, Raw raw) {
        if (raw.text.empty()) return;
        auto parsed = ParseJSON(raw.text);
        j[k] = parsed ? *parsed : Json(nullptr);
    }
    // A missing record writes no key; a present one nests as an object.
    template <class T>
    void operator()(const char* k, const std::optional<T>& o) {
        if (o) j[k] = toJSON(*o);
    }
    // A nested record that is not optional is always written, even when empty.
    template <class T>
    void operator()(const char* k, const T& r) {
        j[k] = toJSON(r);
    }
};

template <class T>
Json toJSON(const T& r) {
    // Starting from an object means a record with no fields encodes as "{}", not null.
    Json j = Json::object();
    Writer w{j};
    fields(w, const_cast<T&>(r));  // fields() only reads through the writer
    return j;
}

// Reads fields from an object; throws nlohmann's type_error (with the key prefixed) on a wrong type.
struct Reader {
    const Json& j;

    // A missing key and a JSON null are both treated as absent, so the member keeps its default.
    const Json* find(const char* k) {
        auto it = j.find(k);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    // A message reads, for example: cannot read string into field "attempt" of type int64.
    [[noreturn]] void wrongType(const char* k, const char* want, const Json& v) {
        throw std::runtime_error(fmt::format("cannot read {} into field \"{}\" of type {}", v.type_name(), k, want));
    }
    void operator()(const char* k, std::string& s, Rule = Always) {
        // The void cast gives both ternary branches the same type.
        if (auto v = find(k)) v->is_string() ? void(s = v->get<std::string>()) : wrongType(k, "string", *v);
    }
    void operator()(const char* k, bool& b, Rule = Always) {
        if (auto v = find(k)) v->is_boolean() ? void(b = v->get<bool>()) : wrongType(k, "bool", *v);
    }
    void operator()(const char* k, int64_t& n, Rule = Always) {
        auto v = find(k);
        if (!v) return;
        // Whole numbers that fit: an unsigned one past the int64 range, or a float outside it (where the
        // conversion itself would be undefined), is refused like any other wrong type.
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        // For example, 18446744073709551615 is refused. 3.0 reads as 3. 3.5 and 9.3e18 are
        // refused. A string reads as NAN, so every comparison fails and it is refused.
        if (v->is_number_unsigned()) {
            // The check comes before the cast, so an out-of-range value is refused rather than
            // wrapped to a negative number.
            if (v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) wrongType(k, "int64", *v);
            n = static_cast<int64_t>(v->get<uint64_t>());
        } else if (v->is_number_integer()) {
            n = v->get<int64_t>();
        } else if (double d = v->is_number_float() ? v->get<double>() : NAN;
                   d >= -kLimit && d < kLimit && d == std::trunc(d)) {
            // Here d is whole and inside [-2^63, 2^63), so the conversion is defined and exact.
            n = static_cast<int64_t>(d);
        } else {
            wrongType(k, "int64", *v);
        }
    }
    void operator()(const char* k, base::Time& t, Rule = Always) {
        auto v = find(k);
        if (!v) return;
        // A time must be a string. A string that does not parse throws its parser's error text,
        // and Decode returns that text.
        if (!v->is_string()) wrongType(k, "time", *v);
        auto parsed = base::ParseRFC3339(v->get<std::string>());
        if (!parsed) throw std::runtime_error(parsed.error().Text());
        t = *parsed;
    }
    void operator()(const char* k, Raw raw) {
        // The nested value is kept as compact text, and ordered_json preserves its key order.
        if (auto v = find(k)) raw.text = DumpJSON(*v);
    }
    template <class T>
    void operator()(const char* k, std::optional<T>& o) {
        // Null or missing leaves the optional empty. Any other value must be an object holding the
        // record.
        if (auto v = find(k)) o = fromJSON<T>(*v, k);
    }
    template <class T>
    void operator()(const char* k, T& r) {
        if (auto v = find(k)) r = fromJSON<T>(*v, k);
    }

    template <class T>
    static T fromJSON(const Json& v, const char* key) {
        // The message names the key, with "" at the top level and "[]" for list items, so a failed
        // decode points to the field.
        if (!v.is_object()) {
            throw std::runtime_error(fmt::format("cannot read {} into field \"{}\" of type object", v.type_name(), key));
        }
        // Value-initialised first, so keys the JSON lacks keep their defaults; keys not listed in
        // fields() are never looked at.
        T r{};
        Reader reader{v};
        fields(reader, r);
        return r;
    }
};

template <class T>
Json encodeValue(const T& r) {
    return toJSON(r);
}
// A list of locations is the one top-level value encoded as a JSON array rather than an object.
template <>
Json encodeValue(const std::vector<Location>& list) {
    Json a = Json::array();
    for (auto& l : list) a.push_back(toJSON(l));
    return a;
}

template <class T>
T decodeValue(const Json& j) {
    // A top-level null decodes to the empty record.
    if (j.is_null()) return T{};
    return Reader::fromJSON<T>(j, "");
}
template <>
std::vector<Location> decodeValue(const Json& j) {
    std::vector<Location> out;
    if (j.is_null()) return out;
    if (!j.is_array()) throw std::runtime_error(fmt::format("cannot read {} into a list of locations", j.type_name()));
    // A null item becomes an empty Location. An item of any other non-object type fails the whole
    // list.
    for (auto& item : j) out.push_back(item.is_null() ? Location{} : Reader::fromJSON<Location>(item, "[]"));
    return out;
}

}  // namespace

template <class T>
std::string Encode(const T& record) {
    return DumpJSON(encodeValue(record));
}

template <class T>
base::Result<T> Decode(std::string_view text) {
    // Without the trailing flag, anything but whitespace after the value is a parse error, and
    // that error is returned unchanged.
    auto j = ParseJSON(text);
    if (!j) return j.error();
    try {
        return decodeValue<T>(*j);
    } catch (const std::exception& e) {
        // Wrong-type and bad-time exceptions thrown by Reader become ordinary errors here.
        return base::New(JSONErrorText(e));
    }
}

base::Result<Envelope> DecodeEnvelope(std::string_view body) {
    // Trailing text after the first value is ignored for envelopes, unlike Decode.
    auto j = ParseJSON(body, true);
    if (!j) return j.error();
    try {
        return decodeValue<Envelope>(*j);
    } catch (const std::exception& e) {
        return base::New(JSONErrorText(e));
    }
}

template <class T>
base::Result<Reply<T>> DecodeReply(std::string_view body) {
    auto j = ParseJSON(body, true);
    if (!j) return j.error();
    // The data is taken out of the document before the envelope is read, so it is never written back out
    // as text (as the envelope's raw Data) only to be parsed again.
    Json data;
    // Moving "data" out leaves null in its place, so Reader skips it. The envelope's raw Data
    // therefore stays empty and is never dumped to text.
    if (j->is_object())
        if (auto it = j->find("data"); it != j->end()) data = std::move(it.value());
    Reply<T> r;
    try {
        // A malformed envelope fails the whole reply.
        Envelope envelope = decodeValue<Envelope>(*j);
        r.Success = envelope.Success;
        r.Error = std::move(envelope.Error);
    } catch (const std::exception& e) {
        return base::New(JSONErrorText(e));
    }
    // An unsuccessful reply keeps Data as the empty record and never looks at the data.
    if (!r.Success) return r;
    try {
        // Missing or null data decodes to the empty record. A bad payload fails only Data, so
        // Success and Error stay readable.
        r.Data = decodeValue<T>(data);
    } catch (const std::exception& e) {
        r.Data = base::New(JSONErrorText(e));
    }
    return r;
}

// The templates are defined in this file, so each record used elsewhere needs an explicit
// instantiation here. Any other T would fail to link.
#define KORVANE_IPC_CODEC(T)                  \
    template std::string Encode<T>(const T&); \
    template base::Result<T> Decode<T>(std::string_view); \
    template base::Result<Reply<T>> DecodeReply<T>(std::string_view);

KORVANE_IPC_CODEC(Error)
KORVANE_IPC_CODEC(Envelope)
KORVANE_IPC_CODEC(Event)
KORVANE_IPC_CODEC(Stats)
KORVANE_IPC_CODEC(Reconnect)
KORVANE_IPC_CODEC(Account)
KORVANE_IPC_CODEC(UpdateState)
KORVANE_IPC_CODEC(Status)
KORVANE_IPC_CODEC(Location)
KORVANE_IPC_CODEC(std::vector<Location>)
KORVANE_IPC_CODEC(ConnectRequest)
KORVANE_IPC_CODEC(LoginRequest)
KORVANE_IPC_CODEC(LoginResponse)
KORVANE_IPC_CODEC(LoginState)
KORVANE_IPC_CODEC(UpdateApplyRequest)
KORVANE_IPC_CODEC(UpdateApplyResponse)
KORVANE_IPC_CODEC(ProbeResult)
KORVANE_IPC_CODEC(LogLine)

}  // namespace korvane::ipc
