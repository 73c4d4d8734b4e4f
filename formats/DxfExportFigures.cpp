/*
 * Turns drawing records into DXF figures, removes what solid rectangular fills cover, and writes
 * the remaining figures as DXF entities. A figure copies its record on construction, and its
 * WriteTo sends the group codes to the writer in a fixed order. ClipUnderFills walks the list in
 * drawing order: a hatch that IsMask accepts is cut out of the figures before it through their
 * ClipUnder, then leaves the list itself, so the pass has to run before the figures are written.
 * Outlined shapes are clipped by breaking them into straight lines, texts by dropping characters.
 * ClipUnder delivers its pieces last first, and the pass reverses them again when it puts them in
 * the list.
 */
#include "formats/DxfExportFigures.h"

#include "formats/DxfWriter.h"
#include "platform/CodePages.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orvane::dxf {

namespace {

constexpr double Pi = std::numbers::pi;

// The code page a file of this version is read in when its header names none
// (ANSI_1252), as readers of DXF files take its texts.
constexpr int FileCodePage = 1252;

// UTF-8 text as the file holds it: in its code page, where a character the
// page lacks is written as the text escape "\U+XXXX" that DXF readers turn
// back into it ("?" past the 16-bit range, which the escape cannot name).
// Plain ASCII stays as it is.
std::string fileText(const std::string& text)
{
    // Pure ASCII needs no conversion, so the common case returns before the loop that works
    // character by character.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += text[i++];
            continue;
        }
        // One character: its lead byte and the continuation bytes after it.
        size_t end = i + 1;
        // Continuation bytes are recognised by their top bits (10xxxxxx), not counted from the
        // lead byte, so malformed text still moves the loop on by at least one byte and is never
        // read past its end.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        const std::string character = text.substr(i, end - i);
        i = end;
        const std::string paged = WideToAnsiCP(character, FileCodePage);
        // A real question mark is ASCII and was copied above, so a "?" here can only mean that the
        // code page has no such character.
        if (paged != "?") {
            out += paged;
            continue;
        }
        // The code stays 0 for characters that are not two or three bytes long, which sends them
        // to the "?" below. For the bytes E4 B8 AD the parts are 4000, 0E00 and 2D in hex, so the
        // text gets "\U+4E2D".
        char32_t code = 0;
        if (character.size() == 2)
            code = char32_t(lead & 0x1F) << 6 | (character[1] & 0x3F);
        else if (character.size() == 3)
            code = char32_t(lead & 0x0F) << 12 | char32_t(character[1] & 0x3F) << 6 | (character[2] & 0x3F);
        // Besides the characters left at 0, this turns away two- or three-byte forms of ASCII
        // codes and the surrogate range, none of which name a character of their own.
        if (code < 0x80 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += '?';
            continue;
        }
        // Exactly enough room: "\U+", four hex digits and the terminating zero. The range check
        // above keeps the code from needing a fifth digit.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\U+%04X", unsigned(code));
        out += escape;
    }
    return out;
}

// Builds a line that looks like the figure it is cut from: the copied record brings colour, pen
// width and line type, and the layer has to be copied separately because the constructor takes
// only the record. Z is set to 0.
std::unique_ptr<TDXFExportLine> makeLine(const TDXFExportFigure& from, double x1, double y1, double x2, double y2)
{
    auto line = std::make_unique<TDXFExportLine>(from.Data);
    line->LayerName = from.LayerName;
    line->Data.Point1 = {float(x1), float(y1), 0};
    line->Data.Point2 = {float(x2), float(y2), 0};
    return line;
}

// N chords of the ellipse with radii (Rx, Ry) turned so that its first axis
// runs along (Ux, Uy), from parameter A0 over Sweep.
void appendChords(const TDXFExportFigure& from, double cx, double cy, double rx, double ry, double ux, double uy,
                  double a0, double sweep, TDXFExportFigureList& list)
{
    // About 16 chords go to a half turn, less one, with at least 3 and at most 4096. A full circle
    // gives g = 32 and so 31 chords; a quarter gives g = 8 and 7 chords. A zero or negative sweep
    // also falls into the minimum of 3.
    const long g = Round(16 * sweep / Pi);
    const int n = g < 4 ? 3 : int(std::min<long>(g - 1, 4096));
    // Point k of the curve: first on the ellipse along its own axes, then turned by the unit
    // vector (ux, uy) and moved to the centre. With (0, 1), the point (px, py) turns into (-py,
    // px).
    auto at = [&](int k, double& x, double& y) {
        const double a = a0 + k * sweep / n;
        const double px = rx * std::cos(a), py = ry * std::sin(a);
        x = cx + px * ux - py * uy;
        y = cy + px * uy + py * ux;
    };
    double x0 = 0, y0 = 0;
    at(0, x0, y0);
    for (int k = 0; k < n; ++k) {
        double x1 = 0, y1 = 0;
        at(k + 1, x1, y1);
        list.push_back(makeLine(from, x0, y0, x1, y1));
        // The end of one chord is reused as the start of the next, so neighbouring chords meet in
        // identical coordinates.
        x0 = x1, y0 = y1;
    }
}

