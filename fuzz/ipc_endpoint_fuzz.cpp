// Endpoint texts come from flags, the environment and layout files.
#include "ipc/endpoint.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane::ipc;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ep = ParseEndpoint(text);
    if (!ep) return 0;
    if (ep->scheme != SchemeNpipe && ep->scheme != SchemeTCP && ep->scheme != SchemeUnix) std::abort();
    // The shown form of a parsed endpoint parses back to the same transport.
    auto again = ParseEndpoint(ep->String());
    if (!ep->addr.empty() && again && again->scheme != ep->scheme) std::abort();
    (void)ep->BaseURL();
    (void)ep->PipePath();
    return 0;
}
