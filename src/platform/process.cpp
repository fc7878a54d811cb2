// Placeholder until this part is built.
#include "platform/process.hpp"