// The radii of an ellipse whose major-axis vector is Point2 and whose ratio
// of minor to major axis is Radius.
void ellipseRadii(const TDXFExportData& data, double& rx, double& ry)
{
    // Works for a major axis that lies along X or Y, where one component of the vector is 0 and is
    // filled in from the ratio. Point2 = (50, 0) with ratio 0.5 gives radii 50 and 25; (0, 50)
    // gives 25 and 50.
    rx = std::abs(double(data.Point2.X));
    ry = std::abs(double(data.Point2.Y));
    if (rx == 0)
        rx = ry * data.Radius;
    if (ry == 0)
        ry = rx * data.Radius;
}

TDXFIntRect boxAround(const TDXFExportPoint& centre, double rx, double ry)
{
    return DXFIntRect(centre.X - rx, centre.Y - ry, centre.X + rx, centre.Y + ry);
}

// UTF-8 text cut into its characters.
std::vector<std::string> characters(const std::string& text)
{
    // The byte count comes from the lead byte. A stray continuation byte counts as a character of
    // its own, and a sequence cut off at the end is shortened to the bytes that remain, so joining
    // the parts gives the input back unchanged.
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

// Rounds to a whole unit and throws EDXFRangeError when the result does not fit 32 bits. The check
// is made on the rounded value, so 2147483647.4 passes and 2147483647.6 does not. The negated
// comparison also catches NaN, for which both tests are false.
int32_t DXFIntCoordinate(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw EDXFRangeError(SDXFRangeError);
    return Round(value);
}

// Accepts any two opposite corners and sorts them, which the overlap and clipping tests rely on.
// Top is therefore the smaller Y; as figure space has Y upwards, it is the lower side of the
// rectangle on the drawing.
TDXFIntRect DXFIntRect(double x1, double y1, double x2, double y2)
{
    const int32_t a = DXFIntCoordinate(x1), b = DXFIntCoordinate(y1);
    const int32_t c = DXFIntCoordinate(x2), d = DXFIntCoordinate(y2);
    return {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

// The comparisons are strict: rectangles that only share an edge or a corner do not intersect, and
// neither does a box without width or height.
bool DXFRectsIntersect(const TDXFIntRect& a, const TDXFIntRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Appends the parts of the segment outside the rectangle. For (0,5)-(20,5) and a rectangle from
// (5,0) to (15,10), the left edge yields (0,5)-(5,5) and the right edge (15,5)-(20,5). The list
// may already hold entries, so its size on entry tells whether this segment added anything.
void SubtractRectFromSegment(const TDXFSegment& s, const TDXFIntRect& rect, std::vector<TDXFSegment>& list)
{
    const size_t before = list.size();
    // Widened to 64 bits because the difference of two 32-bit coordinates may itself not fit 32
    // bits.
    const int64_t x1 = s.X1, y1 = s.Y1, x2 = s.X2, y2 = s.Y2;
    auto between = [](int64_t v, int64_t a, int64_t b) { return (a < v && v < b) || (b < v && v < a); };
    // Each edge the segment crosses (at Along on the edge's axis, within the
    // rectangle's side) keeps the part on the edge's outer side.
    auto cross = [&](bool vertical, int64_t edge, bool low) {
        const int64_t a1 = vertical ? x1 : y1, a2 = vertical ? x2 : y2;
        const int64_t b1 = vertical ? y1 : x1, b2 = vertical ? y2 : x2;
        if (!between(edge, a1, a2))
            return;
        // The crossing point by linear interpolation, in integers and cut towards zero from b1.
        // The strict test above guarantees a1 != a2, so the divisor is never 0.
        const int64_t along = b1 + (b2 - b1) * (edge - a1) / (a2 - a1);
        if (along < (vertical ? rect.Top : rect.Left) || along > (vertical ? rect.Bottom : rect.Right))
            return;
        const int32_t cx = int32_t(vertical ? edge : along), cy = int32_t(vertical ? along : edge);
        // For the low edges (Left, Top) outside means a smaller coordinate, for the high ones a
        // larger. The outer part runs from the start point if that lies outside, otherwise to the
        // end point; either way the segment keeps its direction.
        const bool startOutside = low ? a1 < edge : a1 > edge;
        if (startOutside)
            list.push_back({s.X1, s.Y1, cx, cy});
        else
            list.push_back({cx, cy, s.X2, s.Y2});
    };
    cross(true, rect.Left, true);
    cross(true, rect.Right, false);
    cross(false, rect.Top, true);
    cross(false, rect.Bottom, false);
    if (list.size() != before)
        return;
    // Without a crossing the start point decides for the whole segment: strictly inside, it is
    // hidden and nothing is added; otherwise it is kept whole. A start on the border does not
    // count as inside.
    const bool startInside = rect.Left < x1 && x1 < rect.Right && rect.Top < y1 && y1 < rect.Bottom;
    if (!startInside)
        list.push_back(s);
}

// ---- the base -----------------------------------------------------------------------------------

TDXFExportFigure::TDXFExportFigure(const TDXFExportData& data) : Data(data) {}

// A figure without its own version yields no lines, so clipByLines would leave nothing of it.
void TDXFExportFigure::SplitIntoLines(TDXFExportFigureList&) const {}

bool TDXFExportFigure::IntersectsRect(const TDXFIntRect&) const
{
    return false;
}

// The return value is the contract with ClipUnderFills: true means the pieces replace the figure,
// and an empty list then removes it; false means the figure stays and the pieces are ignored. By
// default a figure is left alone.
bool TDXFExportFigure::ClipUnder(const TDXFIntRect&, TDXFExportFigureList&) const
{
    return false;
}

// Once the bounds overlap the mask, the figure is given up for separate lines, even if no line is
// actually cut. The lines are walked backwards so that, after the pass reverses the pieces, they
// stand in the list in their original order.
bool TDXFExportFigure::clipByLines(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    if (!IntersectsRect(mask))
        return false;
    TDXFExportFigureList lines;
    SplitIntoLines(lines);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        (*it)->ClipUnder(mask, pieces);
    return true;
}

// ---- lines and points ---------------------------------------------------------------------------

void TDXFExportLine::WriteTo(TDXFWriter& w) const
{
    w.WriteEntityHeader("LINE", "AcDbLine");
    w.WriteColour(Data);
    w.WritePenAttributes(Data);
    w.WriteGroupPoint(10, Data.Point1);
    w.WriteGroupPoint(11, Data.Point2);
}

// Returns true for a line clear of the mask too: the line then comes back whole as a single piece,
// with its coordinates rounded to whole units, as 10.4 to 10. A line entirely covered gives no
// piece and disappears.
bool TDXFExportLine::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    const TDXFSegment segment{DXFIntCoordinate(Data.Point1.X), DXFIntCoordinate(Data.Point1.Y),
                              DXFIntCoordinate(Data.Point2.X), DXFIntCoordinate(Data.Point2.Y)};
    std::vector<TDXFSegment> parts;
    SubtractRectFromSegment(segment, mask, parts);
    for (const TDXFSegment& s : parts)
        pieces.push_back(makeLine(*this, s.X1, s.Y1, s.X2, s.Y2));
    return true;
}

void TDXFExportPixel::WriteTo(TDXFWriter& w) const
{
    w.WriteEntityHeader("POINT", "AcDbPoint");
    w.WriteColour(Data);
    w.WriteGroupPoint(10, Data.Point1);
}

// ---- polylines and Bezier curves ----------------------------------------------------------------

TDXFExportPolyline::TDXFExportPolyline(const TDXFExportData& data, int partIndex) : TDXFExportFigure(data)
{
    // Copies the points, so the figure does not depend on the player's lists afterwards. A missing
    // list or an index out of range leaves Points empty, and IntersectsRect checks for that before
    // it uses the bounds.
    if (data.Parts && partIndex >= 0 && size_t(partIndex) < data.Parts->size())
        Points = (*data.Parts)[size_t(partIndex)];
    if (Points.empty())
        return;
    MinX = MaxX = Points[0].X;
    MinY = MaxY = Points[0].Y;
    for (const TDXFExportPoint& p : Points) {
        MinX = std::min(MinX, p.X), MaxX = std::max(MaxX, p.X);
        MinY = std::min(MinY, p.Y), MaxY = std::max(MaxY, p.Y);
    }
}

void TDXFExportPolyline::SplitIntoLines(TDXFExportFigureList& list) const
{
    for (size_t i = 1; i < Points.size(); ++i)
        list.push_back(makeLine(*this, Points[i - 1].X, Points[i - 1].Y, Points[i].X, Points[i].Y));
    // The closing side is not stored as a point, so it is added here; an outline of fewer than two
    // points has none.
    if (Data.Closed && Points.size() > 1)
        list.push_back(makeLine(*this, Points.back().X, Points.back().Y, Points[0].X, Points[0].Y));
}

bool TDXFExportPolyline::IntersectsRect(const TDXFIntRect& rect) const
{
    return !Points.empty() && DXFRectsIntersect(DXFIntRect(MinX, MinY, MaxX, MaxY), rect);
}

bool TDXFExportPolyline::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    return clipByLines(mask, pieces);
}

void TDXFExportPolyline::writePolyline(TDXFWriter& w) const
{
    w.WriteLWPolylineHeader(Data, int(Points.size()));
    for (const TDXFExportPoint& p : Points)
        w.WriteGroupPoint(10, p);
}

void TDXFExportPolyline::WriteTo(TDXFWriter& w) const
{
    writePolyline(w);
}

void TDXFExportPolyBezier::WriteTo(TDXFWriter& w) const
{
    const size_t n = Points.size();
    // Only whole cubic segments make a spline (a lone point is no curve).
    if (n < 4 || (n - 4) % 3 != 0) {
        // Other point counts are written as a plain polyline through the same points. Counts such
        // as 4, 7 and 10 pass: a start point and three more for each segment.
        writePolyline(w);
        return;
    }
    // The spline stores four control points for each segment, so the points where segments join
    // are counted twice. Seven points make 2 segments and 2 + 7 - 1 = 8 controls, with 8 + 4 = 12
    // knots; the loops below have to write exactly these numbers.
    const size_t segments = n / 3;
    const size_t controls = segments + n - 1;
    w.WriteEntityHeader("SPLINE", "AcDbSpline");
    w.WriteColour(Data);
    w.WritePenAttributes(Data);
    w.WriteExtrusion();
    w.WriteGroupInt(70, 8);
    w.WriteGroupInt(71, 3);
    w.WriteGroupInt(72, int64_t(controls + 4));
    w.WriteGroupInt(73, int64_t(controls));
    w.WriteGroupInt(74, 0);
    w.WriteGroupFloat(42, 1E-7);
    w.WriteGroupFloat(43, 1E-7);
    const float step = 1.0f / float(controls);
    float knot = 0;
    // A knot value repeated four times separates a cubic spline into independent Bezier segments.
    // For 7 points the knots are four times 0, four times 0.125 and four times 1; the uneven
    // spacing changes the parameter, not the shape.
    for (size_t j = 0; j < segments; ++j) {
        for (int k = 0; k < 4; ++k)
            w.WriteGroupFloat(40, knot);
        knot += step;
    }
    for (int k = 0; k < 4; ++k)
        w.WriteGroupFloat(40, 1.0);
    for (size_t i = 0; i < n; ++i) {
        w.WriteGroupPoint3(10, Points[i]);
        // Repeats the inner joints only; the first and last points belong to one segment. For 7
        // points just the one at index 3 is written twice, which makes the 8 controls.
        if (i > 0 && i % 3 == 0 && i + 1 < n)
            w.WriteGroupPoint3(10, Points[i]);
    }
}

// ---- rectangles ---------------------------------------------------------------------------------

void TDXFExportRectangle::SplitIntoLines(TDXFExportFigureList& list) const
{
    const TDXFExportPoint& a = Data.Point1;
    const TDXFExportPoint& b = Data.Point2;
    list.push_back(makeLine(*this, a.X, a.Y, b.X, a.Y));
    list.push_back(makeLine(*this, b.X, a.Y, b.X, b.Y));
    list.push_back(makeLine(*this, b.X, b.Y, a.X, b.Y));
    list.push_back(makeLine(*this, a.X, b.Y, a.X, a.Y));
}

bool TDXFExportRectangle::IntersectsRect(const TDXFIntRect& rect) const
{
    return DXFRectsIntersect(DXFIntRect(Data.Point1.X, Data.Point1.Y, Data.Point2.X, Data.Point2.Y), rect);
}

void TDXFExportRectangle::WriteTo(TDXFWriter& w) const
{
    // Four corners, closed: the count in the header is the count written.
    TDXFExportData closed = Data;
    // The flag is set on a copy, as the record of a rectangle need not have it and WriteTo must
    // leave the figure unchanged.
    closed.Closed = 1;
    w.WriteLWPolylineHeader(closed, 4);
    w.WriteGroupPoint(10, Data.Point1);
    w.WriteGroupPoint(10, {Data.Point2.X, Data.Point1.Y, 0});
    w.WriteGroupPoint(10, Data.Point2);
    w.WriteGroupPoint(10, {Data.Point1.X, Data.Point2.Y, 0});
}

bool TDXFExportRectangle::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    return clipByLines(mask, pieces);
}

// ---- circles and ellipses -----------------------------------------------------------------------

void TDXFExportEllipse::Radii(double& rx, double& ry) const
{
    if (IsEllipse)
        ellipseRadii(Data, rx, ry);
    else
        rx = ry = Data.Radius;
}

void TDXFExportEllipse::SplitIntoLines(TDXFExportFigureList& list) const
{
    double rx = 0, ry = 0;
    Radii(rx, ry);
    // The angles are in degrees and used as they stand, without wrapping: 0 to 360 gives the whole
    // outline.
    const double a0 = Data.StartAngle * Pi / 180;
    const double sweep = (double(Data.EndAngle) - Data.StartAngle) * Pi / 180;
    appendChords(*this, Data.Point1.X, Data.Point1.Y, rx, ry, 1, 0, a0, sweep, list);
}

bool TDXFExportEllipse::IntersectsRect(const TDXFIntRect& rect) const
{
    double rx = 0, ry = 0;
    Radii(rx, ry);
    return DXFRectsIntersect(boxAround(Data.Point1, rx, ry), rect);
}

void TDXFExportEllipse::WriteTo(TDXFWriter& w) const
{
    if (!IsEllipse) {
        w.WriteEntityHeader("CIRCLE", "AcDbCircle");
        w.WriteColour(Data);
        w.WritePenAttributes(Data);
        w.WriteGroupPoint(10, Data.Point1);
        // A circle's radius is a length and is scaled with the drawing. For an ellipse the same
        // field is the ratio of the axes, which must go out unscaled.
        w.WriteGroupFloat(40, w.ScaleLength(Data.Radius));
        return;
    }
    w.WriteEntityHeader("ELLIPSE", "AcDbEllipse");
    w.WriteColour(Data);
    w.WritePenAttributes(Data);
    w.WriteGroupPoint(10, Data.Point1);
    w.WriteGroupPoint(11, Data.Point2);
    w.WriteGroupFloat(40, Data.Radius);
}

bool TDXFExportEllipse::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    return clipByLines(mask, pieces);
}

