// The records that cross the control plane, with their JSON keys.
//
// Encoding rules shared by every record (the codec is in records.cpp):
// - keys are written in the order of the fields below;
// - fields marked "omitted when empty" are left out when they hold "", false, 0 or nothing;
// - optional records and instants (std::optional, base::Time) are left out when absent or zero, and read
//   JSON null as absent;
// - readers ignore unknown keys and treat missing ones as empty; a key of the wrong JSON type fails the decode;
// - raw fields (Envelope::Data, Event::Data) hold the JSON text of a nested value, decoded later into the
//   record that the route or event type names.
#pragma once

#include "base/error.h"
#include "base/time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::ipc {

// A failure reported by the service, in replies and "error" events. As an error its text is
// "code: message"; wrap it with ToError and find it again with base::As<ipc::Error>.
struct Error {
    std::string Code;     // "code"
    std::string Message;  // "message"

    std::string Text() const { return Code + ": " + Message; }
};
base::Error ToError(Error e);

// The body of every reply except the event stream.
struct Envelope {
    bool Success = false;              // "success"
    std::string Data;                  // "data", raw JSON, omitted when empty
    std::optional<ipc::Error> Error;   // "error"
};

// One item of the event stream.
struct Event {
    std::string Type;  // "type"
    base::Time At;     // "at", always written
    std::string Data;  // "data", raw JSON, omitted when empty
};

struct Stats {
    int64_t RxBytes = 0;   // "rx_bytes"
    int64_t TxBytes = 0;   // "tx_bytes"
    int64_t Uptime = 0;    // "uptime_seconds"
    int64_t RxPerSec = 0;  // "rx_bytes_per_sec"
    int64_t TxPerSec = 0;  // "tx_bytes_per_sec"
};

struct Reconnect {
    int64_t Attempt = 0;     // "attempt"
    base::Time NextRetryAt;  // "next_retry_at", optional
};

struct Account {
    std::string ID;           // "id"
    std::string Email;        // "email", omitted when empty
    std::string DisplayName;  // "display_name", omitted when empty
    bool Anonymous = false;   // "anonymous"
};

struct UpdateState {
    std::string Status;           // "status": "available", "current", "failed" or another
    std::string Current;          // "current"
    std::string Latest;           // "latest", omitted when empty
    base::Time CheckedAt;         // "checked_at", optional
    bool RestartPending = false;  // "restart_pending"
    std::string Error;            // "error", omitted when empty
};

// True exactly when the record exists and its status is "available".
bool Available(const std::optional<UpdateState>& u);

// The service's whole visible state.
struct Status {
    std::string State;                        // "state": one of the State values below
    std::string Country;                      // "country", omitted when empty
    std::string CountryName;                  // "country_name", omitted when empty
    std::string ServerAddress;                // "server_address", omitted when empty
    std::string SessionID;                    // "session_id", omitted when empty
    base::Time ConnectedAt;                   // "connected_at", optional
    ipc::Stats Stats;                         // "stats", always written
    std::string LastError;                    // "last_error", omitted when empty
    std::optional<ipc::Reconnect> Reconnect;  // "reconnect"
    bool Authenticated = false;               // "authenticated"
    std::optional<ipc::Account> Account;      // "account"
    std::string Engine;                       // "engine"
    std::string Version;                      // "version"
    int64_t Uptime = 0;                       // "daemon_uptime_seconds"
    std::optional<UpdateState> Update;        // "update"
};

struct Location {
    std::string CountryCode;  // "country_code"
    std::string Name;         // "name", omitted when empty
};

// Body of the connect and probe routes.
struct ConnectRequest {
    std::string Country;   // "country", omitted when empty
    bool Fastest = false;  // "fastest", omitted when false
};
using ProbeRequest = ConnectRequest;

// Sent as the empty object "{}".
struct LoginRequest {};

struct LoginResponse {
    std::string UserCode;         // "user_code"
    std::string VerificationURI;  // "verification_uri"
    base::Time ExpiresAt;         // "expires_at", always written; zero means no expiry is known
    int64_t Interval = 0;         // "interval_seconds"
};

struct LoginState {
    std::string Status;                   // "status": one of the login statuses below
    std::string UserCode;                 // "user_code", omitted when empty
    std::string VerificationURI;          // "verification_uri", omitted when empty
    base::Time ExpiresAt;                 // "expires_at", optional
    std::string Error;                    // "error", omitted when empty
    std::optional<ipc::Account> Account;  // "account"
};

struct UpdateApplyRequest {
    bool Force = false;    // "force", omitted when false
    bool Restart = false;  // "restart", omitted when false
};

