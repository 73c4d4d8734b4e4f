/*
 * Loads a drawing and reports its entities to a callback as flat records. CreateCADImage loads the
 * file and picks the layout; EnumCADEntities then runs a TIterator over the image's converter,
 * which calls back for each entity it walks. Entity filters by visibility, fills the one shared
 * record through the method for its kind, and Report hands it out. Texts and point lists are built
 * in buffers that the next record reuses, so a callback has to copy what it wants to keep.
 * Failures end up in a last error shared by the whole process, which GetCADLastError and
 * RaiseCADLastError read.
 */
#include "plugins/cadimport/FlatExport.h"

#include "platform/BmpFile.h"
#include "platform/CodePages.h"
#include "platform/Stream.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/DxfPairs.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/RasterPicture.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace orvane::cad {

namespace {

// ---- last error ----

int32_t LastErrorCode = 0;
// A call that succeeds leaves the error variables alone, so they describe the last recorded
// failure and not the last call.
std::string LastErrorText;
bool LastLoadCancelled = false;

void SetLastError(int32_t code, std::string text)
{
    LastErrorCode = code;
    LastErrorText = std::move(text);
    LastLoadCancelled = false;
}

// What a failure is: a load puts the line in front of the message and keeps
// the failure itself nested (Converter.h), whose kind counts.
std::exception_ptr CauseOf(std::exception_ptr error)
{
    // Each round goes one wrapper deeper: a conversion error wrapped once in a message with its
    // line comes back as the bare conversion error. The depth limit bounds the loop, and at the
    // limit the level reached so far is returned.
    for (int depth = 0; depth < 16; ++depth) {
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception& nested) {
            if (!nested.nested_ptr())
                return error;
            error = nested.nested_ptr();
        } catch (...) {
            return error;
        }
    }
    return error;
}

// The code of each kind of failure.
int32_t CodeOf(std::exception_ptr cause)
{
    // The first handler that matches wins, so when a kind is added, a derived class has to stand
    // before its base.
    try {
        std::rethrow_exception(cause);
    } catch (const std::bad_cast&) {
        return CadErrorInvalidHandle;
    } catch (const EUnknownPictureFormat&) {
        return CadErrorInvalidHandle;
    } catch (const EConvertError&) {
        return CadErrorInvalidHandle;
    } catch (const EListError&) {
        return CadErrorListIndex;
    } catch (const std::out_of_range&) {
        return CadErrorListIndex;
    } catch (const EFOpenError&) {
        return CadErrorFileOpen;
    } catch (const EReadError&) {
        return CadErrorRead;
    } catch (...) {
        return CadErrorOther;
    }
}

// The last error an exception stands for: the code of its cause, with the
// message as the load gave it (the line and the value that failed), or
// "Invalid handle" for a file of no known kind and a failure of that code
// outside a load.
void SetLastErrorFrom(std::exception_ptr error)
{
    const std::exception_ptr cause = CauseOf(error);
    const int32_t code = CodeOf(cause);
    std::string text = SInvalidHandle;
    // The two pointers are equal only when nothing was nested. A bare std::bad_cast therefore
    // keeps the "Invalid handle" text, while a conversion error wrapped by a load has the same
    // code but shows the wrapper's message. The text is taken from the outer exception, since that
    // one names the line.
    if (code != CadErrorInvalidHandle || cause != error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
    }
    // SetLastError clears the cancelled flag, so the test for a cancelled load has to come after
    // it.
    SetLastError(code, std::move(text));
    try {
        std::rethrow_exception(cause);
    } catch (const ELoadCancelled&) {
        LastLoadCancelled = true;
    } catch (...) {
    }
}

// ---- the walk ----

uint8_t PenStyleOf(const TLines* lines)
{
    // Only the ticks at positions 0, 2 and 4 decide, and later ones override earlier ones. Ticks
    // 12, -6 give 1; 0, -3 give 2; 12, -6, 0, -6 give 3; 12, -6, 0, -6, 0, -6 give 4. No pattern,
    // or a single tick, gives 0.
    if (!lines || lines->TickCount() <= 1)
        return 0;
    const int n = lines->TickCount();
    uint8_t style = lines->Tick(0) == 0 ? 2 : 1;
    if (n > 2 && lines->Tick(2) >= 0)
        style = 3;
    if (n > 4 && lines->Tick(4) >= 0)
        style = 4;
    return style;
}

