/*
 * Works out the secret a client presents to a TCP endpoint. The KORVANE_TOKEN variable is tried
 * first; otherwise the ipc.token file in the layout's state directory is read, either as a bare
 * token or as a JSON object with a string "token" member. Token binds the lookup to the process
 * environment, while token takes the environment as a parameter so tests can supply their own.
 */
#include "discover/find.h"

#include "base/gofmt.h"
#include "base/json.h"
#include "platform/path.h"

#include <fstream>
#include <sstream>

namespace korvane::discover {

namespace {

constexpr std::string_view kTokenFile = "ipc.token";

// Reads the whole file in binary and leaves out untouched on failure; it returns false when the
// file cannot be opened or the read fails.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(platform::FilePath(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = std::move(ss).str();
    return true;
}

}  // namespace

std::string token(const ipc::Endpoint& endpoint, const paths::Layout& layout, const platform::EnvView& env) {
    // Only TCP endpoints carry a token: for unix or npipe nothing else is consulted.
    if (endpoint.scheme != ipc::SchemeTCP) return {};
    if (std::string t = env("KORVANE_TOKEN"); !t.empty()) return t;
    std::string content;
    if (!readFile(layout.State(kTokenFile), content)) return {};
    return tokenFrom(content);
}

std::string tokenFrom(std::string_view content) {
    std::string_view text = base::TrimSpace(content);
    // Text not starting with "{" after trimming is the token itself, so "  s3cret \r\n" gives
    // "s3cret" and a blank file gives empty.
    if (!text.starts_with("{")) return std::string(text);
    auto doc = base::ParseJSON(text);
    if (!doc || !doc->is_object()) return {};
    auto it = doc->find("token");
    return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Token(const ipc::Endpoint& endpoint, const paths::Layout& layout) {
    return token(endpoint, layout, platform::ProcessEnv());
}

}  // namespace korvane::discover
