/* The public header read by a C compiler: a plug-in written in C includes
 * it as it stands. Built into the client library, so a header that is no
 * longer C fails the build. */
#include "hostapi/qv.h"

#include <stddef.h>

/* Each record's size as the interface lays it out. */
typedef char qvDoublePointIs24[sizeof(qvDoublePoint) == 24 ? 1 : -1];
typedef char qvDoubleRectIs32[sizeof(qvDoubleRect) == 32 ? 1 : -1];
typedef char qvPointIs8[sizeof(qvPoint) == 8 ? 1 : -1];
typedef char qvRectIs16[sizeof(qvRect) == 16 ? 1 : -1];
typedef char qvDoublePointZAt16[offsetof(qvDoublePoint, Z) == 16 ? 1 : -1];
