/*
 * Loads CAD drawings as pictures, renders them to bitmaps and metafiles, exchanges them with the
 * clipboard and keeps the table that leads from a file extension to a picture class. LoadBytes
 * runs ReadBytes, which fills the converter, then PostLoad, which attaches draw procedures,
 * computes extents and picks the first layout; SetExtents derives the view box and pixel scale
 * from it. Pictures may share one reference-counted converter, so its progress callbacks are
 * attached and detached with the picture. One load runs at a time, and cancelling is a flag that
 * the progress callbacks and LoadBytes test.
 */
#include "plugins/cadimport/Picture.h"

#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Round.h"
#include "plugins/cadimport/ClipboardStream.h"
#include "plugins/cadimport/DwgReader.h"
#include "plugins/cadimport/DxfPairs.h"
#include "plugins/cadimport/HpglImage.h"
#include "plugins/cadimport/RasterPicture.h"
#include "plugins/cadimport/Renderer.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Xref.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace orvane::cad {

namespace {

// Non-null exactly while a TLoadScope lives; LoadingPicture hands it out.
TImage* GLoading = nullptr;

// The calls of one load: the picture being loaded is set for its length.
class TLoadScope {
public:
    explicit TLoadScope(TImage* image)
    {
        // Throwing before the assignment matters: the destructor of a scope that failed to
        // construct does not run, so the load already in progress keeps its entry.
        if (GLoading)
            throw ELoadBusy();
        GLoading = image;
    }
    ~TLoadScope() { GLoading = nullptr; }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;
};

bool IsValidBox(const TBox& b)
{
    // Equal sides count as valid, so a flat drawing or a single point passes; a NaN in any side
    // fails.
    return b.Right >= b.Left && b.Top >= b.Bottom && b.Z2 >= b.Z1;
}

int MulDiv(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    // Adding half the divisor rounds non-negative values to the nearest: 2 of 3 in percent is (200
    // + 1) / 3 = 67. A zero divisor gives -1, which is also what progress reports when the total
    // is 0.
    return int(std::clamp<int64_t>((a * b + c / 2) / c, INT32_MIN, INT32_MAX));
}

std::string ReadRest(TStream& stream)
{
    std::string bytes;
    const int64_t remaining = stream.Remaining();
    if (remaining > 0) {
        bytes.resize(size_t(remaining));
        // Cut to what was really read, in case the stream delivers fewer bytes than it announced.
        bytes.resize(size_t(stream.Read(bytes.data(), remaining)));
    }
    return bytes;
}

void AttachAll(TEntity& entity, int depth);

void AttachDrawProcedures(TConverter& c)
{
    AttachAll(*c.EntitiesSection(), 0);
    AttachAll(*c.BlocksSection(), 0);
}

// A drawing an external reference names, loaded as a picture loads it (DXF
// or DWG by its extension, never a DWG's preview alone) with the draw
// procedures its entities need; null for any other file or one that cannot
// be read.
TConverterRef LoadPictureXref(const std::string& path, TConverter& host)
{
    const std::string ext = LowerAscii(std::filesystem::path(path).extension().string());
    if (ext != ".dxf" && ext != ".dwg")
        return nullptr;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const EStreamError&) {
        return nullptr;
    }
    // Set on the nested converter before it loads, so that entities get their procedures as they
    // are made; the pass after the load covers those that were not reported.
    const auto attach = [](TConverter&, TEntity& entity) { AttachDrawProcedure(entity); };
    if (ext == ".dwg") {
        TConverterRef c(new TDwgConverter);
        PrepareNestedConverter(host, *c, path);
        c->OnCreate = attach;
        // The options are the defaults, so the application-wide PreviewOnly switch has no effect
        // on references.
        LoadDwg(static_cast<TDwgConverter&>(*c),
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), TDwgLoadOptions{});
        AttachDrawProcedures(*c);
        return c;
    }
    TConverterRef c(new TConverter);
    PrepareNestedConverter(host, *c, path);
    c->OnCreate = attach;
    c->Text.assign(bytes.begin(), bytes.end());
    c->Load();
    AttachDrawProcedures(*c);
    return c;
}

} // namespace

// ---- construction ----