// ---- arcs ---------------------------------------------------------------------------------------

void TDXFExportArc::SplitIntoLines(TDXFExportFigureList& list) const
{
    if (ArcKind == 0) {
        double start = Data.StartAngle, end = Data.EndAngle;
        // An end at or before the start means that the arc passes through 0 degrees: from 270 to
        // 90 becomes 270 to 450, a sweep of 180 and 15 chords. Equal angles make a full circle.
        if (end <= start)
            end += 360;
        appendChords(*this, Data.Point1.X, Data.Point1.Y, Data.Radius, Data.Radius, 1, 0, start * Pi / 180,
                     (end - start) * Pi / 180, list);
        return;
    }
    if (ArcKind != 1)
        return;
    // An elliptic arc: parameters in radians from the major axis (Point2).
    const double major = std::hypot(double(Data.Point2.X), double(Data.Point2.Y));
    // Keeps the division by the length below from meeting a zero vector; the negated form stops
    // NaN as well.
    if (!(major > 0))
        return;
    double start = Data.StartAngle, end = Data.EndAngle;
    if (end <= start)
        end += 2 * Pi;
    appendChords(*this, Data.Point1.X, Data.Point1.Y, major, major * Data.Radius, Data.Point2.X / major,
                 Data.Point2.Y / major, start, end - start, list);
}

