// Shell completion end to end: the scripts kvctl prints, loaded into the real shells, asking the real kvctl.
#include "kvctl/e2e.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace korvane::kvctltest {
namespace {

// The values offered for the last word of `line` (words separated by single spaces; a trailing space
// begins a new word), as kvctl itself works them out.
std::string Offers(const std::string& line, Options o = {}) {
    std::vector<std::string> words{"__complete"};
    size_t start = 0;
    for (size_t sp; (sp = line.find(' ', start)) != std::string::npos; start = sp + 1) {
        words.push_back(line.substr(start, sp - start));
    }
    words.push_back(line.substr(start));
    auto out = Kvctl(words, std::move(o));
    EXPECT_EQ(out.status, 0) << out.err;
    return out.out;
}

TEST(Completion, CountriesComeFromTheServiceElseFromTheTable) {
    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    // The simulator calls the United States "USA", and offers no other country starting with U.
    EXPECT_EQ(Offers("connect u", At(*sim)), "US\tUSA\n");
    EXPECT_EQ(Offers("set country u", At(*sim)), "US\tUSA\n");
    EXPECT_EQ(Offers("debug probe u", At(*sim)), "US\tUSA\n");
    std::string root = sim->Root();
    sim->Stop();
    EXPECT_EQ(Offers("connect u", Options{.env = {{"KORVANE_ROOT", root}}}),
              "UA\tUkraine\nUG\tUganda\nUM\tUS minor outlying islands\nUS\tUnited States\nUY\tUruguay\n"
              "UZ\tUzbekistan\n");
}

// A shell, when the machine has it; the test says loudly when it does not.
std::string Shell(const char* name) {
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
        std::string path = std::string(dir) + name;
        if (std::filesystem::exists(path)) return path;
    }
    return "";
}

// Writes `kvctl completion SHELL` to a file in `dir` and returns its path.
std::string Script(const std::string& shell, const std::string& dir) {
    auto out = Kvctl({"completion", shell});
    EXPECT_EQ(out.status, 0) << out.err;
    std::string path = dir + "/kvctl." + shell;
    std::ofstream(path) << out.out;
    return path;
}

struct ShellCase {
    std::vector<std::string> words;  // after "kvctl"; the last is the word being completed
    std::string want;                // the values offered, one per line
};

// What every shell must offer. No service answers, so countries come from the built-in table.
const ShellCase kCases[] = {
    {{"set", ""}, "country\nautoconnect\nupdates\n"},
    {{"set", "autoconnect", ""}, "on\noff\n"},
    {{"set", "country", "d"}, "DE\nDJ\nDK\nDM\nDO\nDZ\n"},
    {{"connect", "g"}, "GA\nGB\nGD\nGE\nGF\nGG\nGH\nGI\nGL\nGM\nGN\nGP\nGQ\nGR\nGS\nGT\nGU\nGW\nGY\n"},
    {{"help", "comp"}, "completion\n"},
    {{"debug", ""}, "probe\n"},
    {{"debug", "probe", "--f"}, "--fastest\n"},
    {{"lo"}, "locations\nlogin\nlogout\n"},
};

class Shells : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kvctl-completion-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        env_ = {{"KORVANE_ROOT", (dir_ / "no-service").string()}};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `shell -c program` and returns its standard output.
    std::string Run(const std::string& shell, std::vector<std::string> args) {
        auto out = Process(std::move(args), Options{.env = env_, .program = shell}).Wait();
        EXPECT_EQ(out.status, 0) << out.err;
        return out.out;
    }

    std::filesystem::path dir_;
    std::map<std::string, std::string> env_;
};

// A word in single quotes, for the three shells (no word here holds a quote).
std::string sq(const std::string& s) { return "'" + s + "'"; }

// kvctl and the case's words, each quoted.
std::string commandLine(const ShellCase& c) {
    std::string out = sq(KvctlBinary());
    for (const std::string& w : c.words) out += " " + sq(w);
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        out.push_back(text.substr(start, nl - start));
    }
    return out;
}

TEST_F(Shells, Bash) {
    std::string bash = Shell("bash");
    if (bash.empty()) GTEST_SKIP() << "bash is not installed";
    std::string script = Script("bash", dir_.string());
    for (const ShellCase& c : kCases) {
        // The completion function reads the words and the cursor's word as bash hands them over.
        std::string program = "source " + sq(script) + " && complete -p kvctl && COMP_WORDS=(" + commandLine(c) +
                              ") && COMP_CWORD=" + std::to_string(c.words.size()) +
                              " && _kvctl && printf '%s\\n' \"${COMPREPLY[@]}\"";
        EXPECT_EQ(Run(bash, {"--norc", "--noprofile", "-c", program}), "complete -F _kvctl kvctl\n" + c.want)
            << c.words.front();
    }
}

TEST_F(Shells, Zsh) {
    std::string zsh = Shell("zsh");
    if (zsh.empty()) GTEST_SKIP() << "zsh is not installed (scripts/bootstrap.sh installs it)";
    std::string script = Script("zsh", dir_.string());
    for (const ShellCase& c : kCases) {
        // Outside an interactive completion, compadd and compdef are stand-ins that print what they receive.
        std::string program = "compdef() { print -r -- compdef $@ }; compadd() { print -rl -- \"${(@P)${@[-1]}}\" }; "
                              "source " + sq(script) + " && words=(" + commandLine(c) + ") && CURRENT=" +
                              std::to_string(c.words.size() + 1) + " && _kvctl";
        EXPECT_EQ(Run(zsh, {"-f", "-c", program}), "compdef _kvctl kvctl\n" + c.want) << c.words.front();
    }
}

TEST_F(Shells, Fish) {
    std::string fish = Shell("fish");
    if (fish.empty()) GTEST_SKIP() << "fish is not installed (scripts/bootstrap.sh installs it)";
    std::string script = Script("fish", dir_.string());
    for (const ShellCase& c : kCases) {
        // fish completes a command line on request, as if TAB were pressed at its end.
        std::string line = KvctlBinary();
        for (const std::string& w : c.words) line += " " + w;
        auto out = Run(fish, {"--no-config", "-c", "source " + sq(script) + "; complete -C " + sq(line)});
        std::vector<std::string> got, want = lines(c.want);
        for (const std::string& entry : lines(out)) got.push_back(entry.substr(0, entry.find('\t')));
        // fish sorts what it offers.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << line;
    }
}

TEST(Completion, PowerShellScriptAsksKvctl) {
    // No PowerShell on this machine: the script is checked for what it hands over.
    auto out = Kvctl({"completion", "powershell"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("Register-ArgumentCompleter -Native -CommandName 'kvctl'"), std::string::npos);
    EXPECT_NE(out.out.find("& $program __complete @words"), std::string::npos);
}

}  // namespace
}  // namespace korvane::kvctltest