// One walk over a converter's entities. The walk keeps FParams current (matrix, enclosing insert,
// its colour), and the record methods read it while they fill FRec, so they are meaningful only
// during a callback from IterateEntities.
class TIterator {
public:
    TIterator(TCadEntityProc proc, bool includeHidden, void* userData)
        : FProc(proc), FUserData(userData), FIncludeHidden(includeHidden)
    {
    }

    void Iterate(TConverter& c)
    {
        FConverter = &c;
        FOem = c.IsOemText();
        FNamedLayer = nullptr;
        c.ExpandInserts = true;
        auto savedOnInsert = c.OnInsert;
        // The handler captures this iterator, so the previous one must be put back on the normal
        // and the failing path alike; otherwise the converter would call into an object that is
        // gone. DrawParams is cleared on both paths for the same reason.
        c.OnInsert = [this](TConverter&, TEntity& insert) { CountDimension(insert); };
        try {
            c.IterateEntities(FParams, &TIterator::EntityProc, this);
        } catch (...) {
            c.OnInsert = savedOnInsert;
            c.DrawParams = nullptr;
            throw;
        }
        c.OnInsert = savedOnInsert;
        c.DrawParams = nullptr;
    }

private:
    static void EntityProc(void* self, TEntity& entity) { static_cast<TIterator*>(self)->Entity(entity); }

    void CountDimension(TEntity& entity)
    {
        // A dimension being expanded takes the next number, and the call with Expanding off sets
        // it back to 0. What is reported in between carries the number, so the parts of the second
        // dimension all get 2. Other inserts leave the number alone, even inside a dimension.
        auto* dim = dynamic_cast<TDimension*>(&entity);
        if (!dim)
            return;
        if (dim->Expanding)
            FDimensionNo = ++FDimensionCount;
        else
            FDimensionNo = 0;
    }

    TPoint Transform(const TPoint& p) const { return TransformPoint(p, FParams.Matrix); }

    std::span<const TPoint> TransformAll(const TDrawnPoints& from, std::vector<TPoint>& into)
    {
        return TransformAll(from.Expand(FDrawn), into);
    }

    std::span<const TPoint> TransformAll(std::span<const TPoint> from, std::vector<TPoint>& into) const
    {
        // The source must not be a view of the target, which is emptied first. The returned span
        // is good until the same buffer is filled again, so lists that go out in one record need
        // separate buffers.
        into.clear();
        into.reserve(from.size());
        for (const TPoint& p : from)
            into.push_back(Transform(p));
        return into;
    }

    const char* Keep(std::string& slot, std::string_view bytes)
    {
        // The pointer lasts until the slot is next assigned. Layer name, entity name and font name
        // go out together and therefore have a slot each.
        slot = CadTextToUtf8(bytes, FOem);
        return slot.c_str();
    }

    void SetPattern(const TLines* lines)
    {
        // Without a pattern the dash list is emptied, so that dashes of an earlier entity do not
        // show up in this record.
        FDashes.clear();
        if (lines)
            for (int i = 0; i < lines->TickCount(); ++i)
                FDashes.push_back(lines->Tick(i));
        FRec.Dashes = FDashes;
        FRec.DashCount = uint32_t(FDashes.size());
        FRec.PenStyle = PenStyleOf(lines);
    }

    static uint16_t KindOf(const TEntity& e)
    {
        // The match is on the exact class, because many of these classes derive from one another:
        // a TMText is also a TInsert and would be taken for one by a cast. A class without a row
        // counts as a polyline if it derives from TPolyline, and otherwise as ckNone.
        const std::type_info& t = typeid(e);
        struct TRow {
            const std::type_info& Type;
            TCadKind Kind;
        };
        static const TRow rows[] = {
            {typeid(TTable), ckTable},     {typeid(TBlock), ckBlock},         {typeid(TLineType), ckLineType},
            {typeid(TLayer), ckLayer},     {typeid(TVertex), ckVertex},       {typeid(TLine), ckLine},
            {typeid(TSolid), ckSolid},     {typeid(TCircle), ckCircle},       {typeid(TArc), ckArc},
            {typeid(TPolyline), ckPolyline}, {typeid(TLWPolyline), ckLWPolyline}, {typeid(TSpline), ckSpline},
            {typeid(TInsert), ckInsert},   {typeid(TDimension), ckDimension}, {typeid(TText), ckText},
            {typeid(TMText), ckMText},     {typeid(TAttdef), ckAttdef},       {typeid(TEllipse), ckEllipse},
            {typeid(TPointEntity), ckPoint}, {typeid(T3dFace), ck3dFace},     {typeid(THatch), ckHatch},
            {typeid(TImageEnt), ckImage},
        };
        for (const TRow& row : rows)
            if (row.Type == t)
                return row.Kind;
        return dynamic_cast<const TPolyline*>(&e) ? ckPolyline : ckNone;
    }

