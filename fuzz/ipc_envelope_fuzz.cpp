// Reply bodies come from whatever answers at the endpoint.
#include "ipc/records.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane::ipc;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto envelope = DecodeEnvelope(body);
    if (!envelope) return 0;
    // What the client does next with a successful reply: decode its data into the route's record.
    if (!envelope->Data.empty()) {
        (void)Decode<Status>(envelope->Data);
        (void)Decode<std::vector<Location>>(envelope->Data);
        (void)Decode<LoginState>(envelope->Data);
    }
    // Writing a decoded envelope and reading it back keeps its outcome.
    auto again = DecodeEnvelope(Encode(*envelope));
    if (!again || again->Success != envelope->Success || again->Error.has_value() != envelope->Error.has_value())
        std::abort();
    return 0;
}
