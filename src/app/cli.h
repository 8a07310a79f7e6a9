#pragma once
// bidmoor-cli: the program's research from a terminal, on the same loaders and parsers.

#include <iosfwd>

namespace bidmoor {

// Exit codes: 0 done, 1 the vendor server could not be reached or the page of `fetch` could not
// be read, 2 a usage error, 3 no such category or the export failed.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace bidmoor