TImage::TImage() : TImage(TConverterRef(new TConverter))
{
    ClipboardFormat = DxfClipboardFormat();
}

TImage::TImage(TConverterRef converter) : FConverter(std::move(converter))
{
    AttachConverter();
    SetExtents(EmptyBox(), false);
}

TImage::~TImage()
{
    DetachConverter();
}

void TImage::AttachConverter()
{
    TConverter& c = *FConverter;
    c.OnCreate = [](TConverter&, TEntity& entity) { AttachDrawProcedure(entity); };
    // A loader already set on the converter is kept. Neither default loader captures this picture,
    // so both can stay behind when it detaches.
    if (!c.ImageLoader)
        c.ImageLoader = LoadRasterPicture;
    if (!c.XrefLoader)
        c.XrefLoader = LoadPictureXref;
    // These three callbacks capture this, which is why DetachConverter must clear them before the
    // picture goes. On a shared converter they belong to the picture attached last.
    c.OnBeginLoad = [this](TConverter&) { Progress(psStarting, 0, FProgressMessage); };
    c.OnProgress = [this](TConverter& conv) {
        if (FCancelled) {
            conv.AbortText();
            return;
        }
        if (!OnProgress)
            return;
        Progress(psRunning, MulDiv(conv.ProgressPosition(), 100, conv.ProgressTotal()), FProgressMessage);
        // Tested again because the progress handler, or the messages pumped after it, may have
        // cancelled the load. The exception comes later, from CheckCancelled in LoadBytes.
        if (FCancelled)
            conv.AbortText();
    };
    c.OnEndLoad = [this](TConverter&) {
        Progress(psEnding, 100, FProgressMessage);
        // Changed only after the ending report, so the phase that just finished keeps its own
        // message and a following one shows this text.
        FProgressMessage = "Load entities...";
    };
}

void TImage::DetachConverter()
{
    if (!FConverter)
        return;
    // Another picture sharing the drawing hears nothing of this one.
    FConverter->OnBeginLoad = nullptr;
    FConverter->OnProgress = nullptr;
    FConverter->OnEndLoad = nullptr;
    // Gives up this picture's reference only; the converter lives on while another picture holds
    // one. FConverter is null from here until Assign sets it again.
    FConverter.reset();
}

// ---- loading ----

TImage* TImage::LoadingPicture()
{
    return GLoading;
}

std::function<void()>& TImage::ProcessMessages()
{
    // Empty until the application sets it through the returned reference; Progress skips an empty
    // one.
    static std::function<void()> pump;
    return pump;
}

void TImage::LoadFromFile(const std::string& fileName)
{
    // The file is read whole; the current folder stays as it is, and the
    // converter learns the file's name so that what it names is looked for
    // in its folder.
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    // Set before the load, because references are resolved while it runs. If no absolute path can
    // be formed, the name is used as given.
    FConverter->FileName = ec ? fileName : absolute.string();
    LoadBytes(std::string(bytes.begin(), bytes.end()));
}

void TImage::LoadFromStream(TStream& stream)
{
    LoadBytes(ReadRest(stream));
}

void TImage::LoadBytes(std::string bytes)
{
    // Held until the function is left, by return or by exception, so PostLoad still counts as part
    // of the load.
    TLoadScope scope(this);
    FCancelled = false;
    // Ticks are never negative, so -1 lets the first running report through. The -1 below marks
    // the units as not yet known.
    FLastTick = -1;
    FIsMetric = -1;
    // The layout belongs to the drawing about to be replaced, so the pointer must not outlive it.
    FCurrentLayout = nullptr;
    const bool complete = ReadBytes(std::move(bytes));
    // Comes before PostLoad so that a half-read drawing is discarded rather than measured and
    // shown.
    CheckCancelled();
    if (complete)
        PostLoad();
    else
        SetExtents(EmptyBox(), false);
}

void TImage::CheckCancelled()
{
    if (!FCancelled)
        return;
    // The flag is lowered and the picture emptied before the throw, so the caller who catches it
    // holds an empty picture that can load again.
    FCancelled = false;
    FConverter->Clear();
    FCurrentLayout = nullptr;
    SetExtents(EmptyBox(), false);
    throw ELoadCancelled();
}

