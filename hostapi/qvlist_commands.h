/* Commands, tools and event setters (QvCommands.cpp). Expanded through
 * hostapi/qvlists.h. */
