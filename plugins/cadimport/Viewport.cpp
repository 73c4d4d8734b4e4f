/*
 * Turns viewports, image definitions and placed images from tagged pairs into geometry that can be
 * walked. Pairs first fill the raw fields, then the load step derives frames, matrices and corners
 * from them, so walking or measuring relies on that step having run. Walking a viewport borrows
 * the converter's own state (draw parameters, view box, layer flags) for a pass over the model
 * space and puts it back afterwards. Definitions register themselves with the converter, and
 * placed images later find their picture there by handle.
 */
#include "plugins/cadimport/Viewport.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Xref.h"

#include <algorithm>
#include <filesystem>

namespace orvane::cad {

namespace {

// Handles are written as hexadecimal text, so "1F" is 31; blanks around the digits are cut off
// first.
int64_t Hex(TConverter& c)
{
    return TPairReader::HexValue(TrimBlanks(c.Value()));
}

} // namespace

// ---- VIEWPORT ----

void TViewport::ReadProperty(TConverter& c)
{
    TPenEntity::ReadProperty(c);
    switch (c.Code()) {
    case 10:
        Center.X = float(c.FloatValue());
        return;
    case 20:
        Center.Y = float(c.FloatValue());
        return;
    case 30:
        Center.Z = float(c.FloatValue());
        return;
    case 12:
        ViewCenterX = float(c.FloatValue());
        return;
    case 22:
        ViewCenterY = float(c.FloatValue());
        return;
    case 16:
        ViewDirection.X = float(c.FloatValue());
        return;
    case 26:
        ViewDirection.Y = float(c.FloatValue());
        return;
    case 36:
        ViewDirection.Z = float(c.FloatValue());
        return;
    case 17:
        ViewTarget.X = float(c.FloatValue());
        return;
    case 27:
        ViewTarget.Y = float(c.FloatValue());
        return;
    case 37:
        ViewTarget.Z = float(c.FloatValue());
        return;
    case 40:
        Width = float(c.FloatValue());
        return;
    case 41:
        Height = float(c.FloatValue());
        return;
    case 43:
        FrontClip = float(c.FloatValue());
        return;
    case 44:
        BackClip = float(c.FloatValue());
        return;
    case 45:
        ViewHeight = float(c.FloatValue());
        return;
    case 51:
        Twist = float(c.FloatValue());
        return;
    case 68:
        Status = c.IntValue();
        return;
    case 69:
        ViewportId = c.IntValue();
        return;
    case 90:
        StatusFlags = c.IntValue();
        return;
    case 340:
        ClipHandle = Hex(c);
        return;
    case 341:
        FrozenLayers.push_back(Hex(c));
        return;
    // Names the application whose extended data follows; the group codes handled after this switch
    // count only while that name is "ACAD".
    case 1001:
        XDataApp = std::string(c.Value());
        return;
    default:
        break;
    }
    if (XDataApp != "ACAD")
        return;
    switch (c.Code()) {
    // The layer is given by name here but by handle under 341; storing the handle lets Iterate
    // compare both kinds alike.
    case 1003:
        FrozenLayers.push_back(c.GetLayer(c.Value())->Handle);
        break;
    case 1010:
    case 1020:
    case 1030: {
        const float v = float(c.FloatValue());
        // Position decides, not the group code: one counter runs across 1010, 1020 and 1030, so
        // values 1 to 3 are the target and 4 to 6 the direction. Later values are ignored.
        switch (++XDataPointIndex) {
        case 1:
            ViewTarget.X = v;
            break;
        case 2:
            ViewTarget.Y = v;
            break;
        case 3:
            ViewTarget.Z = v;
            break;
        case 4:
            ViewDirection.X = v;
            break;
        case 5:
            ViewDirection.Y = v;
            break;
        case 6:
            ViewDirection.Z = v;
            break;
        default:
            break;
        }
        break;
    }
    case 1040: {
        const float v = float(c.FloatValue());
        switch (++XDataRealIndex) {
        case 1:
            Twist = v;
            break;
        case 2:
            ViewHeight = v;
            break;
        case 3:
            ViewCenterX += v;
            break;
        case 4:
            ViewCenterY += v;
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void TViewport::Loaded(TConverter&)
{
    // Top is the larger Y. A centre of (100, 50) with width 40 and height 20 gives left 80, top
    // 60, right 120 and bottom 40.
    Box = {Center.X - Width / 2, Center.Y + Height / 2, 0, Center.X + Width / 2, Center.Y - Height / 2, 0};
    PaperBox = Box;
    // The scale is frame height over view height: 100 over 200 gives 0.5. A view height of 0 gives
    // scale 1 instead of a division by zero.
    const double sx = Height == 0 ? 1.0 : double(Height);
    const double sy = ViewHeight == 0 ? sx : double(ViewHeight);
    const float d = float(sx / sy);
    Scale = {d, d, d};
    // Without rotation, this brings the viewed point onto the frame's centre. With target 0, view
    // centre 40, scale 0.5 and frame centre 100, the shift is 80, and 40 * 0.5 + 80 is 100 again.
    const TPoint t = MakePoint3D(Center.X - (double(ViewTarget.X) + ViewCenterX) * d,
                                 Center.Y - (double(ViewTarget.Y) + ViewCenterY) * d, Center.Z - double(ViewTarget.Z) * d);
    Matrix = MultiplyMatrix(cad::ViewMatrix(ViewDirection, Twist), ScaleTranslateMatrix(Scale, t));
    PaperSpace = true;
}

// Decides whether the model space is drawn through this viewport. The flag bit rules it out before
// anything else; in a block Number alone decides, elsewhere Status must be positive. A viewport
// left at its defaults (Status 1, ViewportId 1, Number -1) is not a view.
bool TViewport::IsModelView() const
{
    if (StatusFlags & 0x20000)
        return false;
    if (OwnerBlock)
        return Number > 0;
    return Status > 0 && !(ViewportId == 1 && Number <= 0);
}

void TViewport::GetBox(TBox& box)
{
    // The choice depends on both tests together. Status 0 keeps its frame because Iterate still
    // hands that viewport on; the others get an empty box and so add nothing to a union of boxes.
    box = IsModelView() || Status == 0 ? Box : EmptyBox();
}

void TViewport::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    if (!IsModelView()) {
        if (Status != 0)
            return;
        TEntity::Iterate(c, proc, userData);
        if (c.OnViewport)
            c.OnViewport(c, *this);
        return;
    }
    // The viewport itself goes to the callback first, while the draw parameters are still those of
    // its surroundings.
    TEntity::Iterate(c, proc, userData);
    // A model view met while a viewport already walks the model space (a
    // viewport in a block inserted there) shows its frame only: walking it
    // would walk the model space inside itself.
    if (c.InViewportWalk || !c.DrawParams)
        return;
    TDrawParams& params = *c.DrawParams;
    // The corners are sorted again after the transform, since a mirroring matrix swaps them: left
    // 80 and right 120 become -80 and -120, and the smaller one must be the left.
    const TPoint a = TransformPoint({Box.Left, Box.Top, Box.Z1}, params.Matrix);
    const TPoint b = TransformPoint({Box.Right, Box.Bottom, Box.Z2}, params.Matrix);
    c.ViewBox = {std::min(a.X, b.X), std::max(a.Y, b.Y), 0, std::max(a.X, b.X), std::min(a.Y, b.Y), 0};
    c.ViewBoxSet = true;
    // The flag sits on layers that the whole converter shares, so it holds for this walk only and
    // restore clears it on each layer.
    if (c.Layers) {
        for (TEntity* e : c.Layers->Children)
            if (auto* layer = dynamic_cast<TLayer*>(e))
                if (std::find(FrozenLayers.begin(), FrozenLayers.end(), layer->Handle) != FrozenLayers.end())
                    layer->FrozenInView = true;
    }
    const TDrawParams saved = params;
    const bool savedSpace = c.PaperSpace;
    const auto restore = [&] {
        params = saved;
        // Points the converter back at the caller's parameters, whatever the walk left in that
        // field.
        c.DrawParams = &params;
        c.PaperSpace = savedSpace;
        c.InViewportWalk = false;
        c.ViewBox = EmptyBox();
        c.ViewBoxSet = false;
        if (c.Layers)
            for (TEntity* e : c.Layers->Children)
                if (auto* layer = dynamic_cast<TLayer*>(e))
                    layer->FrozenInView = false;
    };
    try {
        // The view's matrix is combined with the one in force, so model points land in the frame
        // and then follow wherever the frame itself is placed.
        params.Matrix = MultiplyMatrix(Matrix, params.Matrix);
        params.HasRotation = HasRotation(params.Matrix);
        params.Insert = nullptr;
        params.ScaleX = 0;
        params.ScaleY = 0;
        c.PaperSpace = false;
        c.InViewportWalk = true;
        c.IterateEntities(params, proc, userData);
    } catch (...) {
        // The callback may throw; without this the converter would stay in model space, with
        // layers frozen and later viewports reduced to their frames.
        restore();
        throw;
    }
    restore();
    // Told after restore, so the handler finds the surrounding parameters and not the model
    // view's. A walk that threw does not get here.
    if (c.OnViewport)
        c.OnViewport(c, *this);
}

// Finds the entity that outlines the viewport. One set directly wins over the handle, and handle 0
// means none. The search covers the direct children of the owning block, or of the entities
// section when there is no block, and the first match counts.
TEntity* TViewport::FindClipEntity(TConverter& c) const
{
    if (ClipEntity)
        return ClipEntity;
    if (ClipHandle == 0)
        return nullptr;
    const TGroup* owner = OwnerBlock ? static_cast<const TGroup*>(OwnerBlock) : c.EntitiesSection();
    for (TEntity* e : owner->Children)
        if (e->Handle == ClipHandle)
            return e;
    return nullptr;
}

// ---- IMAGEDEF, IMAGE ----

bool IsRasterFileName(std::string_view name)
{
    // Only the part after the last dot counts, in any case: "plan.v2.PNG" passes, while "plan."
    // and a name without a dot do not.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string ext = LowerAscii(name.substr(dot + 1));
    for (const char* raster : {"bmp", "dib", "jpg", "jpeg", "jpe", "png", "gif", "tif", "tiff", "pcx", "tga"})
        if (ext == raster)
            return true;
    return false;
}

void TImageDef::ReadProperty(TConverter& c)
{
    TEntity::ReadProperty(c);
    if (c.Code() == 1)
        FileName = std::string(c.Value());
}

void TImageDef::Loaded(TConverter& c)
{
    // Registered before the early returns, so a definition whose file is missing can still be
    // matched by its handle.
    c.ImageDefs.push_back(this);
    namespace fs = std::filesystem;
    std::error_code ec;
    if (FileName.empty())
        return;
    // With the error code a failed lookup does not throw; it counts as a missing file.
    if (!fs::exists(fs::path(FileName), ec)) {
        // A name not at its own path is looked for beside the drawing.
        const std::string found = FindBesideDrawing(FileName, c.FileName);
        if (found.empty())
            return;
        FileName = found;
    }
    if (!c.ImageLoader || !IsRasterFileName(FileName))
        return;
    try {
        Picture = c.ImageLoader(FileName);
    } catch (const std::exception&) {
        // A picture that fails to load costs only that picture, and the drawing goes on loading.
        // Exceptions not derived from std::exception pass through.
        Picture.reset();
    }
}

void TImageEnt::ReadProperty(TConverter& c)
{
    TSolid::ReadProperty(c);
    if (c.Code() == 340)
        ImageDefHandle = Hex(c);
}

// Turns an origin, two step vectors and a size into corners, overwriting its input, so it must run
// once. Origin (10, 10), steps (0.5, 0) and (0, 0.5) and size 200 by 100 give Point2 (110, 10),
// Point4 (110, 60) and Point3 (10, 60). Point4 is the corner opposite Point1.
void TImageEnt::Loaded(TConverter&)
{
    const TPoint p = Point1;
    const double w = Point4.X, h = Point4.Y;
    const TPoint u = MakePoint3D(Point2.X * w, Point2.Y * w, Point2.Z * w);
    const TPoint v = MakePoint3D(Point3.X * h, Point3.Y * h, Point3.Z * h);
    Point2 = MakePoint3D(double(p.X) + u.X, double(p.Y) + u.Y, double(p.Z) + u.Z);
    Point4 = MakePoint3D(double(p.X) + u.X + v.X, double(p.Y) + u.Y + v.Y, double(p.Z) + u.Z + v.Z);
    Point3 = MakePoint3D(double(p.X) + v.X, double(p.Y) + v.Y, double(p.Z) + v.Z);
}

void TImageEnt::ResolvePicture(TConverter& c)
{
    // A picture set by SetBitmap is kept, and a search that found nothing is not repeated.
    if (Borrowed || Picture)
        return;
    Borrowed = true;
    for (TEntity* e : c.ImageDefs) {
        auto* def = static_cast<TImageDef*>(e);
        // Assigned before the handle is compared, so a match returns with its own picture or null;
        // the line after the loop drops what the last mismatch left. The definition keeps
        // ownership and must outlive this use.
        Picture = def->Picture && !def->Picture->Empty() ? def->Picture.get() : nullptr;
        if (def->Handle == ImageDefHandle)
            return;
    }
    Picture = nullptr;
}

void TImageEnt::SetBitmap(std::unique_ptr<TRasterPicture> picture)
{
    FOwned = std::move(picture);
    Picture = FOwned.get();
    // After a null picture this lets ResolvePicture search the definitions again.
    Borrowed = false;
}

} // namespace orvane::cad
