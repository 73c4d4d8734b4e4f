/*
 * Takes LINE, POINT, SOLID and 3DFACE entities from group pairs to drawable points. Each
 * ReadProperty gets one pair, lets its base class see it first, then picks out its own codes. Once
 * the pairs are in, Loaded settles the line type and cuts the segment into Points, while the box
 * and corner methods report the stored corners.
 */
#include "plugins/cadimport/PenLines.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"

namespace orvane::cad {

namespace {

const TPoint DefaultExtrusion{0, 0, 1};

TBox PointBox(const TPoint& p)
{
    return {p.X, p.Y, p.Z, p.X, p.Y, p.Z};
}

} // namespace

bool ReadCoordinate(TConverter& c, int base, TPoint& p)
{
    const int code = c.Code();
    if (code == base)
        p.X = float(c.FloatValue());
    else if (code == base + 10)
        p.Y = float(c.FloatValue());
    else if (code == base + 20)
        p.Z = float(c.FloatValue());
    else
        return false;
    return true;
}

void TPenLine::ReadProperty(TConverter& c)
{
    TPenEntity::ReadProperty(c);
    // Coordinate pairs end here. Derived classes still test their own codes afterwards, since
    // nothing tells them that the pair was taken.
    if (ReadCoordinate(c, 10, Point1) || ReadCoordinate(c, 210, ExtrusionDir))
        return;
    switch (c.Code()) {
    case 6:
        Lines = c.LineTypeLines(c.Value());
        break;
    case 39:
        Thickness = float(c.FloatValue());
        break;
    case 370:
        // The weight comes in hundredths: 25 gives 0.25. A negative value stays negative, which
        // InflateByWeight ignores and SetLineWeight does not replace.
        LineWeight = float(c.IntValue() / 100.0);
        break;
    default:
        break;
    }
}

void TPenLine::GetBox(TBox& box)
{
    box = PointBox(Point1);
}

void TPenLine::Loaded(TConverter&)
{
    // With the direction (0, 0, 1) object and world axes coincide, so there is nothing to convert.
    if (ExtrusionDir != DefaultExtrusion)
        OCSToWCS(Point1, ExtrusionDir);
}

void TPenLine::SetLineType(TEntity* entry)
{
    // An entry that is not a line type leaves Lines as it is.
    if (!entry)
        Lines = &ContinuousLines();
    else if (auto* lineType = dynamic_cast<TLineType*>(entry))
        Lines = lineType->Lines.get();
}

void TPenLine::SetLineWeight(int weight)
{
    if (LineWeight == 0)
        LineWeight = float(weight / 100.0);
}

void TPenLine::ResolveLineType()
{
    // Lines may be null until this has run, so Loaded calls it before ScalePattern and IsSolid.
    if (!Lines)
        Lines = Layer && Layer->Lines ? Layer->Lines : &ContinuousLines();
    Lines->CheckEmptyPattern();
}

void TPenLine::InflateByWeight(TBox& box) const
{
    if (LineWeight > 0) {
        const float half = LineWeight / 2;
        box.Left -= half;
        box.Right += half;
        box.Top += half;
        box.Bottom -= half;
    }
}

void TPenLine::ScalePattern(TConverter& c, float lineTypeScale) const
{
    // The scale goes into the pattern object itself, which other entities may share through their
    // layer, so it has to be set just before each cut.
    Lines->Scale = double(c.GetLTScale() * lineTypeScale);
}

// ---- LINE ----

void TLine::ReadProperty(TConverter& c)
{
    TPenLine::ReadProperty(c);
    ReadCoordinate(c, 11, Point2);
}

void TLine::Loaded(TConverter& c)
{
    // Line coordinates are world coordinates: the extrusion moves nothing.
    ResolveLineType();
    ScalePattern(c, LineTypeScale);
    if (Lines->IsSolid())
        Points.SetSegment(Point1, Point2);
    else
        Points.SetLineDashes(*Lines, Point1, Point2);
}

void TLine::GetBox(TBox& box)
{
    box = PointBox(Point1);
    ExpandBox(box, Point2);
    // Widened last, so that both ends get the margin.
    InflateByWeight(box);
}

bool TLine::EnumBoxCorners(bool, TCornerProc proc, void* userData)
{
    proc(userData, Point1);
    proc(userData, Point2);
    return true;
}

// ---- POINT ----

void TPointEntity::Loaded(TConverter& c)
{
    // A zero-length segment lets the inherited box and cutting code serve a single point.
    Point2 = Point1;
    TLine::Loaded(c);
}

bool TPointEntity::EnumBoxCorners(bool, TCornerProc proc, void* userData)
{
    proc(userData, Point1);
    return true;
}

// ---- SOLID, 3DFACE ----

void TSolid::ReadProperty(TConverter& c)
{
    TLine::ReadProperty(c);
    if (!ReadCoordinate(c, 12, Point3))
        ReadCoordinate(c, 13, Point4);
}

void TSolid::Loaded(TConverter& c)
{
    TLine::Loaded(c);
    if (ExtrusionDir != DefaultExtrusion) {
        for (TPoint* p : {&Point1, &Point2, &Point3, &Point4})
            OCSToWCS(*p, ExtrusionDir);
    }
}

void TSolid::GetBox(TBox& box)
{
    box = PointBox(Point1);
    ExpandBox(box, Point2);
    ExpandBox(box, Point3);
    ExpandBox(box, Point4);
    InflateByWeight(box);
}

bool TSolid::EnumBoxCorners(bool, TCornerProc proc, void* userData)
{
    for (const TPoint* p : {&Point1, &Point2, &Point3, &Point4})
        proc(userData, *p);
    return true;
}

void T3dFace::ReadProperty(TConverter& c)
{
    TSolid::ReadProperty(c);
    if (c.Code() == 70)
        EdgeFlags = c.IntValue();
}

} // namespace orvane::cad
