// The configuration document as a /v1/config reply brings it: the envelope, then its data. The document
// belongs to the service, and a client that changes one key sends the whole section back, so every section
// must survive being written out and read again unchanged.
#include "country/country.h"
#include "ipc/config.h"
#include "ipc/records.h"

#include <cstdlib>

namespace {

using namespace korvane;

void readAsProgramsDo(const ipc::Config& doc) {
    // The keys the programs show and act on; values of any other type read as "" or false.
    const std::string code = ipc::ConfigString(doc, ipc::config::VPN, ipc::config::Country);
    (void)country::Name(code);
    (void)ipc::ConfigBool(doc, ipc::config::VPN, ipc::config::AutoConnect);
    (void)ipc::ConfigBool(doc, ipc::config::VPN, ipc::config::AutoReconnect);
    (void)ipc::ConfigBool(doc, ipc::config::Update, ipc::config::Check);
}

void sectionsPassThrough(const ipc::Config& doc) {
    for (const auto& [name, section] : doc.items()) {
        if (!ipc::HasSection(doc, name)) continue;
        // What a client sends to change one key: the section as read, with that key set.
        ipc::Json changed = section;
        changed[std::string(ipc::config::Country)] = "DE";
        ipc::Config patch = ipc::Config::object();
        patch[name] = changed;
        auto back = ipc::DecodeConfig(ipc::DumpJSON(patch));
        if (!back || !ipc::HasSection(*back, name) || back->at(name) != changed) std::abort();
        if (back->at(name).size() != changed.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    // The whole reply first, then the same bytes as the reply's data, so the document itself is explored
    // without having to be wrapped.
    for (const bool wrapped : {true, false}) {
        std::string payload(body);
        if (wrapped) {
            auto envelope = ipc::DecodeEnvelope(body);
            if (!envelope || !envelope->Success) continue;
            payload = envelope->Data;
        }
        auto doc = ipc::DecodeConfig(payload);
        if (!doc) continue;
        if (!doc->is_object()) std::abort();
        readAsProgramsDo(*doc);
        sectionsPassThrough(*doc);
        // Written out and read back, the document is the same, key order included.
        auto again = ipc::DecodeConfig(ipc::DumpJSON(*doc));
        if (!again || *again != *doc || ipc::DumpJSON(*again) != ipc::DumpJSON(*doc)) std::abort();
    }
    return 0;
}
