#pragma once
// A small tool bar that picks the drawing's mouse tool (select, zoom,
// delete and the figure classes) and a status bar that shows the drawing's
// status texts. A stand-in until the program's command model gives the
// window its real menus and tool bars.

class QMainWindow;
class QToolBar;

namespace orvane {

class TQuarvel;

// Adds the tool bar and the status texts to Window for Drawing.
QToolBar* AddToolPicker(QMainWindow& window, TQuarvel& drawing);

} // namespace orvane
