/*
 * Implements `kvctl set`: fetch the daemon's configuration document, then either show the VPN and
 * update settings or change one setting by sending its whole section back. findSetting maps the
 * user's word to a section, key and value kind. parseOnOff and parseCountry turn the value into
 * JSON, and describeCountry produces the words of the confirmation. The fetch and the update run
 * under one call context, and the same parsers drive shell completion of setting values.
 */
#include "base/gofmt.h"
#include "base/ascii.h"
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "country/country.h"

namespace korvane::cli {

// For example, " de " gives "DE". "zz" fails quoting the uppercased "ZZ", and "deu" fails quoting
// the text as typed. An empty result means the fastest location.
base::Result<std::string> parseCountry(std::string_view text) {
    std::string_view trimmed = base::TrimSpace(text);
    std::string l = base::AsciiLower(trimmed);
    for (std::string_view any : {"", "any", "off", "auto", "none", "fastest"}) {
        if (l == any) return std::string();
    }
    std::string code = base::AsciiUpper(trimmed);
    if (code.size() == 2) {
        // country::Name hands back the code itself for codes it does not know, which is how
        // unknown two-letter codes are told apart.
        if (country::Name(code) != code) return code;
        return base::Errorf("{} is not a country code Korvane knows; run `kvctl locations`", base::Quote(code));
    }
    return base::Errorf("{} is not a two-letter country code; run `kvctl locations` to see the list",
                        base::Quote(text));
}

// Trimmed and case-insensitive, so " enabled" is on and "0" is off. The error quotes the text as
// given.
base::Result<bool> parseOnOff(std::string_view text) {
    std::string l = base::AsciiLower(base::TrimSpace(text));
    for (std::string_view on : {"1", "on", "yes", "true", "enable", "enabled"}) {
        if (l == on) return true;
    }
    for (std::string_view off : {"0", "no", "off", "false", "disable", "disabled"}) {
        if (l == off) return false;
    }
    return base::Errorf("{} is not on or off", base::Quote(text));
}

std::string describeCountry(std::string_view code) {
    if (code.empty()) return "fastest available";
    return country::Name(code) + " (" + std::string(code) + ")";
}

namespace {

struct Setting {
    std::string_view section, key;
    bool onOff;                 // parsed with parseOnOff; else a country
    std::string_view message;   // before the value's words
};

// The settings are static so the returned pointers stay valid. Names are case-insensitive with a
// few aliases, and unknown names give null.
const Setting* findSetting(std::string_view name) {
    static const Setting country{ipc::config::VPN, ipc::config::Country, false, "Default location set to "};
    static const Setting autoConnect{ipc::config::VPN, ipc::config::AutoConnect, true, "Auto-connect "};
    static const Setting updates{ipc::config::Update, ipc::config::Check, true, "Update checks "};
    std::string n = base::AsciiLower(name);
    if (n == "country" || n == "location") return &country;
    if (n == "autoconnect" || n == "auto-connect" || n == "auto_connect") return &autoConnect;
    if (n == "updates" || n == "update") return &updates;
    return nullptr;
}

// Null when the document is not an object, or when the section is missing or not an object.
const ipc::Json* section(const ipc::Config& doc, std::string_view name) {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(std::string(name));
    return it != doc.end() && it->is_object() ? &*it : nullptr;
}

const ipc::Json* key(const ipc::Json* sec, std::string_view name) {
    if (!sec) return nullptr;
    auto it = sec->find(std::string(name));
    return it == sec->end() ? nullptr : &*it;
}

// Only a boolean true reads as "on". A missing key or a non-boolean value reads as "off".
std::string onOff(const ipc::Json* v) { return v && v->is_boolean() && v->get<bool>() ? "on" : "off"; }

void showSettings(const Env& e, const ipc::Json* vpn, const ipc::Json* update) {
    const ipc::Json* c = key(vpn, ipc::config::Country);
    e.out.Blank();
    e.out.Field("Location", describeCountry(c && c->is_string() ? c->get<std::string>() : ""));
    e.out.Field("Auto-connect", onOff(key(vpn, ipc::config::AutoConnect)));
    // The Updates row appears only when the daemon's document has an update section.
    if (update) e.out.Field("Updates", onOff(key(update, ipc::config::Check)));
    e.out.Blank();
}

base::Error set(const base::Context& ctx, const Env& e, const Args& args) {
    // One deadline covers reading the document and sending it back.
    auto call = e.call(ctx);
    if (!call) return call.error();
    auto doc = call->client.Config(call->ctx);
    if (!doc) return doc.error();
    const ipc::Json* vpn = section(*doc, ipc::config::VPN);
    // The VPN section is required. The update section may be absent and is checked only when
    // needed.
    if (!vpn) return base::New("the daemon returned a configuration this version cannot read");
    const ipc::Json* update = section(*doc, ipc::config::Update);

    if (args.empty()) {
        if (e.json) {
            // Missing keys come out as null, while "updates" is always a plain boolean.
            auto raw = [](const ipc::Json* v) { return v ? *v : ipc::Json(nullptr); };
            const ipc::Json* check = key(update, ipc::config::Check);
            ipc::Json out = ipc::Json::object();
            out["autoconnect"] = raw(key(vpn, ipc::config::AutoConnect));
            out["country"] = raw(key(vpn, ipc::config::Country));
            out["updates"] = check && check->is_boolean() && check->get<bool>();
            printJSON(e.out.Writer(), out);
        } else {
            showSettings(e, vpn, update);
        }
        return {};
    }
    if (args.size() == 1) return base::Errorf("give a value too, for example: kvctl set {} <value>", args[0]);

    const Setting* s = findSetting(args[0]);
    if (!s) return base::Errorf("unknown setting {}; try country, autoconnect or updates", base::Quote(args[0]));
    // Setting updates needs the update section, and its absence is reported as unsupported.
    const ipc::Json* target = s->section == ipc::config::VPN ? vpn : update;
    if (!target) return base::New("this version of Korvane does not check for updates");
    ipc::Json value;
    std::string words;
    if (s->onOff) {
        auto on = parseOnOff(args[1]);
        if (!on) return on.error();
        value = *on;
        words = *on ? "enabled" : "disabled";
    } else {
        auto code = parseCountry(args[1]);
        if (!code) return code.error();
        value = *code;
        words = describeCountry(*code);
    }
    // The whole section goes back, so keys this tool does not know are kept.
    ipc::Json changed = *target;
    changed[std::string(s->key)] = value;
    ipc::Json patch = ipc::Json::object();
    patch[std::string(s->section)] = std::move(changed);
    // The daemon answers with the document after the change, and --json prints that section or
    // null.
    auto after = call->client.SetConfig(call->ctx, patch);
    if (!after) return after.error();
    if (e.json) {
        const ipc::Json* sec = after->is_object() && after->contains(std::string(s->section))
                                   ? &(*after)[std::string(s->section)]
                                   : nullptr;
        printJSON(e.out.Writer(), sec ? *sec : ipc::Json(nullptr));
        return {};
    }
    // The confirmation is the setting's message followed by the value's words, e.g. "Auto-connect
    // " + "enabled".
    e.out.Result(ui::Symbol::Ok, std::string(s->message) + words);
    return {};
}

// The setting names first, then the values the named setting takes.
std::vector<Candidate> settingCandidates(const base::Context& ctx, const Env& e, const Args& args) {
    // With nothing typed yet, the three setting names are offered.
    if (args.empty()) {
        return {{"country", "where to connect when no country is named"},
                {"autoconnect", "connect as soon as the computer starts"},
                {"updates", "check for new versions"}};
    }
    const Setting* s = findSetting(args[0]);
    // Values are offered only for the second word; later words get nothing.
    if (!s || args.size() > 1) return {};
    if (s->onOff) return {{"on"}, {"off"}};
    // "any" is offered first, then the country codes from the daemon.
    std::vector<Candidate> out{{"any", "let Korvane pick the fastest"}};
    for (Candidate& c : countryCandidates(ctx, e)) out.push_back(std::move(c));
    return out;
}

}  // namespace

Command newSetCmd(Env& e) {
    Command c{.use = "set [SETTING VALUE]",
              .shortHelp = "Show or change your preferences",
              .longHelp = "Run without arguments to see your current preferences.\n"
                          "\n"
                          "  kvctl set country DE         connect to Germany unless told otherwise\n"
                          "  kvctl set country any        let Korvane pick the fastest\n"
                          "  kvctl set autoconnect on     connect as soon as the computer starts\n"
                          "  kvctl set autoconnect off\n"
                          "  kvctl set updates off        stop checking for new versions",
              .maxArgs = 2};
    c.run = [&e](const base::Context& ctx, const Args& args) { return set(ctx, e, args); };
    c.complete = [&e](const base::Context& ctx, const Args& args) { return settingCandidates(ctx, e, args); };
    return c;
}

}  // namespace korvane::cli
