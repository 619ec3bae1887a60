// The main of every test program: GoogleTest's own, plus a list of the tests that were skipped. CTest counts a
// skipped test as passed and shows nothing of it, so at the end of the run each skipped test is printed
// again on a line of its own, "SKIPPED <suite>.<test>: <reason>"; scripts/test.sh gathers these lines into
// its log. A skip without a reason says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class SkipReport : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& part) override {
        if (part.skipped()) reason_ = part.message();
    }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped()) {
            std::string why = reason_;
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            for (char& c : why) {
                if (c == '\n') c = ' ';
            }
            skipped_.push_back(std::string(test.test_suite_name()) + "." + test.name() + ": " +
                               (why.empty() ? "(no reason given)" : why));
        }
        reason_.clear();
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        for (const auto& line : skipped_) std::printf("SKIPPED %s\n", line.c_str());
        std::fflush(stdout);
    }

    std::string reason_;
    std::vector<std::string> skipped_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReport);
    return RUN_ALL_TESTS();
}