    void Entity(TEntity& e)
    {
        TLayer* layer = EffectiveLayer(e, FParams.Insert);
        // This flag is final: asking for hidden entities does not bring back one that is itself
        // invisible. The option only lifts the layer's GetVisible test below; a layer whose Hidden
        // is true still drops its entities. An entity without a layer of its own skips both layer
        // tests.
        if (!e.Visible)
            return;
        if (e.Layer && layer) {
            if (!FIncludeHidden && !layer->GetVisible())
                return;
            if (layer->Hidden())
                return;
        }
        // Starting from a fresh record keeps fields of the previous entity out of kinds that do
        // not set them.
        FRec = TCADEntityRecord();
        if (const auto* poly = dynamic_cast<const TPolyline*>(&e))
            FRec.Count = uint32_t(poly->VertexCount());
        else if (dynamic_cast<TGroup*>(&e))
            FRec.Count = uint32_t(std::max(0, e.GetCount()));
        FRec.Kind = KindOf(e);
        FRec.Color = EffectiveColor(e, FParams.Insert);
        if (layer) {
            // Runs of entities share their layer: its name is decoded once
            // for the run, not once per entity.
            if (layer != FNamedLayer) {
                Keep(FLayerName, layer->Name);
                FNamedLayer = layer;
            }
            FRec.LayerName = FLayerName.c_str();
        }
        // The static casts below rely on KindOf having checked the class; a new row there needs a
        // matching case here.
        switch (FRec.Kind) {
        case ckTable:
            FRec.Name = Keep(FName, static_cast<TTable&>(e).Name);
            break;
        case ckBlock: {
            auto& b = static_cast<TBlock&>(e);
            FRec.Name = Keep(FName, b.BlockName);
            FRec.Flags = b.BlockFlags;
            FRec.Point1 = b.BasePoint;
            break;
        }
        case ckLineType: {
            auto& lt = static_cast<TLineType&>(e);
            SetPattern(lt.Lines.get());
            FRec.Color = lt.Pen.Color;
            FRec.Name = Keep(FName, lt.Name);
            break;
        }
        case ckLayer: {
            auto& l = static_cast<TLayer&>(e);
            SetPattern(l.Lines);
            FRec.Flags = l.Flags;
            FRec.Color = l.Pen.Color;
            FRec.Name = Keep(FName, l.Name);
            break;
        }
        case ckVertex:
            FRec.Point1 = static_cast<TVertex&>(e).Point;
            break;
        case ckLine:
        case ckPoint:
        case ckSolid:
        case ck3dFace:
            LineRecord(static_cast<TLine&>(e));
            break;
        case ckCircle:
        case ckArc:
        case ckEllipse:
            if (!CurveRecord(static_cast<TCircle&>(e)))
                return; // reported as polyline parts
            break;
        case ckPolyline:
        case ckLWPolyline:
            PolylineRecord(static_cast<TPolyline&>(e));
            // PolylineRecord has already reported its parts, so falling through to Report would
            // add a record too many.
            return;
        case ckSpline:
            SplineRecord(static_cast<TSpline&>(e));
            break;
        case ckInsert:
        case ckDimension:
        case ckMText: {
            // Dimensions and multiline texts derive from TInsert and share its fields. The point,
            // angle and scale are passed as stored, not carried through FParams.Matrix as the
            // points of a line are.
            auto& ins = static_cast<TInsert&>(e);
            FRec.Point1 = ins.Point;
            FRec.Angle = ins.Rotation;
            FRec.Block = ins.Block;
            FRec.Value2 = ins.Scale.X;
            FRec.Value3 = ins.Scale.Y;
            FRec.Value4 = ins.Scale.Z;
            break;
        }
        case ckText:
        case ckAttdef:
            TextRecord(static_cast<TText&>(e));
            break;
        case ckHatch:
            HatchRecord(static_cast<THatch&>(e));
            break;
        case ckImage:
            ImageRecord(static_cast<TImageEnt&>(e));
            break;
        default:
            break;
        }
        Report();
    }

