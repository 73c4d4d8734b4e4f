/* Figure functions: reading and changing one figure by its handle (QvFigure.cpp). Expanded through hostapi/qvlists.h. */
