/*
 * Lets a drawing's owner take over the drawing and hit test of seven figure classes, and adds a
 * free-hand line. One macro writes the same methods for each of the seven: Draw and HitTest ask
 * the owner first, while Clone and CreateFromTracer let the base class do its work and pass the
 * result to asUserFigure. That helper rebuilds the base figure as the user class by way of a
 * record in memory. The free-hand figure has no owner calls; it grows by one point per pointer
 * move until a click ends it.
 */
#include "figures/UserFigures.h"

#include "figures/FigureRecord.h"
#include "figures/FigureStyle.h"
#include "platform/Canvas.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"

#include <cmath>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TUserLine)
ORVANE_DEFINE_FIGURE_CLASS(TUserVertex)
ORVANE_DEFINE_FIGURE_CLASS(TUserRectangle)
ORVANE_DEFINE_FIGURE_CLASS(TUserCircle)
ORVANE_DEFINE_FIGURE_CLASS(TUserArc)
ORVANE_DEFINE_FIGURE_CLASS(TUserEllipse)
ORVANE_DEFINE_FIGURE_CLASS(TUserPolyline)
ORVANE_DEFINE_FIGURE_CLASS(TFreeHand)

namespace {

// True when the owner drew the figure.
bool ownerDraws(TFigure& figure, TQVDrawEngine& engine, bool grayed)
{
    // A figure without a drawing, such as a tracer, has no owner to ask and is drawn by its base
    // class.
    if (!figure.Drawing)
        return false;
    // An earlier figure may have left the pen in XOR mode, so the owner is handed one in copy
    // mode.
    engine.Canvas->Pen().Mode = pmCopy;
    return figure.Drawing->DrawUserFigureEvent(figure.CName(), engine.Canvas, grayed ? 1 : 0,
                                               figure.UserHandle());
}

// True when the owner tested the point; Hit is then its verdict.
bool ownerTests(TFigure& figure, double x, double y, bool& hit)
{
    if (!figure.Drawing)
        return false;
    // Two answers are kept apart: the event's result says whether the owner dealt with the point,
    // and test holds what it decided. Hit stays untouched when the owner declines.
    bool test = false;
    if (!figure.Drawing->PointInUserFigureEvent(figure.CName(), figure.UserHandle(), test, x, y))
        return false;
    hit = test;
    return true;
}

// The figure of the user class U that Base made (a copy or a new figure of
// the base class): the same settings, geometry and turn state, and CName.
template <typename U>
std::unique_ptr<TFigure> asUserFigure(std::unique_ptr<TFigure> base, const std::string& cname)
{
    if (!base)
        return nullptr;
    // If the base call already gave a U, nothing has to be converted and only the name is set.
    if (dynamic_cast<U*>(base.get())) {
        base->SetCName(cname);
        return base;
    }
    auto user = TFigure::New<U>(base->Layer, base->InDrawing, base->Drawing);
    // The reload may overwrite the new figure's own name, so it is held here and put back
    // afterwards.
    const std::string name = user->Name;
    // The record carries what the class has (styles, measures, closings);
    // our own bytes of a figure already in memory read without a budget.
    TMemoryStream stream;
    base->SaveToStream(stream);
    // Writing leaves the position at the end of the stream; the reload has to start at the
    // beginning.
    stream.SetPosition(0);
    {
        // The inner braces end this scope right after the reload, so the unlimited budget covers
        // nothing else.
        TReadScope copy(INT64_MAX);
        ReloadFigure(*user, stream);
    }
    user->Name = name;
    user->Layer = base->Layer;
    // Points, base points and turn state are taken from the base figure directly, so they do not
    // depend on what the record holds of them.
    user->PointCount = base->PointCount;
    user->Points = base->Points;
    user->AssignBasePoints(*base);
    user->Angle = base->Angle;
    user->Radius = base->Radius;
    user->SetRotationAngle(base->RotationAngle());
    user->RotationCentre = base->RotationCentre;
    user->SetCName(cname);
    return user;
}

} // namespace

