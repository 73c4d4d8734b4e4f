/*
 * Owns the handles that figures ask for and gives out plain pointers to them. Figures are not
 * stored: an appended one is destroyed at once, so its pointer must not be used afterwards.
 */
#include "tests/support/NullDrawing.h"

#include "figures/Figure.h"
#include "figures/ModPoint.h"

#include <algorithm>

namespace orvane::test {

TNullDrawing::TNullDrawing() = default;

TNullDrawing::~TNullDrawing() = default;

TModPoint* TNullDrawing::AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size,
                                     double x, double y, int index, double z, bool hidden, bool blink)
{
    auto handle = std::make_unique<TModPoint>(figure, kind, shape, color, size, x, y, index, z);
    handle->Hidden = hidden;
    handle->Blink = blink;
    handles_.push_back(std::move(handle));
    // The pointer survives growth of the vector, which moves the owners and not the handles.
    return handles_.back().get();
}

void TNullDrawing::RemoveModPoint(TModPoint* handle)
{
    // An unlisted pointer removes nothing.
    handles_.erase(std::remove_if(handles_.begin(), handles_.end(),
                                  [&](const auto& h) { return h.get() == handle; }),
                   handles_.end());
}

void TNullDrawing::AppendFigure(std::unique_ptr<TFigure> figure)
{
    figure.reset();
}

std::unique_ptr<TFigure> TNullDrawing::RemoveFigure(TFigure*)
{
    return nullptr;
}

} // namespace orvane::test
