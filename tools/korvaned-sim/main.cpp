// korvaned-sim: the development service. See HelpText (cli.cpp) and README.md.
#include "cli.h"
#include "ipc/json.h"
#include "serve.h"
#include "setup.h"
#include "unixhttp.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace korvane;

namespace {

// The admin socket named by --root/--endpoint/--admin flags among `args`; the rest of `args` is returned
// in `rest`.
base::Result<std::string> adminSocket(const std::vector<std::string>& args, std::vector<std::string>& rest) {
    // Pulls out only the location flags and passes every other argument through in order, so they
    // may appear anywhere on the command line.
    std::string root, endpoint, admin;
    for (size_t i = 0; i < args.size(); ++i) {
        auto take = [&](const char* flag, std::string& into) {
            // A flag without a following value is not consumed and ends up in `rest`.
            if (args[i] == flag && i + 1 < args.size()) {
                into = args[++i];
                return true;
            }
            return false;
        };
        if (!take("--root", root) && !take("--endpoint", endpoint) && !take("--admin", admin)) rest.push_back(args[i]);
    }
    // Empty strings fall back to the same defaults the service uses, so both sides find the same
    // admin socket.
    auto where = sim::ResolvePaths(root, endpoint, admin);
    if (!where) return where.error();
    return where->paths.admin;
}

int printReply(const base::Result<sim::HttpResult>& r) {
    if (!r) {
        std::fprintf(stderr, "korvaned-sim: %s\n", r.error().Text().c_str());
        return 1;
    }
    std::fputs(r->body.c_str(), stdout);
    // Exit 0 only for a 2xx status, 1 for any other status or a failed request.
    return r->status / 100 == 2 ? 0 : 1;
}

// fault NAME key=value…: values that parse as JSON (numbers, true, objects) are sent as such, the rest as text.
int fault(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    auto admin = adminSocket(args, rest);
    if (!admin) return printReply(admin.error());
    if (rest.empty()) {
        std::fprintf(stderr, "usage: korvaned-sim fault NAME [key=value ...]\n");
        return 2;
    }
    ipc::Json body = ipc::Json::object();
    // rest[0] is NAME; the remaining arguments are its key=value pairs.
    for (size_t i = 1; i < rest.size(); ++i) {
        auto eq = rest[i].find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "korvaned-sim: %s: want key=value\n", rest[i].c_str());
            return 2;
        }
        std::string key = rest[i].substr(0, eq), value = rest[i].substr(eq + 1);
        auto parsed = ipc::ParseJSON(value);
        // For example count=3 goes as the number 3 and crash=true as a boolean, while
        // code=engine_error fails to parse and goes as text; a value that parses as a JSON string
        // is also sent as the raw text, quotes included.
        body[key] = parsed && !parsed->is_string() ? *parsed : ipc::Json(value);
    }
    // "fault fail path=/v1/status" posts to /fault/fail; a NAME starting with "/" is used as the
    // path itself.
    std::string path = rest[0].starts_with("/") ? rest[0] : "/fault/" + rest[0];
    return printReply(sim::UnixRequest(*admin, "POST", path, ipc::DumpJSON(body)));
}

// admin METHOD PATH [JSON]
int admin(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    auto socket = adminSocket(args, rest);
    if (!socket) return printReply(socket.error());
    if (rest.size() < 2) {
        std::fprintf(stderr, "usage: korvaned-sim admin METHOD PATH [JSON]\n");
        return 2;
    }
    // A missing JSON argument sends an empty body.
    return printReply(sim::UnixRequest(*socket, rest[0], rest[1], rest.size() > 2 ? rest[2] : ""));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> all(argv, argv + argc);
    std::vector<std::string> args(all.begin() + 1, all.end());
    // With no arguments at all, the service starts with its defaults.
    const std::string first = args.empty() ? "" : args.front();
    if (first == "service" || first == "install" || first == "uninstall") return sim::Setup(args);
    if (first == "fault") return fault({args.begin() + 1, args.end()});
    if (first == "admin") return admin({args.begin() + 1, args.end()});
    auto parsed = sim::ParseServe(args);
    // A non-negative code means help was printed or the flags were wrong, so the process exits
    // without serving.
    if (parsed.exitCode >= 0) return parsed.exitCode;
    // The full argument list, program name included, is handed on alongside the parsed options.
    return sim::Serve(std::move(parsed.options), all);
}
