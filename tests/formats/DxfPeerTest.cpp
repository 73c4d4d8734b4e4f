// A peer check: R12 and R2000 files written by ezdxf are imported with the
// same entities and coordinates that ezdxf itself reads back from them
// (inserts taken apart into the entities they place). Skipped, with the
// reason, where no Python with ezdxf is installed.

#include "DxfFixture.h"
#include "tests/support/NeedsOutside.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <sstream>

namespace orvane::test {
namespace {

// Writes the file named by argv[1] in the version argv[2] and prints what
// ezdxf reads back, one entity a line: the kind and its numbers in world
// coordinates (arcs: centre, radius and the directions of their two ends).
const char* PeerScript = R"PY(
import math, sys
import ezdxf
path, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version)
msp = doc.modelspace()
blk = doc.blocks.new("B", base_point=(1, 1))
blk.add_line((1, 1), (3, 1))
blk.add_circle((2, 2), 0.5)
blk.add_arc((1, 1), 1, 0, 90)
blk.add_text("in", dxfattribs={"insert": (1, 2), "height": 0.5})
msp.add_line((0, 0), (10, 5))
msp.add_circle((5, 5), 2)
msp.add_arc((3, 3), 1.5, 30, 120)
msp.add_text("hello", dxfattribs={"insert": (2, 8), "height": 1.5})
msp.add_polyline2d([(0, 0), (4, 0), (4, 4)], close=True)
msp.add_polyline2d([(10, 0), (14, 1), (15, 6)])
msp.add_blockref("B", (20, 10), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "rotation": 30})
msp.add_blockref("B", (40, 10), dxfattribs={"rotation": 90})
msp.add_circle((5, 5), 1, dxfattribs={"extrusion": (0, 0, -1)})
msp.add_arc((6, 6), 1, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
doc.saveas(path)

def emit(e):
    t = e.dxftype()
    if t == "LINE":
        s, f = e.dxf.start, e.dxf.end
        print("LINE", s.x, s.y, f.x, f.y)
    elif t in ("CIRCLE", "ARC"):
        ocs = e.ocs()
        c = ocs.to_wcs(e.dxf.center)
        r = e.dxf.radius
        if t == "CIRCLE":
            print("CIRCLE", c.x, c.y, r)
        else:
            ends = []
            for a in (e.dxf.start_angle, e.dxf.end_angle):
                p = ocs.to_wcs(e.dxf.center + ezdxf.math.Vec3(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)), 0))
                ends.append(math.degrees(math.atan2(p.y - c.y, p.x - c.x)) % 360)
            ends.sort()
            print("ARC", c.x, c.y, r, ends[0], ends[1])
    elif t == "TEXT":
        p = e.ocs().to_wcs(e.dxf.insert)
        print("TEXT", p.x, p.y, e.dxf.height)
    elif t == "POLYLINE":
        print("POLYLINE", *[v for p in e.points() for v in (p[0], p[1])])
    elif t == "INSERT":
        for v in e.virtual_entities():
            emit(v)

for e in ezdxf.readfile(path).modelspace():
    emit(e)
)PY";

using TRecord = std::pair<std::string, std::vector<double>>;

// Turns the script's output into records, one a line: the first word is the kind, the rest its
// numbers.
std::vector<TRecord> parse(const std::string& text)
{
    std::vector<TRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        TRecord r;
        words >> r.first;
        double v;
        // Stops at the first word that is not a number. A shortened record then differs in length
        // from its partner, and same() refuses it.
        while (words >> v)
            r.second.push_back(v);
        // A blank line leaves the kind empty and gives no record, so it cannot disturb the count
        // of 16.
        if (!r.first.empty())
            records.push_back(r);
    }
    return records;
}

