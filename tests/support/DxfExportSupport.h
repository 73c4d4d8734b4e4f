#pragma once
// Reading back what the DXF writer wrote: the file as group pairs, the
// entities of the ENTITIES section with their groups, and a writer whose
// output stays in memory.

#include "formats/DxfExportFigures.h"
#include "formats/DxfWriter.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

struct TDxfGroup {
    int Code = 0;
    std::string Value;
};

// One entity: its type and its groups in order (the 0 group left out).
struct TDxfEntity {
    std::string Type;
    std::vector<TDxfGroup> Groups;

    // Values of every group with Code, in order.
    std::vector<std::string> All(int code) const
    {
        std::vector<std::string> out;
        for (const TDxfGroup& g : Groups)
            if (g.Code == code)
                out.push_back(g.Value);
        return out;
    }
    std::vector<double> Numbers(int code) const
    {
        std::vector<double> out;
        for (const std::string& v : All(code))
            out.push_back(std::strtod(v.c_str(), nullptr));
        return out;
    }
    bool Has(int code) const { return !All(code).empty(); }
    std::string First(int code) const
    {
        const auto all = All(code);
        return all.empty() ? std::string("(none)") : all.front();
    }
    double Number(int code) const { return std::strtod(First(code).c_str(), nullptr); }
};

// The lines of Text, split at CR LF; a text not made of CR LF lines fails.
inline std::vector<std::string> DxfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at the end";
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

inline std::vector<TDxfGroup> DxfGroups(const std::string& text)
{
    const std::vector<std::string> lines = DxfLines(text);
    std::vector<TDxfGroup> groups;
    EXPECT_EQ(lines.size() % 2, 0u);
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        groups.push_back({std::atoi(lines[i].c_str()), lines[i + 1]});
    return groups;
}

// The entities of the ENTITIES section.
inline std::vector<TDxfEntity> DxfEntities(const std::string& text)
{
    const std::vector<TDxfGroup> groups = DxfGroups(text);
    std::vector<TDxfEntity> entities;
    bool inside = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const TDxfGroup& g = groups[i];
        if (!inside) {
            inside = g.Code == 2 && g.Value == "ENTITIES";
            continue;
        }
        if (g.Code == 0) {
            if (g.Value == "ENDSEC")
                break;
            entities.push_back({g.Value, {}});
        } else if (!entities.empty()) {
            entities.back().Groups.push_back(g);
        }
    }
    return entities;
}

inline std::map<std::string, int> CountTypes(const std::vector<TDxfEntity>& entities)
{
    std::map<std::string, int> counts;
    for (const TDxfEntity& e : entities)
        ++counts[e.Type];
    return counts;
}

// What the writer saves, as text.
inline std::string SavedText(dxf::TDXFWriter& writer)
{
    TMemoryStream stream;
    writer.SaveToStream(stream);
    const auto bytes = stream.Bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline dxf::TDXFExportPoint P(float x, float y, float z = 0)
{
    return {x, y, z};
}

} // namespace orvane::test
