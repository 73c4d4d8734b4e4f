// The file commands: new, open, save, save as, export, import, print, exit.

#include "drawing/Quarvel.h"

namespace orvane {

bool TQuarvel::CmdNewDrawing()
{
    return false;
}
void TQuarvel::CmdOpenDrawing() {}
void TQuarvel::CmdOpenDrawingFile(const std::string&) {}
void TQuarvel::CmdSaveDrawing() {}
void TQuarvel::CmdSaveAsDrawing() {}
void TQuarvel::CmdPrintDrawing() {}
void TQuarvel::CmdPrintDrawingAsWmf() {}
void TQuarvel::CmdTestPrinter() {}
void TQuarvel::CmdExportAs() {}
void TQuarvel::CmdImportDxf() {}
bool TQuarvel::ExitApplication()
{
    return false;
}
bool TQuarvel::IsUnNamed() const
{
    return ActiveFile().empty() || ActiveFile().rfind("Drawing", 0) == 0;
}

} // namespace orvane
