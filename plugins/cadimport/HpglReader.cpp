/*
 * Reads HP-GL/2 plot text, with its PJL lines and PCL escapes, into the entities of a CAD
 * converter. LoadHPGL prepares the converter and runs Read, whose loop hands escapes, PJL lines
 * and two-letter commands to their handlers. A drawing command reads its numbers into the shared
 * Params, works from PenPos in plotter units, and passes entities mapped to the drawing to
 * AddEntity, which gives them the current pen and page. In polygon mode they go to PolygonBuffer
 * instead, from which FillPolygon and EdgePolygon build hatches and outlines.
 */
#include "plugins/cadimport/HpglReader.h"

#include "platform/ReadBudget.h"
#include "platform/Round.h"
#include "platform/Stream.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <typeinfo>

namespace orvane::cad {

namespace {

constexpr uint8_t Esc = 27;
constexpr float DefaultCharHeight = 162.28f;
constexpr double DegreesPerRadian = 57.29577951308232;

bool IsCapital(uint8_t b) { return b >= 'A' && b <= 'Z'; }

// The pen colours a plot starts with; 0x00BBGGRR.
constexpr int32_t StartColors[8] = {0xFFFFFF, clDefaultColor, 0x0000FF, 0x008000,
                                    0x00FFFF, 0xFF0000,       0x800080, 0xFFFF00};
// The colours PC gives pens 0 to 7 by number alone.
constexpr int32_t NumberedColors[8] = {0xFFFFFF, clDefaultColor, 0x0000FF, 0x008000,
                                       0x00FFFF, 0xFF0000,       0xFF00FF, 0xFFFF00};

// Takes 64 bits so that a number decoded from an encoded polyline is checked before it is narrowed
// to int.
bool ValidPen(int64_t pen) { return pen >= 0 && pen <= THPGLReader::MaxPen; }

// A parameter as a single-precision number; anything else ends the read.
float ParseNumber(std::string_view token)
{
    // NaN as the default marks text that would not convert. The range is checked before the cast,
    // since converting a value beyond FLT_MAX to float is undefined.
    const long double v = StrToFloatDefault(token, std::numeric_limits<long double>::quiet_NaN());
    if (std::isnan(v) || std::fabs(v) > FLT_MAX)
        throw EConvertError("'" + std::string(token) + "' is not a valid floating point value");
    return float(v);
}

void AddVertex(TPolyline& poly, const TPoint& p)
{
    poly.AddVertex(p);
}

uint8_t ClampChannel(float value) { return uint8_t(std::clamp(Round(value), 0, 255)); }

} // namespace

// ---- the converter ----

THPGLConverter::THPGLConverter()
{
    MakeDrawingTables();
}

void THPGLConverter::CreateRoot()
{
    TConverter::CreateRoot();
    MakeDrawingTables();
}

// ---- the reader ----

THPGLReader::THPGLReader(TConverter& converter, TStream* stream) : Converter(converter), FStream(stream)
{
    Reset();
}

THPGLReader::~THPGLReader() = default;

// Puts the plot state back to its defaults for the constructor, the start of Read, IN, DF and BP.
// It keeps the page count, the page layer and the count of copied polygon points, so a plot
// initialised again midway goes on drawing on the same page.
void THPGLReader::Reset()
{
    Params.clear();
    Pcl = std::make_unique<TpclReader>(*this);
    CurrentPen = 1;
    PictureName.clear();
    ScalePending = false;
    Stop = false;
    Terminator = '\x03';
    PaperWidth = 8128;
    PaperHeight = 10160;
    PenPos = TPoint();
    PenDown = false;
    PolygonBuffer.clear();
    PolygonMode = false;
    Scaling = false;
    UserScaleX = 0;
    UserScaleY = 0;
    Relative = false;
    Rotation = 0;
    Resolution = 96;
    UnitsPerDot = 1.0f;
    P1 = TPoint();
    // Needs the paper size set above: the scaling points start at the paper's corners, (0, 0) and
    // (8128, 10160), and the window takes the same corners.
    P2 = MakePoint(PaperWidth, PaperHeight, 0);
    WindowMin = P1;
    WindowMax = P2;
    CharHeight = DefaultCharHeight;
    LabelAngle = 0;
    for (size_t i = 0; i < Pens.size(); ++i)
        Pens[i] = THPGLPen{i < 8 ? StartColors[i] : clDefaultColor, 0.35f};
}

void THPGLReader::Progress(int stage)
{
    Converter.Pairs.ReadPos = Pos;
    if (OnProgress)
        OnProgress(stage, int64_t(Pos), int64_t(End));
}

// Turns a point from plotter units into drawing coordinates. With Rotation 90, (10, 20) becomes
// (-20, 10). An angle other than the three quarter turns takes the default branch, which shifts by
// P1.
TPoint THPGLReader::Map(const TPoint& p) const
{
    switch (Rotation) {
    case 90:
        return MakePoint2D(-double(p.Y), p.X);
    case 180:
        return MakePoint2D(-double(p.X), -double(p.Y));
    case 270:
        return MakePoint2D(p.Y, -double(p.X));
    default:
        return MakePoint2D(double(p.X) + P1.X, double(p.Y) + P1.Y);
    }
}

// Moves the pen as well as mapping. PenPos is kept before rotation and shift, so relative pairs
// add up in the plot's own axes. A caller that needs the old position must map PenPos before
// calling this.
TPoint THPGLReader::MapPoint(bool isRelative, const TPoint& pair)
{
    if (isRelative)
        PenPos = MakePoint2D(double(PenPos.X) + pair.X, double(PenPos.Y) + pair.Y);
    else
        PenPos = MakePoint2D(pair.X, pair.Y);
    return Map(PenPos);
}

// The inverse of Map, branch by branch, for bringing a drawing point back to PenPos: with Rotation
// 90, (-20, 10) returns to (10, 20). A change to one needs the matching change to the other.
TPoint THPGLReader::Unmap(const TPoint& q) const
{
    switch (Rotation) {
    case 90:
        return MakePoint2D(q.Y, -double(q.X));
    case 180:
        return MakePoint2D(-double(q.X), -double(q.Y));
    case 270:
        return MakePoint2D(-double(q.Y), q.X);
    default:
        return MakePoint2D(double(q.X) - P1.X, double(q.Y) - P1.Y);
    }
}

TPoint THPGLReader::Turn(const TPoint& v) const
{
    switch (Rotation) {
    case 90:
        return MakePoint2D(-double(v.Y), v.X);
    case 180:
        return MakePoint2D(-double(v.X), -double(v.Y));
    case 270:
        return MakePoint2D(v.Y, -double(v.X));
    default:
        return v;
    }
}

void THPGLReader::NewPage()
{
    ++PageCount;
    auto layer = std::make_unique<TLayer>();
    char name[32];
    std::snprintf(name, sizeof name, "Page%.2d", PageCount);
    layer->Name = name;
    layer->Pen.Color = clDefaultColor;
    layer->Lines = &ContinuousLines();
    // Only the first page shows: later ones are frozen and off.
    if (PageCount > 1)
        layer->Flags |= 1;
    TLayer* added = layer.get();
    if (!Converter.Layers)
        Converter.MakeDrawingTables();
    // Ownership passes only when the table accepts the layer: on a refusal the unique_ptr still
    // frees it and PageLayer keeps its previous value.
    if (!Converter.Layers || !Converter.Layers->AddEntity(added))
        return;
    layer.release();
    Converter.EntityLoaded(added);
    PageLayer = added;
}

// Gives a finished entity the state of the moment: page layer, pen colour and width, and the
// stretch of plot text since the last entity. Callers set the geometry first, because EntityLoaded
// is called for it before this returns.
void THPGLReader::AddEntity(std::unique_ptr<TEntity> entity)
{
    if (!PageLayer)
        NewPage();
    entity->TextStart = CommandStart;
    entity->TextEnd = Pos;
    CommandStart = Pos;
    entity->Layer = PageLayer;
    const THPGLPen& pen = Pens[size_t(CurrentPen)];
    entity->SetColor(pen.Color);
    // The weight is a hundred times the pen width, rounded: the starting width 0.35 becomes 35.
    entity->SetLineWeight(Round(double(pen.Width) * 100));
    // Taken before ownership moves to the buffer or the section, for the two calls at the end.
    TEntity* e = entity.get();
    if (PolygonMode) {
        PolygonBuffer.push_back(std::move(entity));
    } else {
        if (!Converter.EntitiesSection()->AddEntity(e))
            return;
        entity.release();
    }
    if (Converter.OnCreate)
        Converter.OnCreate(Converter, *e);
    Converter.EntityLoaded(e);
}

void THPGLReader::Read()
{
    if (!FStream)
        return;
    std::string& text = Converter.Text;
    const int64_t size = FStream->Remaining();
    text.assign(size_t(size), '\0');
    // The stream may give fewer bytes than it promised, so the text is cut to what came; End is
    // taken from its size.
    text.resize(size_t(FStream->Read(text.data(), size)));
    Converter.Pairs.SetText(text);
    End = text.size();
    Pos = 0;
    Progress(0);
    TReadScope read;
    Reset();
    Stop = false;
    // Steps over a leading block when the text begins with head and holds tail somewhere;
    // otherwise Pos stays at 0.
    auto startAfter = [&](std::string_view head, std::string_view tail) {
        if (std::string_view(text).substr(0, head.size()) != head)
            return false;
        const size_t at = text.find(tail);
        if (at == std::string::npos)
            return false;
        Pos = at + tail.size();
        return true;
    };
    if (!startAfter("##HDI START", "##HDI END"))
        startAfter("BEGMF", "ENDMF");
    CommandStart = Pos;
    // Bytes that start nothing, such as digits, blanks and ";", are stepped over here, which is
    // why a handler may leave its terminator or unread parameters behind. A capital followed by
    // anything but a capital is dropped together with that byte.
    while (!Stop && !AtEnd()) {
        const uint8_t b = Byte(Pos++);
        try {
            if (b == Esc) {
                Escape();
            } else if (b == '@') {
                PjlLine();
            } else if (IsCapital(b)) {
                if (AtEnd())
                    break;
                const uint8_t c = Byte(Pos++);
                if (IsCapital(c))
                    RunCommand(char(b), char(c));
                Progress(1);
            }
        } catch (const std::bad_alloc&) {
            // Caught apart because bad_alloc is a std::exception as well: running out of memory
            // must fail the load, not pass for a plot that ended early.
            throw;
        } catch (const std::exception&) {
            // A bad number or a scale it cannot compute ends the plot with
            // what it drew so far.
            Stop = true;
        }
    }
    Converter.EntityLoaded(Converter.EntitiesSection());
    Progress(2);
}

// ---- parameters ----

void THPGLReader::ReadParams(bool scaled)
{
    Params.clear();
    // Plotters take any other punctuation and control byte between numbers
    // as a separator, as they do blanks: "PD:" and tabs in real plots. A
    // NUL or an ESC ends the parameters, as ";" and a letter do.
    const auto isNumberByte = [](uint8_t b) { return (b >= '0' && b <= '9') || b == '.' || b == '+' || b == '-'; };
    const auto skipBlanks = [&] {
        while (!AtEnd()) {
            const uint8_t b = Byte(Pos);
            if (isNumberByte(b) || b == ',' || b == ';' || b == 0 || b == Esc || b >= 65)
                break;
            ++Pos;
        }
    };
    // A number may be followed by a comma or by blanks alone. An empty place between commas counts
    // as 0, so "10,,20" gives 10, 0, 20; a comma before the first number or after the last adds
    // nothing.
    for (;;) {
        skipBlanks();
        const size_t start = Pos;
        while (!AtEnd() && isNumberByte(Byte(Pos)))
            ++Pos;
        const std::string_view token = Text().substr(start, Pos - start);
        skipBlanks();
        const bool comma = !AtEnd() && Byte(Pos) == ',';
        if (token.empty() && !comma)
            break;
        if (comma)
            ++Pos;
        if (!token.empty())
            Params.push_back(ParseNumber(token));
        else if (!Params.empty())
            Params.push_back(0);
    }
    // Even places are X and odd ones Y, which suits lists of coordinate pairs. An angle in the
    // list is scaled by its place too, and the command has to undo that, as Arc does.
    if (scaled) {
        for (size_t i = 0; i < Params.size(); ++i)
            Params[i] = float(double(Params[i]) * (i % 2 == 0 ? UserScaleX : UserScaleY));
    }
    // Only ";" is consumed. A letter or ESC that ended the list stays for Read, since it may start
    // the next command.
    if (!AtEnd() && Byte(Pos) == ';')
        ++Pos;
}

// ---- commands ----

void THPGLReader::RunCommand(char a, char b)
{
    const auto is = [&](const char* name) { return a == name[0] && b == name[1]; };
    if (is("IN") || is("DF")) {
        Reset();
    } else if (is("BP")) {
        BeginPlot();
    } else if (is("PA")) {
        Relative = false;
        Plot();
    } else if (is("PR")) {
        Relative = true;
        Plot();
    } else if (is("PD")) {
        PenDown = true;
        Plot();
    } else if (is("PU")) {
        PenDown = false;
        Plot();
    } else if (is("PE")) {
        EncodedPolyline();
    } else if (is("AA") || is("AR")) {
        Arc(b == 'R');
    } else if (is("CI")) {
        Circle();
    } else if (is("EA") || is("ER")) {
        EdgeRectangle(b == 'R');
    } else if (is("RR")) {
        FillRectangle();
    } else if (is("BZ") || is("BR")) {
        Bezier(b == 'R');
    } else if (is("PM")) {
        PolygonCommand();
    } else if (is("FP")) {
        FillPolygon();
    } else if (is("EP")) {
        EdgePolygon();
    } else if (is("LB")) {
        Label();
    } else if (is("DT")) {
        DefineTerminator();
    } else if (is("SI")) {
        ReadParams(false);
        // The second parameter is the height in centimetres. At 1016 units to the inch there are
        // 400 to the centimetre, so "SI0.2,0.3" gives 120.
        CharHeight = Params.size() >= 2 ? float(double(Params[1]) * 1016 / 2.54) : DefaultCharHeight;
    } else if (is("SR")) {
        // Relative to the distance of the scaling points: the height in per
        // cent of P1 to P2 in Y, 1.5 without parameters.
        ReadParams(false);
        const double percent = Params.size() >= 2 ? double(Params[1]) : 1.5;
        const double height = percent / 100 * std::fabs(double(P2.Y) - P1.Y);
        // The percentage and the distance can both be huge, so the product may not fit a float;
        // such a height falls back to the default.
        CharHeight = std::isfinite(height) && height <= FLT_MAX ? float(height) : DefaultCharHeight;
    } else if (is("DI")) {
        // The direction as run and rise.
        ReadParams(false);
        // Only the ratio counts: "DI0,1" gives 90 degrees and "DI1,1" gives 45. A direction of no
        // length turns labels back to horizontal.
        LabelAngle = Params.size() >= 2 && (Params[0] != 0 || Params[1] != 0)
                         ? float(std::atan2(double(Params[1]), double(Params[0])) * DegreesPerRadian)
                         : 0;
    } else if (is("SP")) {
        ReadParams(false);
        if (!Params.empty()) {
            const int pen = Round(Params[0]);
            // AddEntity indexes Pens with CurrentPen unchecked, so a number out of range selects
            // pen 1 here.
            CurrentPen = ValidPen(pen) ? pen : 1;
        }
    } else if (is("PC")) {
        PenColor();
    } else if (is("PW")) {
        PenWidth();
    } else if (is("PG")) {
        NewPage();
    } else if (is("PS")) {
        // The page size: its parameters are stepped over by the loop.
    } else if (is("RO")) {
        Rotate();
    } else if (is("IP")) {
        ScalingPoints();
    } else if (is("SC")) {
        Scale();
    } else {
        SkipCommand();
    }
}

void THPGLReader::SkipCommand()
{
    SkipTo([](uint8_t b) { return b == 0 || b == Esc || b == ';' || b >= 65; });
}

// Resets, then gathers quoted text up to ";" or a capital. Each quoted text is skipped to its
// closing quote in one go, so capitals and semicolons inside it don't end the command. Several
// quoted texts are joined into one name.
void THPGLReader::BeginPlot()
{
    Reset();
    while (!AtEnd()) {
        const uint8_t b = Byte(Pos);
        if (b == ';' || IsCapital(b))
            return;
        ++Pos;
        if (b != '"')
            continue;
        const size_t start = Pos;
        SkipTo([](uint8_t c) { return c == '"'; });
        PictureName += Text().substr(start, Pos - start);
        if (!AtEnd())
            ++Pos;
    }
}

TPolyline* THPGLReader::NewPolyline(std::unique_ptr<TEntity>& holder)
{
    auto* poly = new TPolyline;
    holder.reset(poly);
    return poly;
}

// Serves PA, PR, PD and PU, after RunCommand has set Relative or PenDown. An empty or odd list
// draws nothing, so a bare "PD" just lowers the pen. With the pen up the pairs only move PenPos;
// with it down one pair makes a line and more make one polyline.
void THPGLReader::Plot()
{
    ReadParams(Scaling);
    if (Params.empty() || Params.size() % 2 != 0)
        return;
    if (!PenDown) {
        for (size_t i = 0; i < Params.size(); i += 2)
            MapPoint(Relative, Pair(i));
        return;
    }
    if (Params.size() == 2) {
        auto line = std::make_unique<TLine>();
        // The start must be mapped first, because MapPoint moves PenPos to the end.
        line->Point1 = Map(PenPos);
        line->Point2 = MapPoint(Relative, Pair(0));
        AddEntity(std::move(line));
        return;
    }
    std::unique_ptr<TEntity> holder;
    TPolyline* poly = NewPolyline(holder);
    AddVertex(*poly, Map(PenPos));
    for (size_t i = 0; i < Params.size(); i += 2)
        AddVertex(*poly, MapPoint(Relative, Pair(i)));
    AddEntity(std::move(holder));
}

// Draws from the pen about a centre and moves the pen to the arc's end. Map only turns or shifts,
// so the radius and the sweep hold unchanged in the drawing.
void THPGLReader::Arc(bool relative)
{
    ReadParams(Scaling);
    if (Params.size() < 3) {
        Stop = true;
        return;
    }
    TPoint centre = Pair(0);
    if (relative)
        centre = MakePoint2D(double(PenPos.X) + centre.X, double(PenPos.Y) + centre.Y);
    centre = Map(centre);
    const TPoint s = Map(PenPos);
    double sweep = Params[2];
    // ReadParams scaled the angle as an X value, being third in the list, so the factor is taken
    // out again. A zero X scale gives 0 / 0, which the finite test below rejects.
    if (Scaling)
        sweep /= UserScaleX;
    if (sweep == 0 || !std::isfinite(sweep))
        return;
    double start = std::atan2(double(s.Y) - centre.Y, double(s.X) - centre.X) * DegreesPerRadian;
    const bool forward = sweep > 0;
    // The arc is stored with its start angle below its end. From 90 with a sweep of -30 it becomes
    // 60 to 90, and the pen then ends at the first vertex instead of the last.
    if (!forward) {
        sweep = -sweep;
        start -= sweep;
    }
    auto arc = std::make_unique<TArc>();
    arc->SetCenter(centre);
    arc->Radius = float(std::hypot(double(s.X) - centre.X, double(s.Y) - centre.Y));
    arc->StartAngle = float(start);
    arc->EndAngle = float(start + sweep);
    TArc* added = arc.get();
    AddEntity(std::move(arc));
    if (added->VertexCount() == 0)
        return;
    const TPoint end = added->VertexPoint(forward ? added->VertexCount() - 1 : 0);
    PenPos = Unmap(end);
}

void THPGLReader::Circle()
{
    ReadParams(Scaling);
    if (Params.empty()) {
        Stop = true;
        return;
    }
    auto circle = std::make_unique<TCircle>();
    circle->SetCenter(Map(PenPos));
    circle->Radius = Params[0];
    AddEntity(std::move(circle));
}

// Outlines the rectangle between the pen and the opposite corner, given absolutely for EA and as
// an offset for ER. Each corner is mapped on its own, so the sides turn with the rotation; the pen
// doesn't move.
void THPGLReader::EdgeRectangle(bool relative)
{
    ReadParams(Scaling);
    if (Params.size() != 2)
        return;
    const TPoint a = PenPos;
    const TPoint b = relative ? MakePoint2D(double(a.X) + Params[0], double(a.Y) + Params[1]) : Pair(0);
    std::unique_ptr<TEntity> holder;
    TPolyline* poly = NewPolyline(holder);
    for (const TPoint& corner : {a, MakePoint(b.X, a.Y, 0), b, MakePoint(a.X, b.Y, 0)})
        AddVertex(*poly, Map(corner));
    poly->Closed = true;
    poly->PolyFlags |= 1;
    AddEntity(std::move(holder));
}

void THPGLReader::FillRectangle()
{
    ReadParams(Scaling);
    if (Params.size() != 2)
        return;
    const TPoint a = PenPos;
    const TPoint b = MakePoint2D(double(a.X) + Params[0], double(a.Y) + Params[1]);
    auto solid = std::make_unique<TSolid>();
    // The last two points are crossed, as a DXF solid needs; going round the corners would give a
    // bow tie. From (0, 0), "RR10,5" gives (0, 0), (10, 0), (0, 5), (10, 5) before mapping.
    solid->Point1 = Map(a);
    solid->Point2 = Map(MakePoint(b.X, a.Y, 0));
    solid->Point3 = Map(MakePoint(a.X, b.Y, 0));
    solid->Point4 = Map(b);
    AddEntity(std::move(solid));
}

void THPGLReader::Bezier(bool relative)
{
    ReadParams(Scaling);
    if (Params.size() < 3)
        return;
    const bool rel = relative || Relative;
    std::unique_ptr<TEntity> holder;
    TPolyline* poly = NewPolyline(holder);
    AddVertex(*poly, Map(PenPos));
    // Each segment is two control points and its end, relative to where the
    // segment starts in relative mode; the cubic curve is sampled. An
    // incomplete last segment draws nothing.
    constexpr int Steps = 16;
    for (size_t i = 0; i + 5 < Params.size(); i += 6) {
        const TPoint p0 = PenPos;
        const auto at = [&](size_t k) {
            const TPoint q = Pair(i + k);
            return rel ? MakePoint2D(double(p0.X) + q.X, double(p0.Y) + q.Y) : q;
        };
        const TPoint c1 = at(0), c2 = at(2), p3 = at(4);
        // Samples the inner points only: the start is already the last vertex and the end is added
        // exactly below. At step 8, t is 0.5 and the four weights are 0.125, 0.375, 0.375 and
        // 0.125.
        for (int step = 1; step < Steps; ++step) {
            const double t = double(step) / Steps, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            AddVertex(*poly, Map(MakePoint2D(a * p0.X + b * c1.X + c * c2.X + d * p3.X,
                                             a * p0.Y + b * c1.Y + c * c2.Y + d * p3.Y)));
        }
        PenPos = p3;
        AddVertex(*poly, Map(PenPos));
    }
    AddEntity(std::move(holder));
}

// PM0 empties the buffer and starts collecting, PM1 adds a null entry that parts one subpolygon
// from the next, and PM2 stops collecting. The buffer outlives PM2, so FP and EP can both draw it,
// until the next PM0 or Reset clears it.
void THPGLReader::PolygonCommand()
{
    ReadParams(false);
    const int mode = Params.empty() ? 0 : Round(Params[0]);
    if (mode == 0) {
        PolygonMode = true;
        PolygonBuffer.clear();
    } else if (mode == 1) {
        PenDown = false;
        PolygonBuffer.push_back(nullptr);
    } else if (mode == 2) {
        PolygonMode = false;
    }
}

namespace {

// The points a buffered entity gives a polygon: a polyline's (circles and
// arcs are polylines), or the two ends of a line, which a pen-down command
// with one pair makes (plots often draw a polygon one vertex per command).
// Line: room for a line's two ends.
const std::vector<TPoint>* OutlinePoints(TEntity* item, std::vector<TPoint>& line)
{
    // The result points into the entity here but at the caller's vector for a line, so it must not
    // be used once either is gone.
    if (auto* poly = dynamic_cast<TPolyline*>(item))
        return &poly->PolyPointList();
    if (item && typeid(*item) == typeid(TLine)) {
        const auto* l = static_cast<TLine*>(item);
        line = {l->Point1, l->Point2};
        return &line;
    }
    return nullptr;
}

} // namespace

// Counts over the reader's whole life. In polygon mode EdgePolygon adds its outlines to the buffer
// it reads, so repeated EP commands could double the points each time; past the limit the command
// that asked gives up.
bool THPGLReader::ChargePolygonCopy(size_t points)
{
    FCopiedPoints += int64_t(points);
    return FCopiedPoints <= MaxPolygonCopyPoints;
}

void THPGLReader::FillPolygon()
{
    if (PolygonBuffer.empty())
        return;
    auto hatch = std::make_unique<THatch>();
    hatch->SolidFill = true;
    auto& paths = hatch->Paths;
    // Fixed before the walk: in polygon mode the hatch joins the buffer.
    const size_t count = PolygonBuffer.size();
    // A subpolygon's path drops the first point of what opens it once; the
    // entities after that add all of theirs.
    bool opened = false;
    for (size_t i = 0; i < count; ++i) {
        TEntity* item = PolygonBuffer[i].get();
        if (!item) {
            paths.emplace_back();
            opened = true;
            continue;
        }
        std::vector<TPoint> line;
        const std::vector<TPoint>* found = OutlinePoints(item, line);
        if (!found)
            continue;
        const std::vector<TPoint>& points = *found;
        if (!ChargePolygonCopy(points.size()))
            return;
        if (paths.empty())
            paths.emplace_back();
        for (const TPoint& p : points) {
            THatchEdge& edge = paths.back().emplace_back();
            edge.X = p.X;
            edge.Y = p.Y;
            edge.Kind = THatchEdge::ekLine;
        }
        // The first path keeps all its points, by the test on the path count. The test on the
        // path's size keeps a lone point from being erased and waits for the next entity.
        if (opened && paths.size() > 1 && paths.back().size() > 1) {
            paths.back().erase(paths.back().begin());
            opened = false;
        }
    }
    hatch->PathCount = int(paths.size());
    AddEntity(std::move(hatch));
}

void THPGLReader::EdgePolygon()
{
    std::unique_ptr<TEntity> holder;
    TPolyline* poly = nullptr;
    const auto finish = [&] {
        // Runs at each null entry and at the end. An outline of one or two vertices is dropped,
        // and both pointers are cleared so that the next points start a new polyline.
        if (poly && poly->VertexCount() > 2) {
            poly->VertexPoint(0) = poly->VertexPoint(1);
            AddEntity(std::move(holder));
        }
        holder.reset();
        poly = nullptr;
    };
    const size_t count = PolygonBuffer.size();
    for (size_t i = 0; i < count; ++i) {
        // Looked up by index at each step: in polygon mode finish pushes onto this same buffer,
        // which may move its storage. The count taken before the loop keeps the outlines just
        // added from being walked.
        TEntity* item = PolygonBuffer[i].get();
        if (!item) {
            finish();
            continue;
        }
        std::vector<TPoint> line;
        const std::vector<TPoint>* found = OutlinePoints(item, line);
        if (!found)
            continue;
        const std::vector<TPoint>& points = *found;
        if (!ChargePolygonCopy(points.size()))
            return;
        if (!poly) {
            poly = NewPolyline(holder);
            poly->Closed = true;
            poly->PolyFlags |= 1;
        }
        for (const TPoint& p : points)
            AddVertex(*poly, p);
    }
    finish();
}

void THPGLReader::Label()
{
    const size_t start = Pos;
    const char terminator = Terminator;
    // The text runs to the terminator, so commands inside a label aren't run. Both sides are
    // compared as unsigned bytes, or a terminator above 127 would never match where char is
    // signed.
    SkipTo([terminator](uint8_t b) { return b == uint8_t(terminator); });
    const std::string_view label = Text().substr(start, Pos - start);
    if (!AtEnd())
        ++Pos;
    // A label of several lines: a line feed starts the next line one
    // character cell (twice the character height) lower, a carriage return
    // goes back to the label's start. Each line is a text of its own, turned
    // by the label's direction and, as all of the plot, by its rotation.
    const double radians = double(LabelAngle) / DegreesPerRadian;
    const double step = 2 * double(CharHeight);
    size_t from = 0;
    // Empty lines are counted too, so a blank line leaves its gap. With height 100 and direction 0
    // the third line sits 400 units below the first; with direction 90 it sits 400 to the right.
    for (int line = 0; from <= label.size(); ++line) {
        size_t to = label.find('\n', from);
        if (to == std::string_view::npos)
            to = label.size();
        std::string piece;
        for (const char ch : label.substr(from, to - from))
            if (ch != '\r')
                piece += ch;
        from = to + 1;
        if (piece.empty())
            continue;
        const double down = line * step;
        const TPoint at =
            MakePoint2D(double(PenPos.X) + down * std::sin(radians), double(PenPos.Y) - down * std::cos(radians));
        auto text = std::make_unique<TText>();
        text->Point = Map(at);
        text->Rotation = float(double(LabelAngle) + (Rotation == 90 || Rotation == 180 || Rotation == 270 ? Rotation : 0));
        text->AlignPoint = MakePoint2D(double(at.X) + double(text->Font.Width) * double(piece.size()), at.Y);
        text->Height = CharHeight;
        text->SetText(piece);
        AddEntity(std::move(text));
    }
}

void THPGLReader::DefineTerminator()
{
    const size_t start = Pos;
    const bool found = SkipTo([](uint8_t b) { return b == ';'; });
    const std::string_view text = Text().substr(start, Pos - start);
    if (found)
        ++Pos;
    if (!text.empty())
        Terminator = text.front();
    else if (found)
        Terminator = ';';
}

void THPGLReader::PenColor()
{
    ReadParams(false);
    int pen = -1;
    // A lone pen number picks from the numbered colours, which differ from the starting ones for
    // pen 6: 0xFF00FF instead of 0x800080.
    if (Params.size() == 1) {
        pen = Round(Params[0]);
        if (pen >= 0 && pen < 8)
            Pens[size_t(pen)].Color = NumberedColors[pen];
    } else if (Params.size() >= 4) {
        pen = Round(Params[0]);
        // Packed with red lowest, as in the tables above: "PC2,255,128,0" stores 0x0080FF.
        // Channels are clamped first, so no value spills into its neighbour.
        if (ValidPen(pen))
            Pens[size_t(pen)].Color = int32_t(ClampChannel(Params[1]) | ClampChannel(Params[2]) << 8 |
                                              ClampChannel(Params[3]) << 16);
    }
    // Black pens draw in the picture's foreground colour.
    if (ValidPen(pen) && Pens[size_t(pen)].Color == 0)
        Pens[size_t(pen)].Color = clDefaultColor;
}

void THPGLReader::PenWidth()
{
    ReadParams(false);
    if (Params.empty())
        return;
    // The current pen is changed unless a valid second parameter names another. Entities already
    // made keep their weight, since AddEntity stored it.
    int pen = CurrentPen;
    if (Params.size() >= 2 && ValidPen(Round(Params[1])))
        pen = Round(Params[1]);
    Pens[size_t(pen)].Width = Params[0];
}

void THPGLReader::Rotate()
{
    ReadParams(false);
    const int64_t a = Params.empty() ? 0 : Round(Params[0]);
    // Turns add up on a portrait page; the sum is an angle all the same.
    const int64_t sum = PaperHeight >= PaperWidth ? Rotation + a : a;
    // The double remainder brings negative sums into 0 to 359: -90 becomes 270, and 270 plus 180
    // becomes 90.
    Rotation = int(((sum % 360) + 360) % 360);
}

void THPGLReader::ScalingPoints()
{
    ReadParams(false);
    const size_t n = Params.size();
    if (n == 0) {
        P1 = TPoint();
        P2 = MakePoint(PaperWidth, PaperHeight, 0);
        WindowMin = P1;
        WindowMax = P2;
    } else if (n == 2) {
        const TPoint p = Pair(0);
        // With P1 alone given, P2 moves along so the area keeps its size: from the default
        // corners, "IP100,200" puts P2 at (8228, 10360). This uses the old P1, so P1 is replaced
        // last.
        P2 = MakePoint2D(double(P2.X) + p.X - P1.X, double(P2.Y) + p.Y - P1.Y);
        P1 = p;
    } else if (n >= 4) {
        P1 = Pair(0);
        P2 = Pair(2);
    } else {
        return;
    }
    if (ScalePending || Scaling) {
        ComputeScale();
        ScalePending = false;
    } else {
        ScalePending = n > 0;
    }
}

void THPGLReader::Scale()
{
    ReadParams(false);
    const size_t n = Params.size();
    if (n == 0)
        return;
    if (n < 4) {
        Scaling = false;
        ScalePending = false;
        return;
    }
    const int type = n >= 5 ? Round(Params[4]) : 0;
    UserScaleX = UserScaleY = 1;
    // These types list both X limits before the Y limits: "SC0,100,0,50" makes a window from (0,
    // 0) to (100, 50).
    if (type <= 1) {
        WindowMin = MakePoint(Params[0], Params[2], 0);
        WindowMax = MakePoint(Params[1], Params[3], 0);
        ComputeScale();
    } else {
        const float xmin = Params[0], xfactor = Params[1], ymin = Params[2], yfactor = Params[3];
        if (xfactor == 1 && yfactor == 1) {
            Scaling = false;
            ScalePending = false;
            P1 = MakePoint(xmin, ymin, 0);
            return;
        }
        // The factors are put as a window one unit wide and points a factor apart, so that
        // ComputeScale yields them: a factor of 4 comes out as (4 - 0) / 1.
        WindowMin = MakePoint(xmin, ymin, 0);
        WindowMax = MakePoint2D(double(xmin) + 1, double(ymin) + 1);
        P1 = TPoint();
        P2 = MakePoint(xfactor, yfactor, 0);
        if (ScalePending || Scaling)
            ComputeScale();
        else
            ScalePending = true;
    }
    Scaling = true;
}

// Gives plotter units per user unit on each axis: with P1 and P2 8128 apart and a window from 0 to
// 100, X scales by 81.28. A window given backwards makes the factor negative. One of no width or
// height throws, and Read then ends the plot.
void THPGLReader::ComputeScale()
{
    const double w = double(WindowMax.X) - WindowMin.X;
    const double h = double(WindowMax.Y) - WindowMin.Y;
    if (w == 0 || h == 0)
        throw EFloatError(SFloatZeroDivide);
    UserScaleX = float((double(P2.X) - P1.X) / w);
    UserScaleY = float((double(P2.Y) - P1.Y) / h);
}

// ---- encoded polylines ----

bool THPGLReader::ReadEncodedNumber(bool base32, int64_t& out)
{
    const int lowTerminator = base32 ? 95 : 191;
    const int highTerminator = base32 ? 126 : 254;
    const int64_t base = base32 ? 32 : 64;
    // Beyond 32 bits a number is damage: the bound stops the sum well
    // before it could overflow.
    constexpr int64_t Limit = int64_t(1) << 40;
    int64_t value = 0;
    int64_t weight = 1;
    // Digits come lowest first, and a byte from the upper range marks the last one. In base 64 the
    // bytes 64 and 192 make 1 + 1 * 64 = 65.
    for (;;) {
        if (AtEnd())
            return false;
        const int b = Byte(Pos++);
        if (b == 0)
            return false;
        const bool last = b >= lowTerminator && b <= highTerminator;
        value += (last ? b - lowTerminator : b - 63) * weight;
        if (value > Limit || value < -Limit)
            throw EConvertError("Encoded number out of range");
        if (last)
            break;
        // Capped, so a long run of zero digits cannot overflow the weight.
        weight = std::min(weight * base, Limit);
    }
    if (value < 0 || value > int64_t(UINT32_MAX))
        throw EConvertError("Encoded number out of range");
    // The lowest bit is the sign and the rest the size: 6 gives 3, 7 gives -3 and 65 gives -32.
    out = (value & 1) ? -(value >> 1) : value >> 1;
    return true;
}

// Draws a PE string, in which flag bytes change how later coordinates are read: "7" switches to
// base 32 for the rest, while "<" and "=" hold for one pair, as a pen-up move and an absolute
// position. The position is tracked in pos, and PenPos follows only at the end.
void THPGLReader::EncodedPolyline()
{
    const bool polygonMode = PolygonMode;
    PolygonMode = false;
    TPoint pos = PenPos;
    bool base32 = false, penUp = false, absolute = false;
    std::unique_ptr<TEntity> holder;
    TPolyline* poly = NewPolyline(holder);
    if (polygonMode)
        AddVertex(*poly, Map(PenPos));
    const auto flush = [&] {
        PolygonMode = polygonMode;
        AddEntity(std::move(holder));
        PolygonMode = false;
    };
    const auto finish = [&] {
        PenPos = pos;
        PolygonMode = polygonMode;
        // The polyline is already gone if flush handed it over and then failed, hence the test of
        // holder. Outside polygon mode a single vertex is dropped; inside it one is enough.
        if (holder && poly->VertexCount() > (polygonMode ? 0 : 1))
            AddEntity(std::move(holder));
        holder.reset();
    };
    try {
        while (!AtEnd()) {
            const uint8_t b = Byte(Pos);
            ++Pos;
            if (b == 0 || b == ';')
                break;
            if (b == '7') {
                base32 = true;
            } else if (b == ':') {
                int64_t pen = 0;
                if (!ReadEncodedNumber(base32, pen))
                    break;
                if (ValidPen(pen))
                    CurrentPen = int(pen);
            } else if (b == '<' || b == '>') {
                penUp = true;
            } else if (b == '=') {
                absolute = true;
            } else if (b >= 63) {
                --Pos;
                int64_t x = 0, y = 0;
                if (!ReadEncodedNumber(base32, x) || !ReadEncodedNumber(base32, y))
                    break;
                double dx = double(x), dy = double(y);
                if (Scaling) {
                    dx *= UserScaleX;
                    dy *= UserScaleY;
                }
                pos = absolute ? MakePoint2D(dx, dy) : MakePoint2D(double(pos.X) + dx, double(pos.Y) + dy);
                absolute = false;
                // A pen-up move closes off the polyline so far, and the point it reaches becomes
                // the first vertex of the next.
                if (penUp) {
                    if (poly->VertexCount() > 0)
                        flush();
                    poly = NewPolyline(holder);
                    penUp = false;
                }
                AddVertex(*poly, Map(pos));
            }
        }
    } catch (...) {
        // A damaged number doesn't lose the vertices before it: finish adds them and restores
        // PolygonMode before Read ends the plot.
        finish();
        throw;
    }
    finish();
}

// ---- escapes and PJL ----

void THPGLReader::Escape()
{
    if (AtEnd())
        return;
    const uint8_t kind = Byte(Pos++);
    const auto isBreak = [](uint8_t b) { return b == Esc || b == ';' || b == '@'; };
    if (kind == '%') {
        // "%0B" and "%-1B" enter HP-GL/2 through their digit and "B". "%-12345X" meets "1", then
        // "2", and runs on to the next break, so an "@PJL" after it is left for Read.
        const bool stopped = SkipTo([&](uint8_t b) { return isBreak(b) || (b >= '0' && b <= '9'); });
        if (stopped && !isBreak(Byte(Pos))) {
            ++Pos;
            // Entering HP-GL/2 ends the sequence; other modes (PCL among
            // them) are stepped over to the next break.
            if (AtEnd() || Byte(Pos++) != 'B')
                SkipTo(isBreak);
        }
    } else if (kind == 'E') {
        // A reset of the printer: nothing of the plot changes.
    } else if (kind == '*') {
        Pcl->ReadGroup(Text(), Pos);
    } else {
        SkipTo(isBreak);
    }
    // Keeps the sequence out of the next entity's text range.
    CommandStart = Pos;
}

void THPGLReader::PjlLine()
{
    if (AtEnd())
        return;
    const uint8_t first = Byte(Pos);
    if (first != 'P' && first != 'p') {
        // Steps past ";" but leaves an ESC in place, which Read must see to start the escape.
        if (SkipTo([](uint8_t b) { return b == Esc || b == ';'; }) && Byte(Pos) == ';')
            ++Pos;
        return;
    }
    if (End - Pos < 3 || UpperAscii(Text().substr(Pos, 3)) != "PJL")
        return;
    Pos += 3;
    std::string line;
    while (!AtEnd()) {
        const uint8_t b = Byte(Pos);
        if (b == '@' || b == '\r' || b == '\n')
            break;
        if (b >= 13)
            line += char(b);
        ++Pos;
        // Reports at each 1024-byte mark, so a very long line still gives the caller a chance to
        // cancel.
        if ((Pos & 1023) == 0)
            Progress(1);
    }
    ApplyPjl(line);
}

void THPGLReader::ApplyPjl(std::string line)
{
    static constexpr const char* Keys[] = {"PAPERWIDTH", "PAPERLENGTH", "RESOLUTION", "LANGUAGE", "RENDERMODE"};
    // Keys are tried in table order, and a size or resolution line stops at its first match.
    // "PAPERWIDTH = 5760" keeps the digits after "=" and sets the width to 8127.36.
    for (int k = 0; k < 5; ++k) {
        if (line.find(Keys[k]) == std::string::npos)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return;
        size_t from = eq + 1;
        while (from < line.size() && line[from] == ' ')
            ++from;
        line.erase(0, from);
        std::string digits;
        for (const char c : line)
            if ((c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.')
                digits += c;
        int value = 0;
        if (!ParseDecimalInt(digits, value))
            return;
        switch (k) {
        case 0:
            PaperWidth = float(value * 1.411);
            Rotation = PaperHeight > PaperWidth ? 90 : 0;
            return;
        case 1:
            PaperHeight = float(value * 1.411);
            Rotation = PaperHeight > PaperWidth ? 90 : 0;
            return;
        case 2:
            Resolution = value;
            // There are 1016 plotter units to the inch, so 508 dots per inch give 2 units per dot.
            // Zero would divide by zero and leaves the old value.
            if (value != 0)
                UnitsPerDot = float(1016.0 / value);
            return;
        default:
            // The language and the render mode change nothing of the plot.
            break;
        }
    }
}

// ---- loading ----

void LoadHPGL(TConverter& converter, TStream& stream, const THPGLProgress& progress)
{
    converter.Clear();
    converter.CreateRoot();
    converter.MakeDrawingTables();
    converter.Loading = true;
    if (converter.OnBeginLoad)
        converter.OnBeginLoad(converter);
    try {
        // The reader refers to the converter, so it lives in this block and is gone before the
        // converter may be deleted below.
        THPGLReader reader(converter, &stream);
        reader.OnProgress = progress;
        reader.Read();
        if (converter.OnEndLoad)
            converter.OnEndLoad(converter);
    } catch (...) {
        // Most bad input ends the plot quietly inside Read; what arrives here, such as exhausted
        // memory, fails the load. The flag is cleared first, or the converter would still count as
        // loading.
        converter.Loading = false;
        throw;
    }
    converter.Loading = false;
    // Released by its last holder while it loaded.
    if (converter.RefCount == 0) {
        // Nothing may touch the converter after this, so the function returns at once; a caller
        // that goes on using it needs a reference of its own.
        delete &converter;
        return;
    }
    converter.ComputeExtents();
}

} // namespace orvane::cad