bool TImage::ReadBytes(std::string bytes)
{
    FProgressMessage = "Load file...";
    FConverter->Text = std::move(bytes);
    FConverter->Load();
    // True asks LoadBytes to go on with PostLoad; false means there are no entities to prepare.
    return true;
}

namespace {

void AttachAll(TEntity& entity, int depth)
{
    // An entity that already has a procedure keeps it, so running this over a drawing twice
    // changes nothing.
    if (!entity.OnDraw)
        AttachDrawProcedure(entity);
    // Bounds the recursion for deeply nested drawings. The test follows the attachment, so
    // entities one level past the limit still get a procedure, but their children are not visited.
    if (depth > MaxDxfNesting)
        return;
    const int count = entity.GetCount();
    for (int i = 0; i < count; ++i)
        if (TEntity* child = entity.GetEntity(i))
            AttachAll(*child, depth + 1);
}

} // namespace

void TImage::PostLoad()
{
    TConverter& c = *FConverter;
    Charset = c.IsOemText() ? 255 : DEFAULT_CHARSET;
    // Entities a reader made without reporting them get their procedures
    // here, so that every reader's drawing draws alike.
    AttachDrawProcedures(c);
    // SetCurrentLayout takes the picture's extents from the layout's box, so the drawing is
    // measured first.
    c.ComputeExtents();
    SetCurrentLayout(c.Layout(0));
}

void TImage::Progress(TProgressStage stage, int percent, const std::string& message)
{
    if (!ProgressEnabled)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Running reports pass at most once per 256 ms step: 1000 ms and 1023 ms both fall in step 3,
    // 1024 ms starts step 4. Starting and ending reports always pass this test.
    const int64_t tick = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 256;
    if (stage == psRunning && tick == FLastTick)
        return;
    FLastTick = tick;
    if (!OnProgress)
        return;
    OnProgress(*this, stage, percent, message);
    // Pumped after the handler, so the application can repaint and take a cancel click during a
    // load. Callers therefore look at FCancelled once Progress returns.
    if (const auto& pump = ProcessMessages())
        pump();
}

// ---- saving ----

void TImage::SaveToStream(TStream& stream) const
{
    // What is written is the text the converter holds; nothing is rebuilt from the entities. With
    // no text the stream stays untouched.
    const std::string& text = FConverter->Text;
    if (!text.empty())
        stream.WriteBuffer(text.data(), int64_t(text.size()));
}

void TImage::SaveToFile(const std::string& fileName) const
{
    // Gathered in memory first, so the file is not touched until the whole content is there.
    TMemoryStream out;
    SaveToStream(out);
    SaveFileSafely(fileName, out.Memory(), size_t(out.Size()));
}

// ---- clipboard ----

void TImage::LoadFromClipboardFormat(TClipFormat format, const std::optional<std::vector<uint8_t>>& data,
                                     const std::optional<std::vector<uint8_t>>& text)
{
    // For DXF the registered format is only a marker, and the drawing itself travels as plain
    // text; other formats carry their own block. A format that is not this picture's own, or a
    // missing block, is refused.
    const std::optional<std::vector<uint8_t>>& block = format == DxfClipboardFormat() ? text : data;
    if (format != ClipboardFormat || !block)
        throw EInvalidGraphic(SInvalidDxfData);
    std::vector<uint8_t> bytes = *block;
    // Text on the clipboard may end in the terminating zero.
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    TClipboardStream stream(std::move(bytes));
    LoadFromStream(stream);
}

void TImage::SaveToClipboardFormat(TClipFormat& format, std::vector<uint8_t>& data, bool& marker) const
{
    // A format of 0 on return tells the caller that there is nothing to copy.
    format = 0;
    data.clear();
    marker = false;
    if (FConverter->Text.empty())
        return;
    TClipboardStream stream;
    SaveToStream(stream);
    data = stream.ReleaseBlock();
    format = ClipboardFormat;
    if (format == DxfClipboardFormat()) {
        // Plain text lets other programs paste the drawing; the marker asks the caller to put the
        // registered format beside it.
        format = CF_TEXT;
        marker = true;
    }
}

