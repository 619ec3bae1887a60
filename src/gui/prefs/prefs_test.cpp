#include "gui/prefs/prefs.h"

#include "store/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace korvane;
using gui::prefs::Prefs;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};
}  // namespace

TEST(Prefs, RoundTripKeepsKeysOmitsEmptiesAndUsesTheFileFormat) {
    TempDir t;
    std::string path = t.path / "state" / "gui.json";
    Prefs p;
    p.SeenOnboarding = true;
    p.Locations = {{"DE", "Germany"}, {"XX", ""}};
    p.LocationsAt = base::Time::FromUnix(1766000000, 250000000);
    p.AccountID = "acct-1";
    ASSERT_FALSE(gui::prefs::SaveTo(p, path));
    std::string text = *store::ReadFile(path);
    EXPECT_TRUE(text.starts_with("{\n  \"seen_onboarding\": true,\n  \"locations\": [\n    {\n"
                                 "      \"country_code\": \"DE\",\n      \"name\": \"Germany\"\n    },\n"
                                 "    {\n      \"country_code\": \"XX\"\n    }\n  ],\n  \"locations_at\": \"2025-"))
        << text;
    EXPECT_TRUE(text.ends_with("\"account_id\": \"acct-1\"\n}")) << text;
    EXPECT_NE(text.find(".25"), std::string::npos) << text;
    EXPECT_EQ(gui::prefs::LoadFrom(path), p);

    ASSERT_FALSE(gui::prefs::SaveTo(Prefs{}, path));
    EXPECT_EQ(*store::ReadFile(path), "{}");
}

TEST(Prefs, AnythingUnreadableGivesDefaults) {
    TempDir t;
    // Nested a hundred thousand levels deep (about 200 KB), in a key the reader copies and in one it skips.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (std::string content : {std::string(), std::string("{"), std::string("[]"),
                                std::string("{\"seen_onboarding\": \"yes\"}"), std::string("{\"locations_at\": \"soon\"}"),
                                std::string("{\"locations\": [1]}"), "{\"seen_onboarding\": true, \"locations\": " + deep + "}",
                                "{\"seen_onboarding\": true, \"future\": " + deep + "}"}) {
        std::ofstream(t.path / "gui.json") << content;
        EXPECT_EQ(gui::prefs::LoadFrom(t.path / "gui.json"), Prefs{}) << content.substr(0, 60);
    }
    EXPECT_EQ(gui::prefs::LoadFrom(t.path / "missing.json"), Prefs{});
    EXPECT_FALSE(fs::exists(t.path / "missing.json"));

    std::ofstream(t.path / "gui.json") << R"({"seen_onboarding": true, "future": 1, "locations": null})";
    EXPECT_TRUE(gui::prefs::LoadFrom(t.path / "gui.json").SeenOnboarding);
}

// A file read and saved again reads back the same. A fetch time late in the year 9999 becomes the year
// 10000 in a zone west of it, which the file cannot hold: the time is dropped (the catalogue counts as
// never fetched) and the rest is kept, instead of a save that makes the whole file unreadable.
TEST(Prefs, WhatIsReadSavesBackReadable) {
    TempDir t;
    const std::string path = t.path / "gui.json";
    for (const char* at : {"9999-12-31T23:59:59.999999999-23:59", "2026-12-17T10:39:30.25+01:00"}) {
        std::ofstream(path) << R"({"seen_onboarding": true, "account_id": "acct-1", "locations_at": ")" << at << R"("})";
        const Prefs read = gui::prefs::LoadFrom(path);
        EXPECT_TRUE(read.SeenOnboarding) << at;
        ASSERT_FALSE(gui::prefs::SaveTo(read, path));
        EXPECT_EQ(gui::prefs::LoadFrom(path), read) << at << ": " << *store::ReadFile(path);
    }
}
