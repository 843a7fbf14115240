#pragma once

// Standard input, output and error that were closed when the program was
// started. A descriptor the program opens later would take the lowest free
// number, 0, 1 or 2, and be taken for the standard stream: a temporary file
// would receive the output meant for standard output, and the program
// would report success. So each closed one is taken first, by /dev/null
// opened the wrong way for its use: reading standard input and writing
// standard output then fail, as they would have on the closed descriptor.

namespace walk {

// Does nothing on Windows, whose C runtime keeps descriptors 0 to 2 for the
// standard streams.
void occupy_closed_standard_descriptors();

}  // namespace walk
