// Feeds arbitrary bytes to the line pattern reader. Only read errors may come
// out; a pattern that reads keeps the round trip (tests/support/
// RecordRoundTrip.h; a break of it aborts with a message), and laying it
// along a path of straight and curved pieces stays bounded. Old records that embed a figure are read twice: through the figure
// record reader with the built-in classes registered, and through a stand-in
// figure reader that nests pattern records, so the nesting limit is exercised.

#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "tests/support/CountingPainter.h"
#include "tests/support/RecordRoundTrip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvane;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Counts what a pattern draws and checks that it draws only points it placed.
class CheckingPainter : public test::CountingPainter {
public:
    void DrawPoints(const TDoublePointArr& points, bool) override
    {
        check(!points.empty());
        ++Calls;
    }
};

// A figure made of the motif of a nested pattern record.
class NestedFigure : public TPatternFigure {
public:
    TPattern Inner;
    TDoubleRect ExtentRect() const override { return {0, 0, Inner.UnitLength, Inner.Gap}; }
    bool OriginRight() const override { return Inner.Name.size() % 2 == 1; }
    bool OriginTop() const override { return Inner.Name.size() % 3 == 1; }
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override
    {
        if (!Inner.Vector)
            return;
        for (TVectorObject o : Inner.Vector->Objects) {
            for (TDoublePoint& p : o.Points) {
                p.X -= origin.X;
                p.Y -= origin.Y;
            }
            list.push_back(std::move(o));
        }
    }
};

void exercise(const uint8_t* data, size_t size)
{
    TMemoryStream in(std::span<const uint8_t>(data, size));
    TPattern pattern;
    try {
        pattern.LoadFromStream(in);
    } catch (const EReadError&) {
        return;
    }
    check(in.Position() <= in.Size());

    // What reads writes a record that reads back the same.
    if (const std::string why = test::PatternRoundTrip({data, size}); !why.empty()) {
        std::fprintf(stderr, "pattern record round trip: %s\n", why.c_str());
        std::abort();
    }

    // Lay it along a straight piece, a curve and a long straight piece.
    const TDoublePointArr chain = {
        DoublePoint(0, 0),    DoublePoint(0, 0),    DoublePoint(30, 5),    DoublePoint(30, 5),
        DoublePoint(40, 20),  DoublePoint(60, -10), DoublePoint(80, 0),    DoublePoint(80, 0),
        DoublePoint(1080, 0), DoublePoint(1080, 0),
    };
    CheckingPainter painter;
    pattern.DrawAlongChain(painter, chain, static_cast<int>(chain.size()));
    check(painter.Calls <= 2 + 2 * (MaxPatternRepetitions * 2 + 500) * std::max<int64_t>(1, pattern.MotifSize()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TPatternFigureReader registryReader = [] {
        RegisterBaseFigureClasses();
        return SetPatternFigureReader(nullptr);
    }();
    static const TPatternFigureReader nestedReader = [](TStream& s, int depth) -> std::unique_ptr<TPatternFigure> {
        check(depth <= MaxPatternNesting);
        auto f = std::make_unique<NestedFigure>();
        f->Inner.LoadFromStream(s, depth);
        return f;
    };
    SetPatternFigureReader(registryReader);
    exercise(data, size);
    SetPatternFigureReader(nestedReader);
    exercise(data, size);
    return 0;
}
