#pragma once
// Figure ids made from the time of day and a pseudo-random number.

namespace orvane {

// A new figure id from the time of day and a pseudo-random number; not unique.
int NewRandomId();

} // namespace orvane
