// std::terminate's handler for the Windows programs without a console.
//
// The runtime's default handler prints the type of the exception that
// escaped, demangled, to the standard error, then aborts. A program without
// a console has no standard error to print to, and the demangler behind that
// message was the largest single object in Tarvesk.exe (about 46 KB of
// code and tables). This handler aborts the same way without the message.
// Linked into the program directly, not through a library: the linker must
// see this definition before it reaches libstdc++'s own.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
