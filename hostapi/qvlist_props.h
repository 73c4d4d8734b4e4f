/* Property getters and setters of the bound component (QvProps.cpp).
 * Expanded through hostapi/qvlists.h. */
