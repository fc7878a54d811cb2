#include "figure/figure_out.hpp"

#include "os/files.hpp"

namespace mql {

bool writeBeside(const std::string& target, const std::string& bytes) {
    if (platform::findPath(target) && !platform::isRegularFile(target)) return false;
    auto temp = platform::createFileBeside(target);
    if (!temp) return false;
    if (!platform::writeWholeFile(*temp, bytes)) {
        platform::removeFile(*temp);
        return false;
    }
    return platform::replaceWithFile(*temp, target);
}

} // namespace mql