void TImage::CopyToClipboard() const
{
    TClipFormat format = 0;
    std::vector<uint8_t> data;
    bool marker = false;
    SaveToClipboardFormat(format, data, marker);
    // Left before Clear, so a picture with nothing to copy does not wipe what the clipboard holds.
    if (format == 0)
        return;
    TClipboard::Clear();
    TClipboard::SetData(format, data);
    if (marker)
        TClipboard::SetData(DxfClipboardFormat(), std::vector<uint8_t>(4, 0));
}

void TImage::PasteFromClipboard(TClipFormat format)
{
    if (format == 0)
        format = ClipboardFormat;
    std::optional<std::vector<uint8_t>> text;
    // Text is fetched only when the marker stands beside it. Ordinary text therefore is not taken
    // for a drawing, and the load ends in EInvalidGraphic.
    if (format == DxfClipboardFormat() && TClipboard::HasFormat(format))
        text = TClipboard::GetData(CF_TEXT);
    LoadFromClipboardFormat(format, TClipboard::GetData(format), text);
}

// ---- sharing and copying ----

void TImage::Assign(const TImage& source)
{
    // Without this test the detach below would drop the very converter that is to be shared.
    if (&source == this)
        return;
    DetachConverter();
    // The drawing is shared, not copied. reset takes over a bare pointer, so the extra reference
    // must be added first for this picture to release later.
    source.FConverter->AddRef();
    FConverter.reset(source.FConverter.get());
    AttachConverter();
    FExtents = source.FExtents;
    FViewBox = source.FViewBox;
    FCenter = source.FCenter;
    Charset = source.Charset;
    LineWeights = source.LineWeights;
    // Stays valid because both pictures now point into the same converter.
    FCurrentLayout = source.FCurrentLayout;
    ClipboardFormat = source.ClipboardFormat;
    SetDrawMode(source.FDrawMode);
    SetUseArcs(source.FUseArcs);
    SetDefaultColor(source.FDefaultColor);
    // The scale is not copied but follows from the extents just taken over.
    ComputeSizeFactor();
    Changed();
}

namespace {

// The size Dest gets: its own where set, else following the picture's
// proportions; False when the picture has no size.
bool DestSize(const TImage& image, int& w, int& h)
{
    const int pw = image.GetWidth(), ph = image.GetHeight();
    if (image.GetEmpty() || pw == 0 || ph == 0)
        return false;
    if (w == 0 && h == 0) {
        w = pw;
        h = ph;
    } else if (w == 0) {
        // For a picture of 200 by 100 and a height of 50 the width becomes 50 * 200 / 100 = 100.
        w = MulDiv(h, pw, ph);
    } else if (h == 0) {
        h = MulDiv(w, ph, pw);
    }
    // A very thin picture can round to 0 on the derived side, for example 1 * 1 / 1000, and then
    // counts as having no size.
    return w > 0 && h > 0;
}

} // namespace

void TImage::AssignTo(TBitmap& dest)
{
    // An existing bitmap keeps its size and the drawing is stretched to it; an empty one takes the
    // picture's size. If no size can be found, the bitmap ends up empty.
    int w = dest.Empty() ? 0 : dest.Width(), h = dest.Empty() ? 0 : dest.Height();
    if (!DestSize(*this, w, h)) {
        dest = TBitmap();
        return;
    }
    if (dest.Empty())
        dest = TBitmap(w, h);
    else
        dest.SetSize(w, h);
    Draw(dest.Canvas(), Rect(0, 0, w, h));
}

void TImage::AssignTo(TMetafile& dest)
{
    int w = dest.Empty() ? 0 : dest.Width(), h = dest.Empty() ? 0 : dest.Height();
    if (!DestSize(*this, w, h)) {
        dest.Clear();
        return;
    }
    dest.SetWidth(w);
    dest.SetHeight(h);
    TMetafileCanvas canvas(dest);
    Draw(canvas, Rect(0, 0, w, h));
    // Ends the recording before the size is written once more, so that the requested size is the
    // last one set.
    canvas.Close();
    dest.SetWidth(w);
    dest.SetHeight(h);
}

// ---- size ----

bool TImage::GetEmpty() const
{
    // Only the entities section counts: a drawing that holds nothing but blocks is empty.
    return FConverter->SectionCount(TConverter::siEntities) == 0;
}

