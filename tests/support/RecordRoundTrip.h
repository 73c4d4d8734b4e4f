#pragma once
// The round trip every record reader keeps: whatever reads without error
// writes bytes that read without error to an equal object, and writing that
// object again gives the same bytes. Each check returns an empty string when
// the bytes hold to it (or were refused on the first read: refusing is
// allowed) and otherwise says what broke. The fuzz targets abort with the
// message; the corpus test reports it.
//
// Figure checks need the figure classes registered (RegisterBaseFigureClasses).

#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::test {

namespace roundtrip {

inline std::vector<uint8_t> bytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

// The same doubles, NaNs and signed zeros included.
inline bool samePoint(const TDoublePoint& a, const TDoublePoint& b)
{
    return std::memcmp(&a.X, &b.X, sizeof a.X) == 0 && std::memcmp(&a.Y, &b.Y, sizeof a.Y) == 0;
}

inline bool sameFigure(TFigure& a, TFigure& b, std::string& why)
{
    if (std::string(a.ClassName()) != b.ClassName()) {
        why = std::string("class ") + a.ClassName() + " read back as " + b.ClassName();
        return false;
    }
    if (a.Name != b.Name || a.PointCount != b.PointCount || a.Children.size() != b.Children.size()) {
        why = "name, point count or children differ";
        return false;
    }
    for (int i = 1; i <= a.PointCount; ++i) {
        if (!samePoint(a.GetPointAt(i), b.GetPointAt(i))) {
            why = "point " + std::to_string(i) + " differs";
            return false;
        }
    }
    for (size_t i = 0; i < a.Children.size(); ++i)
        if (!sameFigure(*a.Children[i], *b.Children[i], why))
            return false;
    return true;
}

// Reads with Read; an exception on the saved bytes is a finding.
template <typename T>
std::string readSaved(const std::vector<uint8_t>& saved, const std::function<T(TStream&)>& read, T& out)
{
    try {
        TMemoryStream s{std::span<const uint8_t>(saved)};
        out = read(s);
        if (!s.AtEnd())
            return "the saved record is not read to its end";
    } catch (const std::exception& e) {
        return std::string("the saved record does not read back: ") + e.what();
    } catch (...) {
        return "the saved record does not read back (unknown exception)";
    }
    return {};
}

} // namespace roundtrip

// A figure record, read through the class registry.
inline std::string FigureRoundTrip(std::span<const uint8_t> bytes)
{
    using namespace roundtrip;
    const std::function<std::unique_ptr<TFigure>(TStream&)> read = [](TStream& s) {
        return ReadFigure(s, nullptr, nullptr, true);
    };
    std::unique_ptr<TFigure> first;
    try {
        TMemoryStream s{bytes};
        first = read(s);
    } catch (const std::exception&) {
        return {};
    }
    if (!first)
        return {};
    std::vector<uint8_t> saved;
    try {
        saved = FigureRecordBytes(*first);
    } catch (const std::exception& e) {
        return std::string("a figure that read does not save: ") + e.what();
    }
    std::unique_ptr<TFigure> second;
    if (std::string why = readSaved(saved, read, second); !why.empty())
        return why;
    if (!second)
        return "the saved record gives no figure (no known class, or a figure that lies nowhere)";
    std::string why;
    if (!sameFigure(*first, *second, why))
        return "the figure read back differs: " + why;
    if (FigureRecordBytes(*second) != saved)
        return "saving the figure read back gives other bytes";
    return {};
}

// A layer record (no drawing: the user data block is stepped over).
inline std::string LayerRoundTrip(std::span<const uint8_t> bytes, TDrawingServices* drawing = nullptr)
{
    using namespace roundtrip;
    const std::function<std::unique_ptr<TLayer>(TStream&)> read = [drawing](TStream& s) {
        return TLayer::ReadLayer(s, nullptr, drawing);
    };
    std::unique_ptr<TLayer> first;
    try {
        TMemoryStream s{bytes};
        first = read(s);
    } catch (const std::exception&) {
        return {};
    }
    auto save = [drawing](TLayer& layer) {
        TMemoryStream s;
        TLayer::WriteLayer(layer, s, drawing);
        return bytesOf(s);
    };
    const std::vector<uint8_t> saved = save(*first);
    std::unique_ptr<TLayer> second;
    if (std::string why = readSaved(saved, read, second); !why.empty())
        return why;
    if (second->Name != first->Name || second->LayerText != first->LayerText || second->Mode != first->Mode
        || second->LayerParam != first->LayerParam || second->WorkWidth != first->WorkWidth
        || second->WorkHeight != first->WorkHeight)
        return "the layer read back differs";
    if (save(*second) != saved)
        return "saving the layer read back gives other bytes";
    return {};
}

// A line pattern record.
inline std::string PatternRoundTrip(std::span<const uint8_t> bytes)
{
    using namespace roundtrip;
    const std::function<std::unique_ptr<TPattern>(TStream&)> read = [](TStream& s) {
        auto p = std::make_unique<TPattern>();
        p->LoadFromStream(s);
        return p;
    };
    std::unique_ptr<TPattern> first;
    try {
        TMemoryStream s{bytes};
        first = read(s);
    } catch (const std::exception&) {
        return {};
    }
    auto save = [](const TPattern& p) {
        TMemoryStream s;
        p.SaveToStream(s);
        return bytesOf(s);
    };
    std::vector<uint8_t> saved;
    try {
        saved = save(*first);
    } catch (const std::exception& e) {
        return std::string("a pattern that read does not save: ") + e.what();
    }
    std::unique_ptr<TPattern> second;
    if (std::string why = readSaved(saved, read, second); !why.empty())
        return why;
    const auto sameSize = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (second->Name != first->Name || !sameSize(second->Gap, first->Gap)
        || !sameSize(second->UnitLength, first->UnitLength) || bool(second->Vector) != bool(first->Vector)
        || (first->Vector && (second->Vector->Segments.size() != first->Vector->Segments.size()
                              || second->Vector->Objects.size() != first->Vector->Objects.size())))
        return "the pattern read back differs";
    if (save(*second) != saved)
        return "saving the pattern read back gives other bytes";
    return {};
}

} // namespace orvane::test