    void Report()
    {
        // Done last, because layers and line types put their own pen colour into the record after
        // the effective colour was set.
        if (FRec.Color == clDefaultColor)
            FRec.Color = FParams.InsertColor;
        FRec.DimensionNo = FDimensionNo;
        FProc(FRec, FUserData);
    }

    void LineRecord(TLine& line)
    {
        SetPattern(line.Lines);
        FRec.LineWeight = line.LineWeight;
        FRec.Point1 = Transform(line.Point1);
        FRec.Point2 = Transform(line.Point2);
        if (auto* solid = dynamic_cast<TSolid*>(&line); solid && FRec.Kind != ckImage) {
            FRec.Point3 = Transform(solid->Point3);
            FRec.Point4 = Transform(solid->Point4);
        }
        if (FRec.Kind == ckLine)
            FRec.Points = TransformAll(line.Points, FPoints);
    }

    // False when the curve went out as polyline parts.
    bool CurveRecord(TCircle& curve)
    {
        TPenLine& pen = *curve.PenLine;
        SetPattern(pen.Lines);
        FRec.LineWeight = pen.LineWeight;
        FRec.Value1 = curve.Radius;
        auto* arc = dynamic_cast<TArc*>(&curve);
        if (arc) {
            FRec.Value2 = arc->StartAngle;
            FRec.Value3 = arc->EndAngle;
        }
        auto* ellipse = dynamic_cast<TEllipse*>(&curve);
        FRec.Points = TransformAll(curve.Points, FPoints);
        const TPoint extrusion = pen.ExtrusionDir;
        // A curve in the world's XY plane, if it is no slanted ellipse, is described by the box
        // around it and its two ends. Other curves go out as polyline parts or in the form with
        // centre and major axis.
        const bool flat = extrusion.X == 0 && extrusion.Y == 0 && extrusion.Z == 1;
        const bool alongAxis = !ellipse || ellipse->MajorAxis.X == 0 || ellipse->MajorAxis.Y == 0;
        const TPoint first = FRec.Points.empty() ? TPoint() : FRec.Points.front();
        const TPoint last = FRec.Points.empty() ? TPoint() : FRec.Points.back();
        if (flat && alongAxis) {
            TBox box = EmptyBox();
            const TPoint c = curve.GetCenter();
            // A flat curve's object coordinates are its world coordinates.
            const auto grow = [&](double dx, double dy) {
                ExpandBox(box, Transform(MakePoint3D(c.X + dx, c.Y + dy, c.Z)));
            };
            if (ellipse) {
                const double ax = ellipse->MajorAxis.X, ay = ellipse->MajorAxis.Y, r = ellipse->Ratio;
                grow(ax, ay);
                grow(-ax, -ay);
                // These are the ends of the minor axis. Major axis (10, 0) with ratio 0.5 gives
                // (0, 5) and (0, -5). Swapping the coordinates is enough only because one of them
                // is zero, which alongAxis has made certain.
                grow(r * ay, r * ax);
                grow(-r * ay, -r * ax);
            } else {
                const double r = curve.Radius;
                grow(r, 0);
                grow(-r, 0);
                grow(0, r);
                grow(0, -r);
            }
            FRec.Point1 = MakePoint(box.Left, box.Top, box.Z1);
            FRec.Point2 = MakePoint(box.Right, box.Bottom, box.Z2);
            FRec.Point3 = first;
            FRec.Point4 = last;
            // The scale has to be brought up to date from the current matrix before ScaleX is read
            // here and in TurnsOrMirrors.
            ComputeMatrixScale(FParams);
            // Mirroring reverses the direction of an arc, so its ends are swapped to keep it
            // counter-clockwise. An arc from 0 to 90 degrees with radius 1 about the origin,
            // mirrored in X, has its ends at (-1, 0) and (0, 1); after the swap it runs from 90 to
            // 180 degrees.
            if (FParams.ScaleX != 0 && std::signbit(FParams.ScaleX) != std::signbit(extrusion.Z))
                std::swap(FRec.Point3, FRec.Point4);
            // A full turn stays one: its ends are the same point.
            const bool fullTurn = arc && ReduceDegrees(double(arc->EndAngle) - arc->StartAngle) == 0;
            if (arc && !ellipse && !fullTurn && !FRec.Points.empty() && TurnsOrMirrors(extrusion))
                EndAnglesFromEndPoints(box);
            return true;
        }
        if (FConverter->CurvesAsPolylines) {
            FRec.Kind = ckPolyline;
            // A curve is itself a polyline, so its vertices can go out this way. The false result
            // tells Entity not to report it again.
            PolylineRecord(curve);
            return false;
        }
        // Within curve records, HAlign 1 tells this form apart: Point1 is the centre here and not
        // a corner of a box. The centre and major axis are passed without the walk's matrix, while
        // the two ends are already transformed.
        FRec.HAlign = 1;
        FRec.Point1 = curve.GetCenter();
        FRec.Point3 = first;
        FRec.Point4 = last;
        if (ellipse) {
            FRec.Value4 = ellipse->Ratio;
            FRec.Point2 = ellipse->MajorAxis;
        }
        return true;
    }

