#pragma once
// Figures the host application draws itself. A user figure is an ordinary
// line, vertex, rectangle, circle, arc, ellipse or polyline that carries a
// user figure name (CName): whenever it is drawn or hit-tested, the drawing
// first asks its owner (the user-draw and user-hit-test events) and only
// when the owner does not handle the request does the figure behave as the
// figure it derives from. TFreeHand is the free-hand polyline, traced by
// following the pointer.

#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Vertex.h"

#include <string>

namespace orvane {

#define ORVANE_USER_FIGURE(ClassT, BaseT)                                                            \
    class ClassT : public BaseT {                                                                      \
        ORVANE_FIGURE_CLASS(ClassT)                                                                    \
    public:                                                                                            \
        using BaseT::BaseT;                                                                            \
        void GetTypeName(std::string& text) const override;                                           \
        bool HitTest(double x, double y) override;                                                     \
        std::unique_ptr<TFigure> Clone() override;                                                     \
        void Draw(TQVDrawEngine& engine, bool grayed) override;                                       \
        std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;                     \
    };

ORVANE_USER_FIGURE(TUserLine, TLine)
ORVANE_USER_FIGURE(TUserVertex, TVertex)
ORVANE_USER_FIGURE(TUserRectangle, TRectangle)
ORVANE_USER_FIGURE(TUserCircle, TCircle)
ORVANE_USER_FIGURE(TUserArc, TArc)
ORVANE_USER_FIGURE(TUserEllipse, TEllipse)
ORVANE_USER_FIGURE(TUserPolyline, TPolyline)

#undef ORVANE_USER_FIGURE

class TFreeHand : public TPolyline {
    ORVANE_FIGURE_CLASS(TFreeHand)
public:
    using TPolyline::TPolyline;

    // The pointer has left the start area once it is this far from the
    // first point (in X or Y); back within SnapBack the path closes.
    static constexpr double LeaveDistance = 5;
    static constexpr double SnapBack = 3;

    void GetTypeName(std::string& text) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    // Appends the pointer position to the path.
    void TraceMove(int clickIndex, double x, double y) override;
};

} // namespace orvane