// Tests the box of the whole circle or ellipse, not of the part swept, so a mask over the undrawn
// part also breaks the arc into lines.
bool TDXFExportArc::IntersectsRect(const TDXFIntRect& rect) const
{
    if (ArcKind == 1) {
        double rx = 0, ry = 0;
        ellipseRadii(Data, rx, ry);
        return DXFRectsIntersect(boxAround(Data.Point1, rx, ry), rect);
    }
    return DXFRectsIntersect(boxAround(Data.Point1, Data.Radius, Data.Radius), rect);
}

void TDXFExportArc::WriteTo(TDXFWriter& w) const
{
    if (ArcKind == 0) {
        w.WriteEntityHeader("ARC", "AcDbCircle");
        w.WriteColour(Data);
        w.WritePenAttributes(Data);
        w.WriteGroupPoint(10, Data.Point1);
        w.WriteGroupFloat(40, w.ScaleLength(Data.Radius));
        w.WriteGroupText(100, "AcDbArc");
        w.WriteGroupFloat(50, Data.StartAngle);
        w.WriteGroupFloat(51, Data.EndAngle);
    } else if (ArcKind == 1) {
        w.WriteEntityHeader("ELLIPSE", "AcDbEllipse");
        w.WriteColour(Data);
        w.WritePenAttributes(Data);
        w.WriteGroupPoint(10, Data.Point1);
        w.WriteGroupPoint(11, Data.Point2);
        w.WriteGroupFloat(40, Data.Radius);
        // Equal parameters mean the whole ellipse, as in SplitIntoLines, and are then left out of
        // the entity.
        if (std::abs(double(Data.StartAngle) - Data.EndAngle) > 1E-6) {
            w.WriteGroupFloat(41, Data.StartAngle);
            w.WriteGroupFloat(42, Data.EndAngle);
        }
    }
}