    // Whether the arc's angles in its own plane differ from those on the
    // page: a turned or mirrored block, or a plane seen from below.
    bool TurnsOrMirrors(const TPoint& extrusion) const
    {
        return FParams.Angle != 0 || FParams.ScaleX < 0 || FParams.ScaleY < 0 || extrusion.Z < 0;
    }

    // The start and end angles on the page, in degrees counter-clockwise,
    // read from the transformed ends about the centre of the arc's box.
    void EndAnglesFromEndPoints(const TBox& box)
    {
        // The box was grown from the extremes of the full circle, not of the arc, so its middle is
        // the circle's centre. Point3 and Point4 must already be in their final order. Angles from
        // atan2 below zero move up a turn: -90 becomes 270.
        const double cx = (double(box.Left) + box.Right) / 2, cy = (double(box.Top) + box.Bottom) / 2;
        const auto angleOf = [&](const TPoint& p) {
            const double a = double(RadToDeg(std::atan2(double(p.Y) - cy, double(p.X) - cx)));
            return a < 0 ? a + 360 : a;
        };
        FRec.Value2 = angleOf(FRec.Point3);
        FRec.Value3 = angleOf(FRec.Point4);
    }

    // Reports the polyline part by part: the columns of a mesh, then its
    // rows; a plain polyline is one column of all its vertices.
    void PolylineRecord(TPolyline& poly)
    {
        SetPattern(poly.PenLine->Lines);
        FRec.LineWeight = poly.PenLine->LineWeight;
        FRec.Flags = poly.Closed ? 1 : 0;
        FRec.Points = TransformAll(poly.Points, FPoints);
        const int count = poly.VertexCount();
        std::vector<TPoint> vertices;
        vertices.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            vertices.push_back(Transform(poly.VertexPoint(i)));
        int m = poly.MeshM, n = poly.MeshN;
        // The mesh sizes count only if they account for every vertex; otherwise the vertices form
        // one column. The product is taken in 64 bits, since 70000 by 70000 would overflow an int.
        if (m < 2 || n < 2 || int64_t(m) * n != count) {
            m = count;
            n = 1;
        }
        const auto part = [&](auto&& fill) {
            FData.clear();
            fill();
            // A closed part repeats its first vertex, so a closed square has five points. An empty
            // polyline still reports one part, with Count 0.
            if (poly.Closed && !FData.empty())
                FData.push_back(FData.front());
            FRec.Data = FData;
            FRec.Count = uint32_t(FData.size());
            Report();
        };
        // The vertices are stored row by row, N to a row. With M = 3 and N = 2 the columns are 0 2
        // 4 and 1 3 5, then the rows 0 1, 2 3 and 4 5: five records for one mesh.
        for (int j = 0; j < n; ++j)
            part([&] {
                for (int i = j; i < count; i += n)
                    FData.push_back(vertices[size_t(i)]);
            });
        if (n >= 2)
            for (int s = 0; s < count; s += n)
                part([&] {
                    for (int i = s; i < s + n && i < count; ++i)
                        FData.push_back(vertices[size_t(i)]);
                });
    }