struct UpdateApplyResponse {
    UpdateState State;           // "state"
    bool Restarting = false;     // "restarting"
    std::string RestartCommand;  // "restart_command", omitted when empty
};

struct ProbeResult {
    bool OK = false;             // "ok"
    std::string Country;         // "country", omitted when empty
    std::string Node;            // "node", omitted when empty
    std::string EgressIP;        // "egress_ip", omitted when empty
    std::string EgressLocation;  // "egress_location", omitted when empty
    int64_t LatencyMs = 0;       // "latency_ms", omitted when 0
    bool DNSOK = false;          // "dns_ok"
    std::string DNSError;        // "dns_error", omitted when empty
    std::string Stage;           // "stage", omitted when empty
    std::string Error;           // "error", omitted when empty
};

struct LogLine {
    std::string Level;    // "level"
    std::string Message;  // "message"
};

// Tunnel states ("state" of Status). Any other value is read as disconnected.
namespace state {
inline constexpr std::string_view Disconnected = "disconnected";
inline constexpr std::string_view Connecting = "connecting";
inline constexpr std::string_view Connected = "connected";
inline constexpr std::string_view Reconnecting = "reconnecting";
inline constexpr std::string_view Disconnecting = "disconnecting";
inline constexpr std::string_view Error = "error";
}  // namespace state

// Sign-in statuses ("status" of LoginState); approved, denied, failed and expired end a sign-in.
namespace login {
inline constexpr std::string_view None = "none";
inline constexpr std::string_view Pending = "pending";
inline constexpr std::string_view Approved = "approved";
inline constexpr std::string_view Denied = "denied";
inline constexpr std::string_view Failed = "failed";
inline constexpr std::string_view Expired = "expired";
bool Ended(std::string_view status);
}  // namespace login

// Update statuses ("status" of UpdateState).
namespace update {
inline constexpr std::string_view Available = "available";
inline constexpr std::string_view Current = "current";
inline constexpr std::string_view Failed = "failed";
}  // namespace update

// Event types ("type" of Event) and the record each carries.
namespace event {
inline constexpr std::string_view Hello = "hello";    // Status
inline constexpr std::string_view Status = "status";  // Status
inline constexpr std::string_view Auth = "auth";      // Status
inline constexpr std::string_view Stats = "stats";    // Stats
inline constexpr std::string_view Login = "login";    // LoginState
inline constexpr std::string_view Update = "update";  // UpdateState
inline constexpr std::string_view Error = "error";    // Error
inline constexpr std::string_view Log = "log";        // LogLine
}  // namespace event

// Error codes the programs recognise in Error::Code.
namespace code {
inline constexpr std::string_view Conflict = "conflict";
inline constexpr std::string_view BadRequest = "bad_request";
inline constexpr std::string_view RateLimited = "rate_limited";
inline constexpr std::string_view Unauthorized = "unauthorized";
inline constexpr std::string_view EngineError = "engine_error";
inline constexpr std::string_view LoginDenied = "login_denied";
inline constexpr std::string_view LoginExpired = "login_expired";
inline constexpr std::string_view NotSignedIn = "not_signed_in";
inline constexpr std::string_view NotSupported = "not_supported";
inline constexpr std::string_view InternalError = "internal_error";
inline constexpr std::string_view UpstreamError = "upstream_error";
inline constexpr std::string_view DaemonStopping = "daemon_stopping";
inline constexpr std::string_view NoNodesAvailable = "no_nodes_available";
inline constexpr std::string_view NoUpdate = "no_update";
inline constexpr std::string_view UpdateFailed = "update_failed";
}  // namespace code

// Compact JSON text of a record, keys in field order. Defined for every record above and for
// std::vector<Location>.
template <class T>
std::string Encode(const T& record);

// A record from JSON text (one value; text after it is an error). JSON null gives the empty record.
template <class T>
base::Result<T> Decode(std::string_view json);

// The reply envelope from a body: one JSON value, whatever follows it ignored.
base::Result<Envelope> DecodeEnvelope(std::string_view body);

// A reply whose data is the record T, decoded from its body in one pass: what DecodeEnvelope and then, for a
// successful envelope, Decode<T> of its data would give.
template <class T>
struct Reply {
    bool Success = false;             // the envelope's "success"
    std::optional<ipc::Error> Error;  // the envelope's "error"
    base::Result<T> Data = T{};       // a successful reply's data: the empty record when missing or null
};
template <class T>
base::Result<Reply<T>> DecodeReply(std::string_view body);

}  // namespace korvane::ipc