bool TDXFExportArc::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    return clipByLines(mask, pieces);
}

// ---- texts --------------------------------------------------------------------------------------

bool TDXFExportMText::IntersectsRect(const TDXFIntRect& rect) const
{
    // The anchor is the corner where the text starts, with the lines going down from it. At 90
    // degrees the text runs up and its height extends to the right; at 270 it runs down and its
    // height extends to the left. At other angles the answer is false, so such texts are never
    // clipped.
    const double x = DXFIntCoordinate(Data.Point1.X), y = DXFIntCoordinate(Data.Point1.Y);
    const double w = DXFIntCoordinate(Data.TextWidth), h = DXFIntCoordinate(Data.TextHeight);
    if (Data.Angle == 0)
        return DXFRectsIntersect(DXFIntRect(x, y, x + w, y - h), rect);
    if (Data.Angle == 90)
        return DXFRectsIntersect(DXFIntRect(x, y, x + h, y + w), rect);
    if (Data.Angle == 270)
        return DXFRectsIntersect(DXFIntRect(x, y, x - h, y - w), rect);
    return false;
}

void TDXFExportMText::WriteTo(TDXFWriter& w) const
{
    w.WriteEntityHeader("MTEXT", "AcDbMText");
    w.WriteColour(Data);
    w.WriteGroupPoint(10, Data.Point1);
    w.WriteGroupFloat(40, w.ScaleLength(Data.TextHeight));
    if (Data.Angle != 0)
        w.WriteGroupFloat(50, Data.Angle);
    // The record counts attachments from 0, the file from 1; the first one is left out.
    if (Data.Attachment != 0)
        w.WriteGroupInt(71, Data.Attachment + 1);
    // The text is kept in UTF-8, cut into its characters under a fill; only
    // the file takes it in its code page.
    w.WriteGroupText(1, fileText(Data.Text));
}

