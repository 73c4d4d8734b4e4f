/* Figure creation, import and custom data functions (QvCreate.cpp). Expanded through hostapi/qvlists.h. */
