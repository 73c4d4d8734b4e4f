/* File, export, print and clipboard functions (QvFiles.cpp). Expanded through hostapi/qvlists.h. */
