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
#include <cmath>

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

// Brings the world rectangle into view when it does not lie in the part of
// the surface beside the rulers: the zoom falls (never rises) until it fits
// and the view is centred on it, as far as the page allows (a page smaller
// than the surface stays centred, so the zoom falls further for a
// rectangle far off the page), down to 1 %.
void showWorldRect(TQVDrawBox& view, double left, double low, double right, double high)
{
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(low) || !std::isfinite(high))
        return;
    const int rulers = view.RulerVisible() ? TQVDrawBox::RulerSize : 0;
    auto shown = [&] {
        double x0 = rulers, y0 = rulers, x1 = view.SurfaceWidth(), y1 = view.SurfaceHeight(), z = 0;
        view.DeConvertXY(x0, y0, z);
        view.DeConvertXY(x1, y1, z);
        return std::min(x0, x1) <= left && std::max(x0, x1) >= right && std::min(y0, y1) <= low
               && std::max(y0, y1) >= high;
    };
    if (shown())
        return;
    const double availW = double(view.SurfaceWidth()) - rulers - 20;
    const double availH = double(view.SurfaceHeight()) - rulers - 20;
    if (!(availW > 0 && availH > 0 && view.DotsPerMilOrig() > 0))
        return;
    auto zoomFor = [&](double width, double height) {
        double d = view.DotsPerMil();
        if (width > 0)
            d = std::min(d, availW / width);
        if (height > 0)
            d = std::min(d, availH / height);
        const double zoom = std::floor(d / view.DotsPerMilOrig() * 100);
        return int32_t(
            std::clamp(std::isfinite(zoom) ? zoom : 1.0, 1.0, double(std::max(view.ZoomScale(), 1))));
    };
    const double cx = (left + right) / 2, cy = (low + high) / 2;
    view.SetZoomScale(zoomFor(right - left, high - low));
    view.CenterLocation(cx, cy);
    if (!shown()) {
        // The page does not scroll that far: the view stays on the page's
        // middle, which must then reach the rectangle on every side.
        const double mx = view.WorkWidth() / 2, my = view.WorkHeight() / 2;
        view.SetZoomScale(zoomFor(2 * std::max(std::fabs(left - mx), std::fabs(right - mx)),
                                  2 * std::max(std::fabs(low - my), std::fabs(high - my))));
        view.CenterLocation(cx, cy);
    }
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
    // A new drawing starts with its base layer shown, as an opened one does
    // with the layers its file gives: not hidden or grayed as the last
    // drawing left it.
    ShowLayer(0);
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
    const int before = FigureCount();
    if (dxf)
        ImportDXF(fileName, false, false);
    else
        ImportDrawing(ActiveLayer(), fileName);
    // What came in stays where the import put it (a DXF file centred on the
    // page, whatever its size); the view goes to it when it is out of sight.
    bool any = false;
    double maxX = -INFINITY, maxY = -INFINITY, minX = INFINITY, minY = INFINITY;
    for (int i = before; i < FigureCount(); ++i) {
        double x1 = 0, y1 = 0, x0 = 0, y0 = 0;
        FigureAt(i)->GetExtent(x1, y1, x0, y0);
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            continue;
        any = true;
        maxX = std::max({maxX, x0, x1}), minX = std::min({minX, x0, x1});
        maxY = std::max({maxY, y0, y1}), minY = std::min({minY, y0, y1});
    }
    if (any)
        showWorldRect(*this, minX, minY, maxX, maxY);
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
