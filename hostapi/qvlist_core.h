/* Binding and identity (QvCore.cpp). Expanded through hostapi/qvlists.h. */

/* Binds the drawing component with this registry id (0 unbinds; an id that
 * is not a live component unbinds too) and returns the argument. */
QV_FUNC(int32_t, qvSetControlForPlugins, (int32_t component))
/* The interface version, equal to the drawing file version (300). */
QV_FUNC(int32_t, qvGetVersion, (void))
QV_FUNC(int32_t, qvGetBuildNumber, (void))