bool TDXFExportMText::ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const
{
    if (!IntersectsRect(mask))
        return false;
    // The formatting in front (up to the first ";" and an underline code
    // right after it) goes in front of every piece.
    size_t prefixEnd = Data.Text.find(';');
    // For "\H2;\LTotal" the prefix is "\H2;\L" and the five letters after it are what gets cut.
    // Without a semicolon there is no prefix and the whole text counts.
    prefixEnd = prefixEnd == std::string::npos ? 0 : prefixEnd + 1;
    if (prefixEnd > 0 && Data.Text.compare(prefixEnd, 2, "\\L") == 0)
        prefixEnd += 2;
    const std::string prefix = Data.Text.substr(0, prefixEnd);
    const std::vector<std::string> chars = characters(Data.Text.substr(prefixEnd));
    const double count = double(chars.size());
    const double width = Data.TextWidth;
    // Nothing can be shared out without characters or a width. Returning true with no pieces
    // removes the text.
    if (chars.empty() || !(width > 0))
        return true;

    // Makes a text of up to kept characters starting at first, placed at (x, y), with its share of
    // the width. A piece without characters is not made, as it would hold only formatting.
    auto piece = [&](size_t first, size_t kept, float x, float y) {
        kept = std::min(kept, chars.size() - first);
        if (kept == 0)
            return;
        auto text = std::make_unique<TDXFExportMText>(Data);
        text->LayerName = LayerName;
        text->Data.Text = prefix;
        for (size_t i = first; i < first + kept; ++i)
            text->Data.Text += chars[i];
        text->Data.TextWidth = float(kept * width / count);
        text->Data.Point1.X = x;
        text->Data.Point1.Y = y;
        pieces.push_back(std::move(text));
    };
    // Converts a length into a number of characters, taking them all as equally wide. With 10
    // characters over a width of 100, a mask starting 32 along leaves Round(3.2) = 3 characters in
    // front, and their piece is 30 wide.
    auto keep = [&](double length) { return size_t(std::max(0, Round(count * length / width))); };
    const TDXFExportPoint& p = Data.Point1;
    if (Data.Angle == 0) {
        if (mask.Left > p.X)
            piece(0, keep(mask.Left - p.X), p.X, p.Y);
        // The characters beyond the mask are counted from the end of the text, and their piece
        // starts at the mask's edge. The mask's extent across the line plays no part here: once
        // the boxes overlap, the covered characters go completely.
        if (mask.Right < p.X + width) {
            const size_t k = std::min(keep(p.X + width - mask.Right), chars.size());
            piece(chars.size() - k, k, float(mask.Right), p.Y);
        }
    } else if (Data.Angle == 270) {
        // This text runs down from P.Y, so its beginning lies above the mask, beyond Bottom (the
        // larger Y), and its end below Top.
        if (mask.Bottom < p.Y)
            piece(0, keep(p.Y - mask.Bottom), p.X, p.Y);
        if (mask.Top > p.Y - width) {
            const size_t k = std::min(keep(mask.Top - (p.Y - width)), chars.size());
            piece(chars.size() - k, k, p.X, float(mask.Top));
        }
    } else if (Data.Angle == 90) {
        // Running up from P.Y over the width.
        if (mask.Top > p.Y)
            piece(0, keep(mask.Top - p.Y), p.X, p.Y);
        if (mask.Bottom < p.Y + width) {
            const size_t k = std::min(keep(p.Y + width - mask.Bottom), chars.size());
            piece(chars.size() - k, k, p.X, float(mask.Bottom));
        }
    }
    return true;
}

