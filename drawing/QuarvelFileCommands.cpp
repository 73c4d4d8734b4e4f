// The file commands: new, open, save, save as, export, import, print, exit.
// Each that would drop changes asks first; a Cancel in a question or a
// dialog abandons the command and leaves the drawing and its name alone.
// The drawing's name changes only once its file is read or written: a
// failed load or save keeps the name it had. What the operations raise
// (files that cannot be opened or written) goes to the caller.

#include "drawing/DrawingDialogs.h"
#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

constexpr const char* ConfirmCaption = "Confirm";
// The metafile entry writes an enhanced metafile, under its own name; the
// Windows metafile comes last, so that the other entries keep their numbers.
constexpr const char* ExportFilter =
    "Enhanced Meta File (*.emf)|*.EMF|Windows Bitmap (*.bmp)|*.BMP|Autocad Exchange Format (*.dxf)|*.DXF|"
    "Windows Meta File (*.wmf)|*.WMF";
constexpr const char* ImportFilter = "Orvane File (*.qvd)|*.QVD|AutoCad DXF File (*.dxf)|*.DXF";

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the file-name part with its dot ("" when none).
std::string extensionOf(const std::string& path)
{
    const std::string name = fileNamePart(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Name with Extension (".emf") appended unless it ends in it already, in any case.
std::string withExtension(const std::string& name, const std::string& extension)
{
    return lowerCase(extensionOf(name)) == extension ? name : name + extension;
}

} // namespace

bool TQuarvel::IsUnNamed() const
{
    return ActiveFile().empty() || ActiveFile().rfind("Drawing", 0) == 0;
}

// True for a new file, or an existing one the user agrees to overwrite.
bool TQuarvel::mayOverwrite(const std::string& fileName)
{
    if (!IsExistingFile(fileName))
        return true;
    const std::string question = fileNamePart(fileName) + " already exists.Do you want to overwrite the file?";
    return Dialogs().MessageBox(question, ConfirmCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The save dialog preset with the drawing's name: the chosen name gets the
// drawing extension when it has none, an existing file is overwritten only
// when the user says so, and the drawing takes the name once it is saved.
// False when the user cancelled anywhere.
bool TQuarvel::saveThroughDialog()
{
    TFileDialogRequest request;
    request.Title = SaveDialogTitle;
    request.Filter = SaveDialogFilter;
    request.FileName = ActiveFile();
    if (!DrawingDialogs().SaveDrawing(request) || request.FileName.empty())
        return false;
    std::string name = request.FileName;
    if (extensionOf(name).empty())
        name += "." + FileExtension;
    if (!mayOverwrite(name))
        return false;
    SaveToFile(name);
    SetActiveFile(name);
    return true;
}

// The save-changes question, asked when the drawing has changes; false when
// the command is to be abandoned.
bool TQuarvel::saveChangesFirst(bool exiting)
{
    if (!Updated)
        return true;
    const std::string text = "Do you want to save the changes to " + fileNamePart(ActiveFile())
                             + (exiting ? " before exit?" : "?");
    switch (Dialogs().MessageBox(text, ConfirmCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        if (IsUnNamed())
            return saveThroughDialog();
        SaveToFile(ActiveFile());
        return true;
    case IDNO: return true;
    default: return false;
    }
}

// Loads the file; the drawing takes its name only when the load succeeded.
void TQuarvel::openFile(const std::string& fileName)
{
    if (LoadFromFile(fileName)) {
        SetActiveFile(fileName);
        Updated = false;
    }
}

bool TQuarvel::CmdNewDrawing()
{
    if (!saveChangesFirst(false))
        return false;
    Clear(0);
    DeleteAllUserLayers();
    CustomStream.reset();
    SetActiveFile(NextDrawingName());
    Updated = false;
    return true;
}

void TQuarvel::CmdOpenDrawing()
{
    if (!saveChangesFirst(false))
        return;
    TFileDialogRequest request;
    request.Title = OpenDialogTitle;
    request.Filter = OpenDialogFilter;
    if (!DrawingDialogs().OpenDrawing(request) || request.FileName.empty())
        return;
    openFile(request.FileName);
}

void TQuarvel::CmdOpenDrawingFile(const std::string& fileName)
{
    if (!saveChangesFirst(false))
        return;
    openFile(fileName);
}

void TQuarvel::CmdSaveDrawing()
{
    if (IsUnNamed()) {
        saveThroughDialog();
        return;
    }
    SaveToFile(ActiveFile());
}

void TQuarvel::CmdSaveAsDrawing()
{
    saveThroughDialog();
}

void TQuarvel::CmdPrintDrawing()
{
    if (DrawingDialogs().Print())
        PrintDrawing(ActiveFile());
}

void TQuarvel::CmdPrintDrawingAsWmf()
{
    if (DrawingDialogs().Print())
        PrintDrawingAsWmf(ActiveFile());
}

void TQuarvel::CmdTestPrinter()
{
    if (DrawingDialogs().Print())
        PrintTestPage();
}

void TQuarvel::CmdExportAs()
{
    TFileDialogRequest request;
    request.Title = "Export";
    request.Filter = ExportFilter;
    if (!DrawingDialogs().SaveDrawing(request) || request.FileName.empty())
        return;
    static constexpr const char* extensions[] = {".emf", ".bmp", ".dxf", ".wmf"};
    if (request.FilterIndex < 1 || request.FilterIndex > 4)
        return;
    // Either metafile entry takes a name that ends in the other metafile kind
    // as it stands: the file's content follows its name.
    const bool metafile = request.FilterIndex == 1 || request.FilterIndex == 4;
    const std::string typed = lowerCase(extensionOf(request.FileName));
    const std::string name = metafile && (typed == ".emf" || typed == ".wmf")
                                 ? request.FileName
                                 : withExtension(request.FileName, extensions[request.FilterIndex - 1]);
    if (!mayOverwrite(name))
        return;
    switch (request.FilterIndex) {
    case 1:
    case 4: ExportAsWmf(name); break;
    case 2: SaveAsBitmap(name); break;
    default: ExportAsDxf(name); break;
    }
}

void TQuarvel::importFile(const std::string& fileName, int filterIndex)
{
    // The name wins over the filter: a .dxf picked while the dialog showed
    // drawings is still a DXF file.
    const std::string extension = lowerCase(extensionOf(fileName));
    bool dxf = filterIndex == 2;
    if (extension == ".dxf")
        dxf = true;
    else if (extension == lowerCase("." + FileExtension) || extension == ".qvd")
        dxf = false;
    if (dxf)
        ImportDXF(fileName, false, false);
    else
        ImportDrawing(ActiveLayer(), fileName);
}

void TQuarvel::ImportFile(const std::string& fileName)
{
    importFile(fileName, 0);
}

void TQuarvel::CmdImportDxf()
{
    TFileDialogRequest request;
    request.Title = "Import";
    request.Filter = ImportFilter;
    if (!DrawingDialogs().OpenDrawing(request) || request.FileName.empty())
        return;
    importFile(request.FileName, request.FilterIndex);
}

bool TQuarvel::ExitApplication()
{
    if (!saveChangesFirst(true))
        return false;
    ProgramShell().Terminate();
    return true;
}

} // namespace orvane
