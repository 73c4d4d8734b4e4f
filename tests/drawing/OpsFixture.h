#pragma once
// A drawing document with helpers for the operations on the selection:
// figures of several classes put on it, selecting a list, z-indices.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"

#include <initializer_list>

namespace orvane::test {

class OpsTest : public DocumentTest {
protected:
    TRectangle* AddRect(double x1, double y1, double x2, double y2, int layer = 0)
    {
        auto rect = TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, clBlack},
                                       {0, clWhite}, {doc->LayerAt(layer), true, &doc->Model()});
        TRectangle* raw = rect.get();
        doc->Model().AppendFigure(std::move(rect));
        return raw;
    }

    TArc* AddArc(double cx, double cy, double r, double from, double to)
    {
        auto arc = TArc::Create(1, cx, cy, r, from, to, 0, clBlack, 1, clWhite, asOpen, doc->LayerAt(0), true,
                                &doc->Model());
        TArc* raw = arc.get();
        doc->Model().AppendFigure(std::move(arc));
        return raw;
    }

    TPolyline* AddPolyline(const TDoublePointArr& points, bool closed = false)
    {
        auto polyline = TPolyline::Create(points, 1, 0, clBlack, 1, clWhite, 0, closed, doc->LayerAt(0), true,
                                          &doc->Model());
        TPolyline* raw = polyline.get();
        doc->Model().AppendFigure(std::move(polyline));
        return raw;
    }

    // Selects the figures in this order (added to what is selected).
    void Select(std::initializer_list<TFigure*> figures)
    {
        for (TFigure* f : figures)
            doc->SelectFigure(f);
    }

    int Z(const TFigure* f) const { return doc->Model().IndexOfFigure(f); }
};

} // namespace orvane::test
