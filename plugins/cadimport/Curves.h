#pragma once
// Circles, arcs and elliptical arcs: polylines whose vertices are sampled by
// angle when loaded, and the arc description a renderer draws them with.

#include "plugins/cadimport/DrawParams.h"
#include "plugins/cadimport/Polyline.h"

namespace orvane::cad {

// Samples one curve makes at most, whatever segment count it is given.
inline constexpr int MaxCurveSamples = 1 << 16;

struct TArcParams {
    double RadiusX = 0;
    double RadiusY = 0;
    double AxisCos = 1;
    double AxisSin = 0;
    double StartAngle = 0; // degrees
    double EndAngle = 360;
};

struct TArcDescription {
    TBox Bounds = EmptyBox();
    TPoint Center;
    TPoint EndPoint;
    TPoint StartPoint;
    double StartAngleRad = 0;
    double EndAngleRad = 0;
    double RadiusX = 0;
    double RadiusY = 0;
    bool Valid = false;
};

class TCircle : public TPolyline {
public:
    TCircle() { Segments = 16; }
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool UsesCircleSegments() const override { return true; }
    const char* ClassRecordName() const override { return "CIRCLE"; }
    virtual TArcParams GetArcParams() const;
    TPoint GetCenter() const { return PenLine->Point1; }
    void SetCenter(const TPoint& p) { PenLine->Point1 = p; }
    // Fills Description in the coordinates of the draw matrix; Valid only
    // for curves in the XY plane that a native arc can draw.
    void MakeArcDescription(TDrawParams& params, TArcDescription& description) const;

    float Radius = 0;

protected:
    bool DashesAsCurve() const override { return true; }
    bool SharesVertices() const override { return true; }
    virtual void PrepareSampling() {}
    virtual bool IsClosedCurve() const { return true; }
};

class TArc : public TCircle {
public:
    void ReadProperty(TConverter& converter) override;
    TArcParams GetArcParams() const override;
    const char* ClassRecordName() const override { return "ARC"; }

    float EndAngle = 0;
    float StartAngle = 0;

protected:
    bool IsClosedCurve() const override { return false; }
};

class TEllipse : public TArc {
public:
    void ReadProperty(TConverter& converter) override;
    TArcParams GetArcParams() const override;
    const char* ClassRecordName() const override { return "ELLIPSE"; }

    float AxisAngle = 0; // radians
    TPoint MajorAxis;
    float Ratio = 0;

protected:
    void PrepareSampling() override;
};

// Angle minus the nearest multiple of 360 (halves to even), for any size.
double ReduceDegrees(double angle);

} // namespace orvane::cad
