#include "plugins/cadimport/Polyline.h"

#include "plugins/cadimport/Converter.h"

#include <typeinfo>

namespace orvane::cad {

void TVertex::ReadProperty(TConverter& c)
{
    TCustomVertex::ReadProperty(c);
    switch (c.Code()) {
    case 40:
        StartWidth = float(c.FloatValue());
        break;
    case 41:
        EndWidth = float(c.FloatValue());
        break;
    case 42:
        Bulge = float(c.FloatValue());
        break;
    case 70:
        VertexFlags = c.IntValue();
        break;
    case 71:
    case 72:
    case 73:
    case 74:
        FaceIndex[c.Code() - 71] = c.IntValue();
        break;
    default:
        break;
    }
}

void TPolyline::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 40:
    case 41:
        break;
    case 43:
        ConstantWidth = float(c.FloatValue());
        break;
    case 70:
        PolyFlags = c.IntValue();
        Closed = (PolyFlags & 1) != 0;
        break;
    case 71:
        MeshM = c.IntValue();
        break;
    case 72:
        MeshN = c.IntValue();
        break;
    default:
        TEntity::ReadProperty(c);
        break;
    }
}

bool TPolyline::AddEntity(TEntity* entity)
{
    if (typeid(*entity) != typeid(TVertex))
        return false;
    Children.push_back(entity);
    return true;
}

void TPolyline::ReadChildren(TConverter& c)
{
    for (;;) {
        const std::string_view name = c.Value();
        const bool vertex = name == "VERTEX";
        if (!vertex && name != "SEQEND")
            return;
        TEntity* child = c.CreateEntity(name);
        ReadChild(c, child);
        if (!vertex)
            return;
    }
}

} // namespace orvane::cad
