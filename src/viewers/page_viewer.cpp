// Placeholder until this part is built.
#include "viewers/page_viewer.hpp"

namespace mql {

void viewFile(AppState&, const std::string&) {}

} // namespace mql