    void SplineRecord(TSpline& spline)
    {
        SetPattern(spline.PenLine->Lines);
        FRec.LineWeight = spline.PenLine->LineWeight;
        FRec.Flags = spline.Closed ? 1 : 0;
        FRec.Points = TransformAll(spline.Points, FPoints);
        // Control points, fit points and the sampled curve go out in the same record, hence a
        // buffer for each. Count is the number of control points; the knots are passed as stored.
        TransformAll(spline.ControlPoints, FData);
        TransformAll(spline.FitPoints, FFit);
        FRec.Data = FData;
        FRec.Count = uint32_t(FData.size());
        FRec.FitPoints = FFit;
        FRec.Knots = spline.Knots;
        FRec.Curve = TransformAll(spline.PolyPointList(), FCurve);
    }

    void TextRecord(TText& text)
    {
        auto* attdef = FRec.Kind == ckAttdef ? static_cast<TAttdef*>(&text) : nullptr;
        // Measuring comes before the text and origin are read below, so that what it updates
        // reaches the record.
        if (attdef && attdef->Text != attdef->Tag)
            attdef->MeasureText(attdef->Tag);
        // For texts PenStyle carries no line pattern; it is 1 when the text is slanted.
        FRec.PenStyle = text.ObliqueAngle != 0 ? 1 : 0;
        FRec.Angle = text.Rotation;
        FRec.Name = text.HasWideText ? (FName = CodePointsToUtf8(text.WideText)).c_str() : Keep(FName, text.Text);
        FRec.FontName = Keep(FFont, text.StyleFontName());
        FRec.Point1 = Transform(text.Origin);
        FRec.Point2 = FRec.Point1;
        FRec.HAlign = 0;
        FRec.VAlign = 3;
        ComputeMatrixScale(FParams);
        // The absolute value keeps the height positive under mirroring: height 2.5 with a vertical
        // scale of -2 gives 5.
        FRec.Value1 = std::fabs(text.Height * FParams.ScaleY);
        FRec.Value2 = text.WidthFactor;
        if (!attdef)
            FRec.Angle += FParams.Angle;
        // Inside an insert, the attribute with the same tag supplies the text, width factor and
        // angle, while the position and height stay those of the definition. Without a match the
        // definition's own values go out.
        if (attdef && FParams.Insert) {
            TPoint at;
            if (auto* attrib = dynamic_cast<TAttrib*>(FParams.Insert->FindAttrib(attdef->Tag, at))) {
                FRec.Name = attrib->HasWideText ? (FName = CodePointsToUtf8(attrib->WideText)).c_str()
                                                : Keep(FName, attrib->Text);
                FRec.Value2 = attrib->WidthFactor;
                FRec.Angle = attrib->Rotation;
            }
        }
        // Text with no width is still reported, but with an empty name.
        if (FRec.Value2 == 0 || FParams.ScaleX == 0) {
            FName.clear();
            FRec.Name = FName.c_str();
        }
    }

    void HatchRecord(THatch& hatch)
    {
        FRec.Flags = uint8_t(hatch.LastFamilyKind + (hatch.SolidFill ? HatchSolidFlag : 0));
        FRec.LineWeight = hatch.LineWeight;
        FData.clear();
        FPathCounts.clear();
        TBox box = EmptyBox();
        for (const auto& path : hatch.Paths) {
            const size_t start = FData.size();
            for (const THatchEdge& edge : path)
                FData.push_back(Transform(MakePoint(edge.X, edge.Y, 0)));
            // Each outline is closed by repeating its first point, and its length goes into
            // PathCounts. A triangle and a square give counts 4 and 5, nine points in Data and
            // Count 2. An empty path adds a count of 0, so the counts stay in step with the paths.
            if (!path.empty())
                FData.push_back(FData[start]);
            for (size_t i = start; i < FData.size(); ++i)
                ExpandBox(box, FData[i]);
            FPathCounts.push_back(uint32_t(FData.size() - start));
        }
        FRec.Data = FData;
        FRec.PathCounts = FPathCounts;
        FRec.Count = uint32_t(FPathCounts.size());
        // With no points the box is still the empty one, so the corners are left unset. Point1 is
        // the bottom left corner here, whereas a curve's box starts at the top left.
        if (!FData.empty()) {
            FRec.Point1 = MakePoint(box.Left, box.Bottom, 0);
            FRec.Point2 = MakePoint(box.Right, box.Top, 0);
        }
        FRec.Points = TransformAll(hatch.HatchLines, FPoints);
    }

