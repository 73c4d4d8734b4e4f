#pragma once
// The picture of a CAD drawing: a drawing file loaded into a converter that
// can be drawn into a rectangle of any canvas, assigned, copied to a bitmap
// or a metafile, saved as read and exchanged through the clipboard.
//
// Pictures are made by file extension through the table of picture formats
// below: DXF and DWG are built in, and each further reader adds its row with
// RegisterPictureFormat. One picture loads at a time in the process: a load
// started while another runs (from a window event handled while the first
// one reports progress) raises ELoadBusy, and the first one can be told to
// stop with CancelLoading. No load changes the current folder: names in a
// drawing are looked for in the drawing's own folder.

#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/Stream.h"
#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/DrawParams.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
class TBitmap;
class TMetafile;
} // namespace orvane

namespace orvane::cad {

// A picture given data it cannot take (clipboard data in another format).
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SInvalidDxfData = "Invalid DXF data";

// The user stopped a load.
class ELoadCancelled : public std::runtime_error {
public:
    ELoadCancelled() : std::runtime_error("Loading cancelled") {}
};

// A load was asked for while another one runs.
class ELoadBusy : public std::runtime_error {
public:
    ELoadBusy() : std::runtime_error("Another drawing is being loaded") {}
};

// A file whose extension no picture format reads.
class EUnknownPictureFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TProgressStage { psStarting, psRunning, psEnding };

enum TDrawMode : uint8_t {
    dmNormal,       // entity colours
    dmDefaultColor, // every pen, font and fill in DefaultColor
    dmGray,         // every pen, font and fill in grey
};

class TImage;

// Progress of a load: Percent of the file read, Message what is being done.
using TPictureProgress =
    std::function<void(TImage& sender, TProgressStage stage, int percent, const std::string& message)>;

class TImage {
public:
    TImage();
    virtual ~TImage();
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // ---- loading and saving ----
    // Reads the file (the converter learns its name, so that the names a
    // drawing gives are looked for beside it).
    virtual void LoadFromFile(const std::string& fileName);
    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& stream);
    // Writes the file's text as it was read; nothing for a picture that
    // keeps none (DWG).
    virtual void SaveToStream(TStream& stream) const;
    // Writes a temporary file beside FileName and renames it.
    void SaveToFile(const std::string& fileName) const;
    // What the user is to be told once the drawing is loaded: what the
    // reader left out ("" when it read everything).
    virtual std::string LoadNote() const { return {}; }

    // ---- clipboard ----
    // Data under Format: the DXF format takes the text of the clipboard's
    // CF_TEXT (Text); any other format must be the picture's own. Raises
    // EInvalidGraphic "Invalid DXF data" for another format or no data.
    void LoadFromClipboardFormat(TClipFormat format, const std::optional<std::vector<uint8_t>>& data,
                                 const std::optional<std::vector<uint8_t>>& text = std::nullopt);
    // Format and data of the picture for the clipboard (0 and nothing when
    // the picture keeps no text). A DXF picture gives its text as CF_TEXT
    // and Marker is set: a 4-byte block goes under the DXF format beside it.
    void SaveToClipboardFormat(TClipFormat& format, std::vector<uint8_t>& data, bool& marker) const;
    // Puts the picture on the system clipboard (nothing when it has no text).
    void CopyToClipboard() const;
    // Reads the picture of the clipboard's format Format (this picture's
    // own when 0).
    void PasteFromClipboard(TClipFormat format = 0);

    // ---- sharing and copying ----
    // Shares Source's drawing and takes its view settings.
    virtual void Assign(const TImage& source);
    // Sizes Dest (a zero width or height follows the picture's proportions;
    // both zero take the picture's size) and draws the picture stretched
    // on it; an empty picture clears Dest.
    void AssignTo(TBitmap& dest);
    void AssignTo(TMetafile& dest);

    // ---- drawing ----
    // Maps the current layout onto Rect and paints the visible entities.
    virtual void Draw(TCanvas& canvas, const TRect& rect);

    // ---- size ----
    virtual bool GetEmpty() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    double SizeFactor() const { return FSizeFactor; }
    // Right, Left, Top, Bottom, Z max, Z min.
    const std::array<double, 6>& Extents() const { return FExtents; }
    TPoint Center() const { return FCenter; }
    // Takes Box (the layout's box) as the extents, with margins of an eighth
    // on each side unless WithoutMargins; Rotate carries it through the view
    // matrix first. A bad box gives the unit box.
    void SetExtents(const TBox& box, bool rotate);

    // ---- layouts ----
    int LayoutCount() const;
    TLayout* Layouts(int index) const;
    TLayout* CurrentLayout() const { return FCurrentLayout; }
    void SetCurrentLayout(TLayout* layout);

    // Whether the drawing measures in millimetres ($MEASUREMENT, 1 when
    // missing); read once. Raises EConvertError for a value that is no number.
    bool GetIsMetric();
    void SetIsMetric(bool value) { FIsMetric = value ? 1 : 0; }

