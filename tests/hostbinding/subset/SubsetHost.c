/* A host that exports only three of the host functions, with the host's own
 * signatures: what the binding finds in it, and what it does not. */
#include "hostapi/qv.h"

QV_API int32_t qvGetPropLayerCount(void)
{
    return 7;
}

QV_API int32_t qvGetVersion(void)
{
    return 300;
}

QV_API int32_t qvLine(int32_t layer, double x1, double y1, double x2, double y2, int32_t penWidth,
                      int32_t penStyle, int32_t penColor, int32_t rowStyle, int32_t select)
{
    (void)x1, (void)y1, (void)x2, (void)y2, (void)penWidth, (void)penStyle, (void)penColor, (void)rowStyle,
        (void)select;
    return 1000 + layer;
}
