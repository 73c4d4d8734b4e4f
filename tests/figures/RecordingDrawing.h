#pragma once
// A fake drawing that also keeps what the edit tools and groups ask of it:
// each selection operation with its arguments, the figures handed to
// DiscardFigure (kept alive until the drawing goes, as the document keeps
// them while undo steps may hold them), a scripted shift state, and an owner
// that may draw or hit-test user figures.

#include "tests/support/FakeDrawing.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::test {

class RecordingDrawing : public FakeDrawing {
public:
    struct TCall {
        std::string Op;
        std::vector<double> Args;
    };
    std::vector<TCall> calls;
    TOwnedFigureList discarded;
    uint8_t shiftState = 0;
    std::string userFigureName;
    // The owner's handlers; unset means the request is not handled.
    std::function<bool(const std::string& cname, int mode, THandle figure)> onUserDraw;
    std::function<bool(const std::string& cname, THandle figure, bool& test, double x, double y)> onUserHitTest;

    void DiscardFigure(std::unique_ptr<TFigure> figure) override { discarded.push_back(std::move(figure)); }
    uint8_t LastShiftState() const override { return shiftState; }
    std::string UserFigureName() const override { return userFigureName; }
    bool DrawUserFigureEvent(const std::string& cname, TCanvas*, int mode, THandle figure) override
    {
        return onUserDraw && onUserDraw(cname, mode, figure);
    }
    bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x, double y) override
    {
        return onUserHitTest && onUserHitTest(cname, figure, test, x, y);
    }

    void MoveSelection(double dx, double dy) override { calls.push_back({"MoveSelection", {dx, dy}}); }
    void RotateSelection(const TDoublePoint& c, double angle) override
    {
        calls.push_back({"RotateSelection", {c.X, c.Y, angle}});
    }
    void MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy) override
    {
        calls.push_back({"MirrorSelection", {p1.X, p1.Y, p2.X, p2.Y, copy ? 1.0 : 0.0}});
    }
    void DuplicateSelection(double dx, double dy) override { calls.push_back({"DuplicateSelection", {dx, dy}}); }
    void DuplicateSelectionAsBezier(double dx, double dy) override
    {
        calls.push_back({"DuplicateSelectionAsBezier", {dx, dy}});
    }
    void ArrayPolarSelection(const TDoublePoint& c, double angle) override
    {
        calls.push_back({"ArrayPolarSelection", {c.X, c.Y, angle}});
    }
    void ArrayRectSelection(int columns, int rows, double dx, double dy) override
    {
        calls.push_back({"ArrayRectSelection", {double(columns), double(rows), dx, dy}});
    }
    void KnifeSelection(const TDoublePoint& p1, const TDoublePoint& p2) override
    {
        calls.push_back({"KnifeSelection", {p1.X, p1.Y, p2.X, p2.Y}});
    }
    void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit) override
    {
        calls.push_back({"CalibrateLayerScale", {p1.X, p1.Y, p2.X, p2.Y, double(unit)}});
    }
};

} // namespace orvane::test