    // ---- settings ----
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode mode);
    bool UseArcs() const { return FUseArcs; }
    void SetUseArcs(bool value);
    TColor DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor color);
    bool WithoutMargins() const { return FWithoutMargins; }
    void SetWithoutMargins(bool value);

    TColor BackgroundColor = clWhite;
    bool Transparent = false;
    bool FillBackground = true;
    bool UseLineWeights = true;
    bool ShowLineWeight = true;
    int DefaultPenWidth = 0;
    // When False X and Y are drawn at the same scale, the smaller one.
    bool Stretch = true;
    bool ProgressEnabled = true;
    // Pen widths by colour: lines "colour=millimetres", the colour a name
    // (clRed) or a number.
    std::vector<std::string> LineWeights;
    // Millimetres per device pixel for line weights; 0 takes it from the
    // canvas's resolution.
    double MillimetresPerPixel = 0;
    // Charset of the drawing's texts: OEM (255) or default (1).
    uint8_t Charset = DEFAULT_CHARSET;
    // When valid, the picture's size comes from it and drawing is clipped to it.
    TBox ClipBox = EmptyBox();
    TClipFormat ClipboardFormat = 0;

    // Told when what the picture shows changes (a new extent, layout, mode
    // or colour).
    std::function<void(TImage&)> OnChange;

    // ---- progress ----
    TPictureProgress OnProgress;
    // Called after each progress event that was passed on (the program
    // handles its window events there; none by default).
    static std::function<void()>& ProcessMessages();
    // Stops this picture's load at its next progress step: the load then
    // raises ELoadCancelled.
    void CancelLoading() { FCancelled = true; }
    // The picture being loaded, or nil.
    static TImage* LoadingPicture();
    // The picture being drawn, or nil.
    static TImage* DrawingPicture();

    TConverter& Converter() const { return *FConverter; }
    TDrawParams& DrawParameters() { return FParams; }

protected:
    explicit TImage(TConverterRef converter);
    // Reads the bytes of the file into the converter; the post-load step
    // follows unless it returns False.
    virtual bool ReadBytes(std::string bytes);
    // Charset, extents and layout 0, once a drawing is read.
    void PostLoad();
    // Passes a progress event on (at most one running event per 256 ms).
    void Progress(TProgressStage stage, int percent, const std::string& message);
    void CheckCancelled();
    bool IsValidClipBox() const
    {
        return ClipBox.Right >= ClipBox.Left && ClipBox.Top >= ClipBox.Bottom && ClipBox.Z2 >= ClipBox.Z1;
    }
    void Changed()
    {
        if (OnChange)
            OnChange(*this);
    }

    std::string FProgressMessage = "Load file...";
    bool FCancelled = false;

private:
    friend struct TRenderer;
    void AttachConverter();
    void DetachConverter();
    void ComputeSizeFactor();
    void LoadBytes(std::string bytes);

    TConverterRef FConverter;
    TLayout* FCurrentLayout = nullptr;
    TDrawParams FParams;
    TDrawMode FDrawMode = dmNormal;
    bool FUseArcs = false;
    TColor FDefaultColor = clBlack;
    bool FWithoutMargins = false;
    int FIsMetric = -1;
    std::array<double, 6> FExtents{};
    TBox FViewBox = UnitBox();
    TPoint FCenter;
    double FSizeFactor = 10;
    int64_t FLastTick = -1;
};

// A DWG drawing; a preview-only load keeps the file's stored preview, which
// then gives the picture's size and is what it draws.
class TDwgImage : public TImage {
public:
    TDwgImage();
    void SaveToStream(TStream& stream) const override;
    void Draw(TCanvas& canvas, const TRect& rect) override;
    bool GetEmpty() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    // While set, DWG pictures read only their stored preview when the file
    // has one (previews in a file dialog).
    static bool& PreviewOnly();
    // The objects the DWG reader stepped over, by kind.
    std::string LoadNote() const override;

protected:
    bool ReadBytes(std::string bytes) override;
};

// ---- the table of picture formats ----

struct TPictureFormat {
    // Lower case, without the dot.
    std::vector<std::string> Extensions;
    // "DXF drawing"
    std::string Description;
    // The name of its clipboard format ("Veltrane DXF Image").
    std::string ClipboardName;
    std::function<std::unique_ptr<TImage>()> Create;
    // Set when the row is registered.
    TClipFormat ClipboardFormat = 0;
};

// Adds a row (DXF and DWG are there from the start); a row whose clipboard
// name is already there replaces it. Returns its clipboard format.
TClipFormat RegisterPictureFormat(TPictureFormat format);
void UnregisterPictureFormat(const std::string& clipboardName);
const std::vector<TPictureFormat>& PictureFormats();
// The row reading Extension (with or without its dot, any case); nil when none.
const TPictureFormat* FindPictureFormat(std::string_view extension);
const TPictureFormat* FindPictureFormatByClipboard(TClipFormat format);
// The clipboard format of DXF pictures.
TClipFormat DxfClipboardFormat();
TClipFormat DwgClipboardFormat();
// A new picture for the file's extension; raises EUnknownPictureFormat
// when no row reads it.
std::unique_ptr<TImage> CreatePictureForFile(const std::string& fileName);
// A file dialog filter: one entry per row ("DXF drawing (*.dxf)"), then
// every extension together.
std::vector<std::pair<std::string, std::string>> PictureFileFilters();

} // namespace orvane::cad
