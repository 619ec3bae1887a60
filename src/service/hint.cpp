/*
 * Picks the service-manager back end for this platform and turns an operation into a console hint.
 * candidates() keeps the first back end in backEnds() order that reports itself installed. resolve
 * prefers that one, else the first listed, and hintFrom answers only when the chosen service is
 * installed.
 */
#include "paths/rules.h"
#include "platform/env.h"
#include "service/provider.h"

namespace korvane::service {

const base::Error ErrReadOnly = base::Sentinel("the service manager is only queried by this program");

std::string systemLogDir() { return paths::systemLayout(paths::NativeRules(), platform::ProcessEnv()).LogDir; }

Candidates candidates() {
    Candidates c;
    c.all = backEnds();
    // The loop stops at the first installed back end, so earlier entries win when several report
    // installed.
    for (const auto& p : c.all) {
        if (p->installed()) {
            c.found = p;
            break;
        }
    }
    return c;
}

base::Result<std::shared_ptr<provider>> resolve(const Candidates& c) {
    if (c.found) return c.found;
    if (!c.all.empty()) return c.all.front();
    return base::New("no supported service manager was found on this system");
}

base::Result<std::shared_ptr<provider>> resolve() { return resolve(candidates()); }

std::string hintFrom(const Candidates& c, std::string_view op) {
    auto p = resolve(c);
    if (!p) return {};
    // The found back end has just said it is installed; only a fallback needs asking.
    if (*p != c.found && !(*p)->installed()) return {};
    return (*p)->command(op);
}

std::string Hint(std::string_view op) { return hintFrom(candidates(), op); }

}  // namespace korvane::service
