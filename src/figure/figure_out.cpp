/*
 * Writes through a temporary file: refuse a non-regular target, create, fill, then replace; a
 * failed fill removes the temporary file again.
 */
#include "figure/figure_out.hpp"

#include "os/files.hpp"
#include "os/paths.hpp"

namespace mql {

bool writeBeside(const std::string& target, const std::string& bytes) {
    if (os::findPath(target) && !os::isRegularFile(target)) return false;
    auto temp = os::createFileBeside(target);
    if (!temp) return false;
    if (!os::writeWholeFile(*temp, bytes)) {
        os::removeFile(*temp);
        return false;
    }
    return os::replaceWithFile(*temp, target);
}

} // namespace mql
