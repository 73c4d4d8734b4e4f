#pragma once
// The places of the tool bars between runs: one settings group per bar
// (<key>/<bar name>) with the values "Visible", "DockedTo", "DockRow",
// "DockPos", "FloatLeft", "FloatTop", "FloatRight", "FloatBottom" and
// "FloatRightX", all decimal text; the floating rectangle in client form
// (without the floating frame and caption). The settings file is outside input: a
// value that is not a decimal 32-bit number reads as its default, a dock
// that does not exist (or may not hold the bar) leaves the bar where it is,
// negative rows read 0, and the dock keeps records only for rows in use.

#include <string>

namespace orvane {

class TCadInterface;

// "<program file name>/GUI".
std::string ToolbarPositionsKey();

// Writes every built tool bar of Gui. False (and Error set) when the
// settings could not be written; closing goes on regardless.
bool SaveToolbarPositions(const TCadInterface& gui, const std::string& key, std::string* error = nullptr);
// Reads them back: visibility, dock, row and position, and for a bar saved
// floating its rectangle, brought wholly into the screen's work area.
void LoadToolbarPositions(TCadInterface& gui, const std::string& key);

// A decimal 32-bit number (optional sign, digits only), or Fallback.
int ReadDecimal(const std::string& text, int fallback);

} // namespace orvane
