#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.hpp"

using namespace mql;

namespace {

// The width as the summary shows it and as the prompt and FIGlet get it.
TEST(Numbers, SignedAndPlainForms) {
    struct Case {
        double value;
        std::string plain, shown;
    };
    const std::vector<Case> cases = {
        {80, "80", " 80 "}, {-5, "-5", "-5 "},          {0.5, "0.5", " 0.5 "},
        {-0.0, "0", " 0 "}, {1e20, "1e+20", " 1e+20 "}, {-2.25, "-2.25", "-2.25 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plainNumber(c.value), c.plain);
        EXPECT_EQ(signedForm(c.value), c.shown);
    }
}

} // namespace
