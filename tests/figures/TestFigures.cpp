/*
 * Expands the class-definition macro once for each test figure class.
 */
#include "TestFigures.h"

namespace orvane::test {

ORVANE_DEFINE_FIGURE_CLASS(TTestBox)
ORVANE_DEFINE_FIGURE_CLASS(TTestDisc)
ORVANE_DEFINE_FIGURE_CLASS(TTestRecorder)

} // namespace orvane::test
