/*
 * Holds the single DXF interchange in force, empty until one is registered; replacing it passes
 * ownership of the old one, possibly null, to the caller.
 */
#include "drawing/DxfInterchange.h"

namespace orvane {

namespace {

std::unique_ptr<TDXFInterchange>& registered()
{
    static std::unique_ptr<TDXFInterchange> interchange;
    return interchange;
}

} // namespace

TDXFInterchange* DXFInterchange()
{
    return registered().get();
}

std::unique_ptr<TDXFInterchange> RegisterDXFInterchange(std::unique_ptr<TDXFInterchange> interchange)
{
    std::unique_ptr<TDXFInterchange> previous = std::move(registered());
    registered() = std::move(interchange);
    return previous;
}

} // namespace orvane
