// The chooser's sampler against a FIGlet that takes its time: it never waits
// for it, ends a run the user has moved past, runs once for a burst of keys
// and not at all for a sample it keeps.
#include "fonts/font_sample.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os/background_run.hpp"
#include "support/figlet_output.hpp"
#include "support/headless.hpp"
#include "support/temp_dir.hpp"
#include "support/test_env.hpp"
#include "support/zip_font.hpp"

namespace {

using namespace mql;
using mqltest::TempDir;

const std::vector<std::string> kFonts = {"banner", "big", "block", "bubble", "digital", "lean"};

struct SamplerTest : ::testing::Test {
    TempDir dir{"mqlsample"};
    AppState s;
    FontSampler sampler;

    void SetUp() override {
        pc::installHeadless();
        // Each start is logged; the drawing waits until the test lets it go.
        s.figletProgram = mqltest::fakeProgram(dir.path, "figlet",
                                               "echo $$ >> '" + dir / "starts" +
                                                   "'\n"
                                                   "while [ ! -e '" +
                                                   dir / "go" +
                                                   "' ]; do sleep 0.01; done\n"
                                                   "exec /usr/bin/figlet \"$@\"");
        for (const auto& name : kFonts) {
            s.fonts.entries.push_back({name, "/usr/share/figlet/" + name});
        }
        s.outputWidth = 80;
        s.textLines[0] = "Hi there";
    }
    void TearDown() override { endSampler(sampler); }

