#pragma once
// The renderer's side of the picture: the draw procedure an entity of the
// CAD model gets by its class when it is made.

#include "plugins/cadimport/Entity.h"

namespace orvane::cad {

// Gives Entity the draw procedure of its class (or of the nearest parent
// class that has one); entities of other classes (tables, blocks, layers)
// get none.
void AttachDrawProcedure(TEntity& entity);

// The entity step of a picture's walk (Data is the renderer of the Draw).
void RenderEntity(void* data, TEntity& entity);

} // namespace orvane::cad
