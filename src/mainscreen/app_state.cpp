#include "mainscreen/app_state.hpp"

#include <cmath>
#include <cstdio>

namespace mql {

std::string plainNumber(double value) {
    // "-0" typed at the width prompt is the number 0, not a negative width.
    if (value == 0) return "0";
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
}

std::string signedForm(double value) {
    std::string digits = plainNumber(std::fabs(value));
    return (value < 0 ? "-" : " ") + digits + " ";
}

} // namespace mql
