/*
 * Declares curves that are read pair by pair and become point lists when loaded. The leader reuses
 * the spline's reading and loading and adds an arrow insert of its own, which its Iterate walks
 * after the spline itself.
 */
#pragma once
// Splines, sampled from their B-spline definition (or through their fit
// points when a reader asks for it), and leaders: splines with an arrowhead
// inserted from an arrow block.

#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Polyline.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::cad {

class TSpline : public TLWPolyline {
public:
    TSpline() { Segments = 25; }
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool UsesSplineSegments() const override { return true; }
    const char* ClassRecordName() const override { return "SPLINE"; }

    TPoint ControlPoint(int index) const { return ControlPoints.at(size_t(index)); }
    int ControlCount() const { return int(ControlPoints.size()); }
    int FitCount() const { return int(FitPoints.size()); }

    TPoint StartTangent;
    std::vector<TPoint> ControlPoints;
    TPoint EndTangent;
    std::vector<TPoint> FitPoints;
    // Sends Loaded through the fit points even when there are control points enough, and keeps
    // Evaluate from running.
    bool FitMode = false;
    // A cubic needs four more knots than control points; Evaluate fills up a short list.
    std::vector<float> Knots;

protected:
    bool DashesAsCurve() const override { return true; }

private:
    void Evaluate();
    void InterpolateFitPoints();
};

class TLeader : public TSpline {
public:
    TLeader();
    ~TLeader() override;
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "LEADER"; }

    bool HasArrow = true;
    TPoint FirstPoint;
    // 0 here or in ArrowSize makes MakeArrow take the drawing's header value.
    float DimScale = 0;
    float ArrowSize = 0;
    int LastXDataInt = -1;
    std::string StyleName;
    float ArrowAngle = 0;
    std::string ArrowBlockName = "#";
    // Exists from construction on, as ReadProperty may turn it before any load.
    std::unique_ptr<TInsert> Arrow;
    bool SplinePath = false;
    TPoint LastPoint;

private:
    void MakeArrow(TConverter& converter);
};

} // namespace orvane::cad
