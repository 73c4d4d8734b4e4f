#include "plugins/cadimport/Renderer.h"

#include "plugins/cadimport/Picture.h"

namespace orvane::cad {

void AttachDrawProcedure(TEntity&) {}

void TImage::Draw(TCanvas&, const TRect&) {}

} // namespace orvane::cad
