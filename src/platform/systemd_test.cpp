#include "platform/systemd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace korvane::platform {
namespace {

TEST(Systemd, FindUnitFileInPrecedenceOrder) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("units-" + std::to_string(::getpid()));
    fs::create_directories(root / "etc");
    fs::create_directories(root / "lib");
    std::vector<std::string> dirs = {(root / "etc").string(), (root / "lib").string()};
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), "");
    std::ofstream(root / "lib/korvaned.service") << "[Unit]\n";
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), (root / "lib/korvaned.service").string());
    std::ofstream(root / "etc/korvaned.service") << "[Unit]\n";
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), (root / "etc/korvaned.service").string());
    fs::remove_all(root);
}

}  // namespace
}  // namespace korvane::platform