namespace {

int PictureSide(double extent, double factor)
{
    const int v = Round(extent * factor + 0.5);
    // A side is never 0, so a drawing of one horizontal line still has a height of 1 and
    // proportions can be formed.
    return v == 0 ? 1 : v;
}

} // namespace

int TImage::GetWidth() const
{
    // A valid ClipBox takes precedence over the extents. FExtents holds right, left, top, bottom,
    // upper Z and lower Z in that order, margins included.
    const double extent = IsValidBox(ClipBox) ? std::fabs(double(ClipBox.Right) - ClipBox.Left)
                                              : FExtents[0] - FExtents[1];
    return PictureSide(extent, FSizeFactor);
}

int TImage::GetHeight() const
{
    const double extent = IsValidBox(ClipBox) ? std::fabs(double(ClipBox.Top) - ClipBox.Bottom)
                                              : FExtents[2] - FExtents[3];
    return PictureSide(extent, FSizeFactor);
}

void TImage::ComputeSizeFactor()
{
    // The extents as the single-precision box the drawing keeps.
    const double w = std::fabs(double(float(FExtents[0]) - float(FExtents[1])));
    const double h = std::fabs(double(float(FExtents[2]) - float(FExtents[3])));
    double big = std::max(w, h), small = std::min(w, h);
    if (big == 0)
        big = 1e-20;
    if (small == 0)
        small = 1e-20;
    (void)small;
    // Small drawings are enlarged and huge ones shrunk to keep the longer side near 32767 at most:
    // a side of 5 gives factor 10, 500 gives 1, and 65534 gives 0.5.
    FSizeFactor = big < 10 ? 10 : std::min(1.0, 32767 / big);
}

void TImage::SetExtents(const TBox& boxIn, bool rotate)
{
    TBox box = boxIn;
    // The fallback for a box without usable size: one unit wide and high, with no depth, so later
    // divisions have something to work with.
    const auto unit = [this] {
        FViewBox = UnitBox();
        FExtents = {1, 0, 1, 0, 0, 0};
    };
    if (!IsValidBox(box)) {
        unit();
        ComputeSizeFactor();
        Changed();
        return;
    }
    // The centre is that of the box before turning. The sums are formed in double, so large
    // coordinates keep their precision until the result is narrowed.
    FCenter = {float((double(box.Left) + box.Right) / 2), float((double(box.Top) + box.Bottom) / 2),
               float((double(box.Z1) + box.Z2) / 2)};
    if (rotate) {
        const TMatrix m = FConverter->GetViewMatrix();
        TBox r = EmptyBox();
        // The bits of i choose the corner: i = 5 is right, bottom, upper Z. All eight are needed
        // because any of them may become the outermost after turning.
        for (int i = 0; i < 8; ++i) {
            const TPoint p{(i & 1) ? box.Right : box.Left, (i & 2) ? box.Top : box.Bottom, (i & 4) ? box.Z2 : box.Z1};
            ExpandBox(r, TransformPoint(p, m));
        }
        box = r;
    }
    double mx = 0, my = 0;
    if (!FWithoutMargins) {
        // An eighth of the size goes on each side: a width of 80 gets 10 left and right, making
        // 100. The size is that of the box before turning, and FViewBox stays without margins.
        mx = (double(boxIn.Right) - boxIn.Left) / 8;
        my = (double(boxIn.Top) - boxIn.Bottom) / 8;
    }
    FViewBox = box;
    if (!IsValidBox(box))
        unit();
    else
        FExtents = {box.Right + mx, box.Left - mx, box.Top + my, box.Bottom - my, box.Z2, box.Z1};
    ComputeSizeFactor();
    Changed();
}

// ---- layouts ----

int TImage::LayoutCount() const
{
    return FConverter->LayoutCount();
}

TLayout* TImage::Layouts(int index) const
{
    return FConverter->Layout(index);
}

void TImage::SetCurrentLayout(TLayout* layout)
{
    FCurrentLayout = layout;
    if (!layout) {
        FConverter->PaperSpace = false;
        SetExtents(EmptyBox(), false);
        return;
    }
    const bool model = UpperAscii(layout->BlockName) == "*MODEL_SPACE";
    // On only for a layout that is neither the model nor backed by a block of its own.
    FConverter->PaperSpace = !model && !layout->Block;
    // Only the model is turned by the view matrix; paper layouts are taken as they lie.
    SetExtents(layout->Box, model);
}

