/* View, coordinate and surface functions (QvView.cpp). Expanded through hostapi/qvlists.h. */