    void ImageRecord(TImageEnt& image)
    {
        FRec.Point1 = image.Point1;
        FRec.Point2 = image.Point2;
        FRec.Point3 = image.Point3;
        FRec.Point4 = image.Point4;
        // The picture must be resolved before it is read. One of another class, or an empty one,
        // leaves Image empty.
        image.ResolvePicture(*FConverter);
        FImage.clear();
        if (auto* picture = dynamic_cast<TImagePicture*>(image.Picture); picture && !picture->Empty())
            FImage = WriteBmpImage(picture->Image);
        FRec.Image = FImage;
    }

    TCadEntityProc FProc;
    void* FUserData;
    bool FIncludeHidden;
    bool FOem = false;
    int32_t FDimensionCount = 0;
    int32_t FDimensionNo = 0;
    TCADEntityRecord FRec;
    TDrawParams FParams;
    TConverter* FConverter = nullptr;
    std::vector<TPoint> FPoints;
    // The points of the entity being reported, when they are cut as walked.
    std::vector<TPoint> FDrawn;
    // Shared by polyline parts, control points and hatch outlines; each method fills it anew.
    std::vector<TPoint> FData;
    std::vector<TPoint> FFit;
    std::vector<TPoint> FCurve;
    std::vector<uint32_t> FPathCounts;
    std::vector<float> FDashes;
    std::vector<uint8_t> FImage;
    std::string FLayerName;
    // The layer whose name FLayerName holds.
    const TLayer* FNamedLayer = nullptr;
    std::string FName;
    std::string FFont;
};

} // namespace

std::string CadTextToUtf8(std::string_view bytes, bool oem)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char ch) { return uint8_t(ch) < 0x80; });
    if (ascii)
        return std::string(bytes);
    // The same letter has different bytes in the two code pages: é is E9 in 1252 and 82 in 850.
    // Plain ASCII is already valid UTF-8 and returns above unchanged.
    return AnsiToWideCP(std::string(bytes), oem ? 850 : 1252);
}

bool CADLoadWasCancelled()
{
    return LastLoadCancelled;
}

TCADImage* CreateCADImage(const std::string& fileName, const TPictureProgress& progress)
{
    try {
        // The picture is owned here until release, so a failed or cancelled load frees it. On
        // success the caller owns it and gives it back through FreeCADImage.
        std::unique_ptr<TImage> picture = CreatePictureForFile(fileName);
        picture->OnProgress = progress;
        picture->LoadFromFile(fileName);
        // The walk reports the space the drawing was saved in.
        const int layout = picture->Converter().PaperSpaceMode();
        // A layout number beyond the list leaves the picture's current layout as the load set it.
        if (layout < picture->LayoutCount())
            picture->SetCurrentLayout(picture->Layouts(layout));
        return picture.release();
    } catch (const std::exception&) {
        SetLastErrorFrom(std::current_exception());
        return nullptr;
    }
}

int32_t FreeCADImage(TCADImage* image)
{
    if (!image) {
        SetLastError(CadErrorInvalidHandle, SInvalidHandle);
        return 0;
    }
    delete image;
    return 1;
}

int32_t EnumCADEntities(TCADImage* image, bool includeHidden, TCadEntityProc proc, void* userData)
{
    // A missing image or callback returns 0 without recording an error, so the last error still
    // describes an earlier failure.
    if (!image || !proc)
        return 0;
    try {
        TIterator iterator(proc, includeHidden, userData);
        iterator.Iterate(image->Converter());
        return 1;
    } catch (const std::exception&) {
        SetLastErrorFrom(std::current_exception());
        return 0;
    }
}

int32_t GetCADLastError(std::string* text)
{
    // The text is optional, and reading the error does not clear it.
    if (text)
        *text = LastErrorText;
    return LastErrorCode;
}

void RaiseCADLastError()
{
    throw std::runtime_error(LastErrorText.substr(0, 255));
}

} // namespace orvane::cad