bool TImage::GetIsMetric()
{
    // Worked out at the first request and cached until the next load. A missing or blank variable
    // counts as metric, as does every value but 0.
    if (FIsMetric < 0) {
        const std::string text = FConverter->FindHeaderVar("$MEASUREMENT", 70);
        int value = 1;
        if (!TrimBlanks(text).empty()) {
            TPairReader reader;
            reader.Value = text;
            value = reader.IntValue();
        }
        FIsMetric = value != 0 ? 1 : 0;
    }
    return FIsMetric != 0;
}

// ---- settings ----

void TImage::SetDrawMode(TDrawMode mode)
{
    // An unchanged value raises no Changed, which spares a redraw.
    if (FDrawMode == mode)
        return;
    FDrawMode = mode;
    Changed();
}

void TImage::SetUseArcs(bool value)
{
    if (FUseArcs == value)
        return;
    FUseArcs = value;
    Changed();
}

void TImage::SetDefaultColor(TColor color)
{
    FDefaultColor = color;
    Changed();
}

void TImage::SetWithoutMargins(bool value)
{
    FWithoutMargins = value;
    // Margins are worked into the extents by SetExtents, so the layout is applied again. With no
    // current layout the new setting waits for the next SetExtents.
    if (FCurrentLayout)
        SetCurrentLayout(FCurrentLayout);
}

// ---- DWG ----

bool& TDwgImage::PreviewOnly()
{
    // One switch for all DWG pictures, read when a load starts.
    static bool previewOnly = false;
    return previewOnly;
}

TDwgImage::TDwgImage() : TImage(TConverterRef(new TDwgConverter))
{
    ClipboardFormat = DwgClipboardFormat();
}

bool TDwgImage::ReadBytes(std::string bytes)
{
    // This cast and those below rely on the converter being a TDwgConverter, which the constructor
    // supplies.
    auto& c = static_cast<TDwgConverter&>(Converter());
    FProgressMessage.clear();
    TDwgLoadOptions options;
    options.PreviewOnly = PreviewOnly();
    const TDwgLoadResult result =
        LoadDwg(c, bytes, options, [this](int stage, int64_t done, int64_t total) {
            // Cancelling leaves the DWG reader by exception rather than through AbortText. The
            // flag is tested on both sides of the report because the handler itself may raise it.
            if (FCancelled)
                throw ELoadCancelled();
            Progress(TProgressStage(std::clamp(stage, 0, 2)), MulDiv(done, 100, total), std::string());
            if (FCancelled)
                throw ELoadCancelled();
        });
    // Stores the reader's answer, so GetIsMetric does not search the header for it.
    SetIsMetric(result.Metric);
    if (c.PreviewBitmap)
        return false;
    if (result.VersionIndex == 3)
        c.PaperModeCache = c.LayoutCount() >= 2 ? 1 : 0;
    return true;
}

std::string TDwgImage::LoadNote() const
{
    return UnreadObjectsNote(static_cast<const TDwgConverter&>(Converter()).UnreadObjects);
}

void TDwgImage::SaveToStream(TStream&) const
{
    // A DWG drawing is not written back.
}

namespace {

const TBitmap* PreviewOf(const TImage& image)
{
    // Null when the drawing was read in full; the methods below then fall back to TImage.
    return static_cast<const TDwgConverter&>(image.Converter()).PreviewBitmap.get();
}

} // namespace

void TDwgImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (const TBitmap* preview = PreviewOf(*this)) {
        canvas.StretchDraw(rect, *preview);
        return;
    }
    TImage::Draw(canvas, rect);
}

bool TDwgImage::GetEmpty() const
{
    // A picture that has only a preview holds no entities but still has something to show.
    return TImage::GetEmpty() && !PreviewOf(*this);
}

int TDwgImage::GetWidth() const
{
    const TBitmap* preview = PreviewOf(*this);
    return preview ? preview->Width() : TImage::GetWidth();
}

int TDwgImage::GetHeight() const
{
    const TBitmap* preview = PreviewOf(*this);
    return preview ? preview->Height() : TImage::GetHeight();
}

// ---- the table of picture formats ----

