#pragma once
// A block file, as the Block Manager saves one, of the members a test makes.

#include "figures/FigureGrp.h"
#include "platform/Stream.h"

#include <string>
#include <utility>

namespace orvane::test {

inline void WriteBlockFile(const std::string& path, const std::string& blockName, TOwnedFigureList members)
{
    auto block = TBlock::Create(nullptr, nullptr);
    block->BlockName = blockName;
    for (auto& member : members)
        block->AddFigure(std::move(member));
    TMemoryStream stream;
    block->SaveToStream(stream);
    stream.SaveToFile(path);
}

} // namespace orvane::test