// What the import made, in the file's own coordinates.
std::vector<TRecord> imported(const TDxfFakeDrawing& d, const TDXFObject& dxf)
{
    std::vector<TRecord> records;
    // The import works with coordinates moved by the drawing's offset; adding the offset leads
    // back to the numbers the script prints.
    auto x = [&](const TDoublePoint& p) { return p.X + dxf.OffsetX; };
    auto y = [&](const TDoublePoint& p) { return p.Y + dxf.OffsetY; };
    auto degrees = [](double radians) {
        // fmod keeps the sign of its argument, so -90 stays -90 and needs the 360 added below to
        // become 270. The result lies in the script's range, from 0 up to 360.
        double d = std::fmod(radians * 180 / std::numbers::pi, 360.0);
        return d < 0 ? d + 360 : d;
    };
    for (const auto& m : d.Made) {
        // Whatever is none of the four named kinds is labelled a polyline. The numbers follow in
        // the script's order: the points, then the radius, which for a text is its height.
        TRecord r{m.Kind == "Line" ? "LINE" : m.Kind == "Circle" ? "CIRCLE" : m.Kind == "Arc" ? "ARC"
                  : m.Kind == "Text" ? "TEXT" : "POLYLINE",
                  {}};
        for (const TDoublePoint& p : m.Points) {
            r.second.push_back(x(p));
            r.second.push_back(y(p));
        }
        if (m.Kind == "Circle" || m.Kind == "Arc" || m.Kind == "Text")
            r.second.push_back(m.Radius);
        if (m.Kind == "Arc") {
            // The script sorts the two directions, so they are sorted here as well. An arc from 0
            // to 90 with its extrusion along -Z is mirrored: its ends point to 180 and 90, and
            // both sides list them as 90 180.
            double a = degrees(m.Start), b = degrees(m.End);
            if (a > b)
                std::swap(a, b);
            r.second.push_back(a);
            r.second.push_back(b);
        }
        records.push_back(r);
    }
    return records;
}

// Kind and number count must agree exactly, the values to within 1e-6. A record cut short or with
// a point too many is therefore a mismatch, not a partial match.
bool same(const TRecord& a, const TRecord& b)
{
    if (a.first != b.first || a.second.size() != b.second.size())
        return false;
    for (size_t i = 0; i < a.second.size(); ++i) {
        const double d = std::fabs(a.second[i] - b.second[i]);
        // Angles near 0 and 360 are the same direction.
        if (d > 1e-6 && std::fabs(d - 360) > 1e-6)
            return false;
    }
    return true;
}

// For failure messages only; std::to_string shows six decimals, so differences near the tolerance
// may not be visible in them.
std::string describe(const TRecord& r)
{
    std::string s = r.first;
    for (double v : r.second)
        s += " " + std::to_string(v);
    return s;
}

// A Python that can import ezdxf, or empty.
QString pythonWithEzdxf()
{
    // The system's interpreter is tried first, then whatever python3 the search path finds. An
    // interpreter that does not start, takes more than 30 seconds, crashes or cannot import the
    // module is passed over.
    for (const QString& python : {QString("/usr/bin/python3"), QString("python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import ezdxf"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Adds nothing to DxfTest; it gives the peer check a suite name of its own while Read, Convert and
// Messages stay available.
class DxfPeer : public DxfTest {};

TEST_F(DxfPeer, FilesWrittenByEzdxfImportWithTheEntitiesEzdxfReadsBack)
{
    const QString python = pythonWithEzdxf();
    if (python.isEmpty())
        ORVANE_SKIP_MISSING() << "no python3 with the ezdxf module (Debian package python3-ezdxf)";
    QTemporaryDir dir;
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const QString path = dir.filePath(QString(version) + ".dxf");
        QProcess peer;
        // The script both writes the file and prints its reading of it, so the expected values
        // come from ezdxf and not from numbers repeated here.
        peer.start(python, {"-c", PeerScript, path, version});
        ASSERT_TRUE(peer.waitForFinished(60000));
        if (peer.exitCode() != 0)
            ORVANE_SKIP_MISSING() << "ezdxf could not write the file: " << peer.readAllStandardError().toStdString();
        const std::vector<TRecord> expected = parse(peer.readAllStandardOutput().toStdString());
        // Six plain entities, two inserts of a block with four entities each, and the mirrored
        // circle and arc: 6 + 8 + 2 = 16. Adding an entity to the script changes this number.
        ASSERT_EQ(expected.size(), 16u);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto dxf = Read(bytes.toStdString());
        EXPECT_FALSE(dxf->Failed);
        // The conversion also has to take the inserts apart. The block's line from (1, 1) to (3,
        // 1), inserted at (20, 10) with base point (1, 1), scale 2 and 30 degrees, runs from (20,
        // 10) to about (23.46, 12).
        const TDxfFakeDrawing d = Convert(*dxf, false, true);
        std::vector<TRecord> ours = imported(d, *dxf);
        ASSERT_EQ(ours.size(), expected.size());
        for (const TRecord& want : expected) {
            // The order of the two lists is not compared. A match is removed at once, so two equal
            // entities need two partners, and what remains at the end was imported without a
            // counterpart.
            auto found = std::find_if(ours.begin(), ours.end(), [&](const TRecord& r) { return same(r, want); });
            EXPECT_NE(found, ours.end()) << "not imported: " << describe(want);
            if (found != ours.end())
                ours.erase(found);
        }
        for (const TRecord& extra : ours)
            ADD_FAILURE() << "imported beyond the peer: " << describe(extra);
        EXPECT_TRUE(Messages().empty());
    }
}

} // namespace
} // namespace orvane::test