namespace {

std::vector<TPictureFormat>& FormatTable()
{
    // Built at the first use, with the built-in formats in front. Lookups return the first match,
    // so a format added later does not take over an extension listed before it.
    static std::vector<TPictureFormat> table = [] {
        std::vector<TPictureFormat> t;
        const auto add = [&t](TPictureFormat f) {
            f.ClipboardFormat = RegisterClipboardFormat(f.ClipboardName);
            t.push_back(std::move(f));
        };
        // The clipboard names here must equal those in DxfClipboardFormat and DwgClipboardFormat:
        // equal names yield the same number, and lookups by clipboard format depend on that.
        add({{"dxf"}, "DXF drawing", "Veltrane DXF Image", [] { return std::make_unique<TImage>(); }});
        add({{"dwg"}, "DWG drawing", "Veltrane DWG Image", [] { return std::make_unique<TDwgImage>(); }});
        add(HPGLPictureFormat());
        return t;
    }();
    return table;
}

std::string NormalExtension(std::string_view extension)
{
    // One leading dot goes and case is dropped, so ".DXF" and "dxf" match the same row.
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    return LowerAscii(extension);
}

} // namespace

TClipFormat RegisterPictureFormat(TPictureFormat format)
{
    auto& table = FormatTable();
    for (std::string& e : format.Extensions)
        e = NormalExtension(e);
    format.ClipboardFormat = RegisterClipboardFormat(format.ClipboardName);
    // Kept aside because the format is moved into the table before the return.
    const TClipFormat registered = format.ClipboardFormat;
    for (TPictureFormat& row : table) {
        if (row.ClipboardName == format.ClipboardName) {
            // The clipboard name is the key: registering it again replaces the row in place, so
            // its rank in lookups stays the same.
            row = std::move(format);
            return registered;
        }
    }
    table.push_back(std::move(format));
    return registered;
}

void UnregisterPictureFormat(const std::string& clipboardName)
{
    auto& table = FormatTable();
    // Built-in formats can be removed this way too; an unknown name changes nothing.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const TPictureFormat& f) { return f.ClipboardName == clipboardName; }),
                table.end());
}

const std::vector<TPictureFormat>& PictureFormats()
{
    return FormatTable();
}

const TPictureFormat* FindPictureFormat(std::string_view extension)
{
    const std::string ext = NormalExtension(extension);
    if (ext.empty())
        return nullptr;
    for (const TPictureFormat& row : FormatTable())
        if (std::find(row.Extensions.begin(), row.Extensions.end(), ext) != row.Extensions.end())
            return &row;
    return nullptr;
}

const TPictureFormat* FindPictureFormatByClipboard(TClipFormat format)
{
    for (const TPictureFormat& row : FormatTable())
        if (row.ClipboardFormat == format)
            return &row;
    return nullptr;
}

TClipFormat DxfClipboardFormat()
{
    static const TClipFormat format = RegisterClipboardFormat("Veltrane DXF Image");
    return format;
}

TClipFormat DwgClipboardFormat()
{
    static const TClipFormat format = RegisterClipboardFormat("Veltrane DWG Image");
    return format;
}

std::unique_ptr<TImage> CreatePictureForFile(const std::string& fileName)
{
    const std::string ext = std::filesystem::path(fileName).extension().string();
    const TPictureFormat* row = FindPictureFormat(ext);
    // A name without an extension ends here as well, since an empty extension matches no row.
    if (!row || !row->Create)
        throw EUnknownPictureFormat("Unknown picture file extension (" + ext + ")");
    return row->Create();
}

std::vector<std::pair<std::string, std::string>> PictureFileFilters()
{
    std::vector<std::pair<std::string, std::string>> filters;
    std::string all;
    for (const TPictureFormat& row : FormatTable()) {
        std::string patterns;
        for (const std::string& e : row.Extensions) {
            if (!patterns.empty())
                patterns += ';';
            // Extensions are joined into one pattern list: "dxf" and "dwg" in one row would give
            // "*.dxf;*.dwg".
            patterns += "*." + e;
        }
        filters.emplace_back(row.Description, patterns);
        if (!all.empty())
            all += ';';
        all += patterns;
    }
    if (!all.empty())
        filters.emplace(filters.begin(), "All drawings", all);
    return filters;
}

} // namespace orvane::cad