// ---- hatches ------------------------------------------------------------------------------------

TDXFExportHatch::TDXFExportHatch(const TDXFExportData& data) : TDXFExportFigure(data)
{
    BoundaryKind = data.Kind;
    HatchKind = data.BrushHatch;
    PatternAngle = data.Angle;
    PatternScale = data.StartAngle > 0 ? data.StartAngle : 1;
    static const char* const names[] = {"SOLID", "UserDefined", "LINE", "LINE", "ANSI31", "ANSI31", "NET", "ANSI37"};
    PatternName = HatchKind < 8 ? names[HatchKind] : "SOLID";
    // For a hatch this field no longer tells whether the outline is closed: it becomes the
    // solid-fill flag that WriteTo puts in group 70.
    Data.Closed = HatchKind == 0 ? 1 : 0;
    if (BoundaryKind == 1 || BoundaryKind == 2) {
        PathCount = 1;
        return;
    }
    if (BoundaryKind != 0)
        return;
    // The number of outlines announced, while Paths holds only those with at least three points
    // left. IsMask wants both to be 1, so a fill that lost an outline here does not pass for a
    // simple rectangle.
    PathCount = data.PartCount;
    if (!data.Parts)
        return;
    for (const TDXFExportPointList& part : *data.Parts) {
        if (part.size() <= 2)
            continue;
        // A point that returns to where the outline stood two points before
        // is a spike of no area.
        TDXFExportPointList path;
        for (size_t i = 0; i < part.size(); ++i) {
            if (i >= 2 && part[i].X == part[i - 2].X && part[i].Y == part[i - 2].Y)
                continue;
            path.push_back(part[i]);
        }
        if (path.size() >= 3)
            Paths.push_back(std::move(path));
    }
}

// Accepts a solid polygon fill in colour number 255 with a single outline of four points along the
// axes, starting with either a vertical or a horizontal side. A rectangle that repeats its first
// point at the end has five points and is no mask.
bool TDXFExportHatch::IsMask(TDXFIntRect& rect) const
{
    if (HatchKind != 0 || Data.ColourNumber != 255 || BoundaryKind != 0 || PathCount != 1 || Paths.size() != 1 ||
        Paths[0].size() != 4)
        return false;
    const TDXFExportPointList& p = Paths[0];
    const bool upright = p[0].X == p[1].X && p[1].Y == p[2].Y && p[2].X == p[3].X && p[3].Y == p[0].Y;
    const bool flat = p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X;
    if (!upright && !flat)
        return false;
    rect = DXFIntRect(p[0].X, p[0].Y, p[2].X, p[2].Y);
    // Rounding may flatten a small rectangle: sides at 0.2 and 0.4 both become 0. Such a fill
    // covers no whole unit and stays an ordinary hatch. The output rectangle has meaning only when
    // the result is true.
    return rect.Left < rect.Right && rect.Top < rect.Bottom;
}

