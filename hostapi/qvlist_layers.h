/* Layer, undo and selection functions (QvLayers.cpp). Expanded through hostapi/qvlists.h. */
