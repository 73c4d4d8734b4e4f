#pragma once
// Figure ids.

namespace orvane {

// A new figure id: a positive 32-bit integer, different from every other
// id this process has given out (until 2^31 of them have been). Ids follow no
// visible order. They come from one generator per process, seeded once at
// its first use, so making a figure costs no system call.
int NewRandomId();

} // namespace orvane
