#pragma once
// bidmoor-cli: the program's research from a terminal, on the same loaders and parsers.

#include <iosfwd>

namespace bidmoor {

// Exit codes: 0 done, 1 the vendor server could not be reached, 2 a usage error.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace bidmoor
