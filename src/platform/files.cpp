// Placeholder until this part is built.
#include "platform/files.hpp"
