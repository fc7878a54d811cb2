// The maker's addresses, shown on the version box, the version screen and
// at quitting.
#pragma once

namespace mql {

inline constexpr const char* kAuthorEmail = "brackenmoorly@marqueelab.org";
inline constexpr const char* kSupportEmail = "support@marqueelab.org";
inline constexpr const char* kWebAddress = "https://marqueelab.org/";

} // namespace mql