void TDXFExportHatch::WriteTo(TDXFWriter& w) const
{
    if (BoundaryKind == 0 && Paths.empty())
        return;
    if (BoundaryKind > 2)
        return;
    // Spacing of the pattern lines: 0.05, multiplied by the hatch unit unless the writer works in
    // hundredths. A unit of 10 gives 0.5.
    const double s = w.Hundredths ? 0.05 : 0.05 * w.HatchUnit;
    // The order of the groups from here on matters: codes such as 10, 40 and 72 occur several
    // times in a hatch, and a reader tells their meaning by position and by the counts before
    // them.
    w.WriteEntityHeader("HATCH", "AcDbHatch");
    w.WriteColour(Data);
    w.WriteGroupFloat(10, 0);
    w.WriteGroupFloat(20, 0);
    w.WriteGroupFloat(30, 0);
    w.WriteExtrusion();
    w.WriteGroupText(2, PatternName);
    w.WriteGroupInt(70, Data.Closed);
    w.WriteGroupInt(71, 0);
    if (BoundaryKind == 1 || BoundaryKind == 2) {
        w.WriteGroupInt(91, 1);
        w.WriteGroupInt(92, 1);
        w.WriteGroupInt(93, 1);
        w.WriteGroupInt(72, BoundaryKind == 1 ? 2 : 3);
        w.WriteGroupPoint(10, Data.Point1);
        if (BoundaryKind == 1) {
            w.WriteGroupFloat(40, w.ScaleLength(Data.Radius));
        } else {
            w.WriteGroupPoint(11, Data.Point2);
            w.WriteGroupFloat(40, Data.Radius);
        }
        w.WriteGroupFloat(50, Data.StartAngle);
        w.WriteGroupFloat(51, Data.EndAngle);
        w.WriteGroupInt(73, 1);
        w.WriteGroupInt(97, 0);
    } else {
        // The number of paths, and below it the number of edges in each, must match what follows.
        // Four points give 4 edges: three from the loop and the closing one from the last point
        // back to the first.
        w.WriteGroupInt(91, int64_t(Paths.size()));
        for (const TDXFExportPointList& path : Paths) {
            w.WriteGroupInt(92, 1);
            w.WriteGroupInt(93, int64_t(path.size()));
            for (size_t i = 1; i < path.size(); ++i) {
                w.WriteGroupInt(72, 1);
                w.WriteGroupPoint(10, path[i - 1]);
                w.WriteGroupPoint(11, path[i]);
            }
            w.WriteGroupInt(72, 1);
            w.WriteGroupPoint(10, path.back());
            w.WriteGroupPoint(11, path.front());
            w.WriteGroupInt(97, 0);
        }
    }
    w.WriteGroupInt(75, HatchStyle);
    if (HatchKind == 0) {
        w.WriteGroupInt(76, 1);
    } else {
        struct TPatternLine {
            double Angle, X, Y;
        };
        std::vector<TPatternLine> lines;
        // One entry for each family of parallel lines: its angle and the offset from one line to
        // the next. The two cross patterns need two families; kind 6 combines lines at 0 and 90
        // degrees.
        switch (HatchKind) {
        case 2: lines = {{0, 0, s}}; break;
        case 3: lines = {{90, -s, 0}}; break;
        case 4: lines = {{135, -s, -s}}; break;
        case 5: lines = {{45, -s, s}}; break;
        case 6: lines = {{0, 0, s}, {90, -s, s}}; break;
        case 7: lines = {{45, -s, s}, {135, -s, -s}}; break;
        default: lines = {{0, -s, s}}; break;
        }
        w.WriteGroupInt(76, PatternType);
        w.WriteGroupFloat(52, PatternAngle);
        w.WriteGroupFloat(41, PatternScale);
        w.WriteGroupInt(77, 0);
        w.WriteGroupInt(78, int64_t(lines.size()));
        for (const TPatternLine& line : lines) {
            w.WriteGroupFloat(53, line.Angle);
            w.WriteGroupFloat(43, 0);
            w.WriteGroupFloat(44, 0);
            w.WriteGroupFloat(45, line.X);
            w.WriteGroupFloat(46, line.Y);
            w.WriteGroupInt(79, 0);
        }
    }
    w.WriteGroupInt(98, 1);
    w.WriteGroupFloat(10, 0);
    w.WriteGroupFloat(20, 0);
}

// ---- the clipping pass --------------------------------------------------------------------------

void ClipUnderFills(TDXFExportFigureList& figures)
{
    // The index moves on only past a figure that is no mask. After a mask is erased, the same
    // index already names the figure that followed it.
    for (size_t i = 0; i < figures.size();) {
        TDXFIntRect mask;
        const auto* hatch = dynamic_cast<const TDXFExportHatch*>(figures[i].get());
        if (!hatch || !hatch->IsMask(mask)) {
            ++i;
            continue;
        }
        // Everything drawn before the mask, nearest first.
        for (size_t j = i; j-- > 0;) {
            TDXFExportFigureList pieces;
            if (!figures[j]->ClipUnder(mask, pieces))
                continue;
            const size_t added = pieces.size();
            figures.erase(figures.begin() + std::ptrdiff_t(j));
            figures.insert(figures.begin() + std::ptrdiff_t(j), std::make_move_iterator(pieces.rbegin()),
                           std::make_move_iterator(pieces.rend()));
            // Keeps i on the mask after one figure was taken out and the pieces put in. With the
            // mask at 3, two pieces move it to 4, and a figure that vanished moves it to 2.
            i = i - 1 + added;
        }
        // The mask has done its work by now: what it covered is gone, so it is not drawn itself.
        figures.erase(figures.begin() + std::ptrdiff_t(i));
    }
}

} // namespace orvane::dxf
