#include "startup/startup.hpp"

#include "platform/backend.hpp"

namespace mql {

int runMarqueelab(const std::string&) {
    platform::shutdownPlatform();
    return 0;
}

} // namespace mql