// The base methods are called by qualified name, which avoids virtual dispatch; a plain call would
// come back to the same override without end. Clone keeps the name of the figure it copies, while
// a newly traced figure takes its name from the making options. A base method that returns null
// gives a null result here too.
#define ORVANE_DEFINE_USER_FIGURE(ClassT, BaseT, DisplayName)                                                \
    void ClassT::GetTypeName(std::string& text) const                                                        \
    {                                                                                                        \
        text = DisplayName;                                                                                  \
    }                                                                                                        \
    bool ClassT::HitTest(double x, double y)                                                                 \
    {                                                                                                        \
        bool hit = false;                                                                                    \
        if (ownerTests(*this, x, y, hit))                                                                    \
            return hit;                                                                                      \
        return BaseT::HitTest(x, y);                                                                         \
    }                                                                                                        \
    std::unique_ptr<TFigure> ClassT::Clone()                                                                 \
    {                                                                                                        \
        return asUserFigure<ClassT>(BaseT::Clone(), CName());                                                \
    }                                                                                                        \
    void ClassT::Draw(TQVDrawEngine& engine, bool grayed)                                                    \
    {                                                                                                        \
        if (!ownerDraws(*this, engine, grayed))                                                              \
            BaseT::Draw(engine, grayed);                                                                     \
    }                                                                                                        \
    std::unique_ptr<TFigure> ClassT::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const    \
    {                                                                                                        \
        return asUserFigure<ClassT>(BaseT::CreateFromTracer(making, tracer), making.Options.UserFigureName); \
    }

// The base named here must be the one the class derives from in the header, since the macro calls
// its methods directly.
ORVANE_DEFINE_USER_FIGURE(TUserLine, TLine, "UserLine")
ORVANE_DEFINE_USER_FIGURE(TUserVertex, TVertex, "UserVertext")
ORVANE_DEFINE_USER_FIGURE(TUserRectangle, TRectangle, "UserRectangle")
ORVANE_DEFINE_USER_FIGURE(TUserCircle, TCircle, "UserCircle")
ORVANE_DEFINE_USER_FIGURE(TUserArc, TArc, "UserArc")
ORVANE_DEFINE_USER_FIGURE(TUserEllipse, TEllipse, "UserEllipse")
ORVANE_DEFINE_USER_FIGURE(TUserPolyline, TPolyline, "UserPolyline")

#undef ORVANE_DEFINE_USER_FIGURE

// ---- free hand -----------------------------------------------------------------------------------

void TFreeHand::GetTypeName(std::string& text) const { text = "FreeHand"; }

std::unique_ptr<TFigure> TFreeHand::CreateTracer(double x, double y) const
{
    // The polyline is made with the start point twice and then cut back to one point, so the first
    // TraceMove fills point 2.
    const TDoublePoint p = DoublePoint(x, y);
    auto tracer = TPolyline::CreateAs<TFreeHand>({p, p}, {1, psDash, 0x00FF00}, {bsSolid, 0}, 0, false,
                                                 {nullptr, false, nullptr});
    tracer->PointCount = 1;
    return tracer;
}

bool TFreeHand::TraceClick(int clickIndex, double, double)
{
    // The first click only starts the path; a later one ends it and clears the mark that TraceMove
    // left in Info.
    if (clickIndex < 2)
        return false;
    SetInfo({});
    return true;
}

void TFreeHand::TraceMove(int, double x, double y)
{
    const TDoublePoint first = GetPointAt(1);
    const double dx = std::fabs(first.X - x);
    const double dy = std::fabs(first.Y - y);
    // Info serves as a flag here. Once set it stays through all later moves, so coming back near
    // the start can close the path, while the first small moves cannot.
    if (dx > LeaveDistance || dy > LeaveDistance)
        SetInfo("X");
    TDoublePoint p = DoublePoint(x, y);
    // With the start at (10, 10), a move to (16, 10) sets the mark because 6 is more than 5. A
    // later move to (12, 11) is 2 and 1 away, both under 3, and is replaced by (10, 10).
    if (Info() == "X" && PointCount > 2 && dx < SnapBack && dy < SnapBack)
        p = DoublePoint(first.X, first.Y);
    const TDoublePoint last = GetPointAt(PointCount);
    // A repeated position adds no point. This also means that a pointer resting in the snap area
    // adds the closing point just once.
    if (PointCount >= 1 && SameCoord(last.X, p.X) && SameCoord(last.Y, p.Y))
        return;
    ++PointCount;
    // The base point is set along with the point, so both lists grow together.
    SetPointAt(PointCount, p);
    SetBasePoint(PointCount, p);
    InvalidateRegion();
}

} // namespace orvane