    std::vector<int> started() {
        std::vector<int> pids;
        std::istringstream in(mqltest::readFile(dir / "starts"));
        for (int pid; in >> pid;)
            pids.push_back(pid);
        return pids;
    }
    // Polls the sampler as the chooser's loop does until the condition holds.
    template <class Done> bool stepUntil(int font, Done done) {
        const SampleRequest wanted = sampleRequest(s, font);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            stepSampler(sampler, &wanted, false);
            if (done()) return true;
            if (sampler.running)
                os::waitForRuns({&sampler.run}, std::chrono::milliseconds(50));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    const Sample* kept(int font) {
        SampleRequest r = sampleRequest(s, font);
        return findSample(sampler, r);
    }
};

bool alive(int pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}

TEST_F(SamplerTest, MovingOnEndsTheRunForTheFontLeft) {
    ASSERT_TRUE(stepUntil(0, [&] { return started().size() == 1; }));
    const int first = started()[0];
    EXPECT_TRUE(alive(first));
    // Down with more keys waiting: the run for banner goes, none starts yet.
    const SampleRequest big = sampleRequest(s, 1);
    stepSampler(sampler, &big, true);
    EXPECT_FALSE(sampler.running);
    EXPECT_FALSE(alive(first));
    EXPECT_EQ(kept(0), nullptr);
    mqltest::writeFile(dir / "go", "");
    ASSERT_TRUE(stepUntil(1, [&] { return kept(1) != nullptr; }));
    EXPECT_EQ(sampler.runsStarted, 2);
    const Sample* sample = kept(1);
    const std::string direct =
        mqltest::figletOutput({"-w", "80", "-f", "/usr/share/figlet/big"}, "Hi there\n");
    Sample expected;
    measureOutput(direct, expected);
    EXPECT_FALSE(sample->failed);
    EXPECT_EQ(sample->rows, expected.rows);
    EXPECT_EQ(sample->rowCount, 8);
    EXPECT_EQ(sample->longest, expected.longest);
}

TEST_F(SamplerTest, ABurstOfKeysCostsOneRunAndAKeptSampleNone) {
    mqltest::writeFile(dir / "go", "");
    // Down, Down, Down, Down with each next key already waiting.
    for (int font = 0; font < 4; ++font) {
        const SampleRequest passing = sampleRequest(s, font);
        stepSampler(sampler, &passing, true);
    }
    EXPECT_EQ(sampler.runsStarted, 0);
    ASSERT_TRUE(stepUntil(4, [&] { return kept(4) != nullptr; }));
    EXPECT_EQ(started().size(), 1u);
    ASSERT_TRUE(stepUntil(5, [&] { return kept(5) != nullptr; }));
    EXPECT_EQ(sampler.runsStarted, 2);
    // Back up to digital: shown from what is kept, nothing started.
    const SampleRequest back = sampleRequest(s, 4);
    stepSampler(sampler, &back, false);
    EXPECT_FALSE(sampler.running);
    EXPECT_NE(findSample(sampler, back), nullptr);
    EXPECT_EQ(sampler.runsStarted, 2);
    EXPECT_EQ(started().size(), 2u);
    // Other settings are another sample.
    s.outputWidth = 40;
    ASSERT_TRUE(stepUntil(4, [&] { return kept(4) != nullptr; }));
    EXPECT_EQ(sampler.runsStarted, 3);
}

TEST_F(SamplerTest, KeepsTheLastSixtyFourAndReportsAFailure) {
    s.figletProgram = mqltest::fakeProgram(dir.path, "figlet-echo",
                                           "echo \"$4\"; [ \"$4\" != broken ] || { echo "
                                           "'cannot open font' >&2; exit 1; }");
    // 65 fonts: the first one kept is gone once the 65th is.
    s.fonts.entries.clear();
    for (int i = 0; i < 65; ++i) {
        s.fonts.entries.push_back(
            {"f" + std::to_string(i), i == 1 ? "broken" : "f" + std::to_string(i)});
    }
    for (int font = 0; font < 65; ++font)
        ASSERT_TRUE(stepUntil(font, [&] { return !sampler.running && kept(font); }));
    EXPECT_EQ(sampler.runsStarted, 65);
    EXPECT_EQ(sampler.kept.size(), kSamplesKept);
    EXPECT_EQ(kept(0), nullptr);
    ASSERT_NE(kept(1), nullptr);
    EXPECT_TRUE(kept(1)->failed);
    EXPECT_EQ(kept(1)->errorLine, "cannot open font");
    EXPECT_EQ(kept(2)->rows, std::vector<std::string>{"f2"});
}

// FIGlet would spill a member declared past the bound into a scratch file:
// no run starts for it, and the sample says why.
TEST_F(SamplerTest, AZippedFontDeclaredPastTheBoundIsNotRun) {
    const std::string font = mqltest::readFile("/usr/share/figlet/standard.flf");
    mqltest::writeFile(dir / "bomb.flf", mqltest::zippedFont(font, (64u << 20) + 1));
    s.fonts.entries[0].fontPath = dir / "bomb";
    const SampleRequest wanted = sampleRequest(s, 0);
    stepSampler(sampler, &wanted, false);
    EXPECT_FALSE(sampler.running);
    EXPECT_EQ(sampler.runsStarted, 0);
    const Sample* sample = kept(0);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->failed);
    EXPECT_EQ(sample->errorLine, "too large to read");
}

// What a wrapper left running is ended with the sample, finished or not.
TEST_F(SamplerTest, ASampleEndsWithItsWholeGroup) {
    s.figletProgram = mqltest::fakeProgram(dir.path, "figlet-wrapper",
                                           "sleep 60 >/dev/null 2>&1 </dev/null & echo $! > '" +
                                               dir / "left" + "'\nexec /usr/bin/figlet \"$@\"");
    ASSERT_TRUE(stepUntil(0, [&] { return !sampler.running && kept(0); }));
    EXPECT_FALSE(kept(0)->failed);
    const int left = std::stoi(mqltest::readFile(dir / "left"));
    // Gone, or a zombie waiting for whoever took it over.
    auto ended = [&] {
        std::string stat = mqltest::readFile("/proc/" + std::to_string(left) + "/stat");
        auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
    };
    bool gone = false;
    for (int i = 0; i < 500 && !(gone = ended()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone) << "the wrapper's sleep outlived the sample";
    if (!gone) kill(left, SIGKILL);
}

TEST(SampleFacts, RowsColumnsAndFitting) {
    Sample sample;
    measureOutput("ab  \nabcdef\n\nx", sample);
    EXPECT_EQ(sample.rowCount, 4);
    EXPECT_EQ(sample.longest, 6);
    EXPECT_EQ(sample.rows, (std::vector<std::string>{"ab  ", "abcdef", "", "x"}));
    EXPECT_TRUE(sampleFits(sample, 2, 2, 80));
    EXPECT_FALSE(sampleFits(sample, 3, 1, 80)); // broken onto more rows than one line has
    EXPECT_FALSE(sampleFits(sample, 2, 2, 5));
    EXPECT_TRUE(sampleFits(sample, 0, 1, 80)); // height unknown
    sample.failed = true;
    EXPECT_FALSE(sampleFits(sample, 2, 2, 80));
}

// A TOIlet font's rows are UTF-8: measured in columns, held as the screen
// shows them.
TEST(SampleMeasure, Utf8RowsCountCharacters) {
    Sample sample;
    measureOutput("\xE2\x96\x88\xE2\x96\x80 a\n\xC3"
                  "AB\n",
                  sample);
    EXPECT_EQ(sample.longest, 4);
    EXPECT_EQ(sample.rows[0], "\u2588\u2580 a");
    EXPECT_EQ(sample.rows[1], "\u251C"
                              "AB"); // not UTF-8: each byte as its code page glyph
}

} // namespace
