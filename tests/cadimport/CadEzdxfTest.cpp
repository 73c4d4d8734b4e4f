// A drawing written by ezdxf, where it is installed, read by our reader: the
// geometry we make of it equals the geometry ezdxf reads from the same file.
// The script beside the fixtures writes the file and prints ezdxf's reading.

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Lines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Text.h"
#include "tests/support/DxfPeers.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NeedsOutside.h"

#include "CadLoad.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

// Absolute tolerance, used for lengths in drawing units and for angles in degrees alike.
constexpr double Eps = 1e-3;

// Finds the first direct child of the ENTITIES section whose class is exactly T; the typeid test
// passes over objects of derived classes. Entities inside blocks are not searched. The converter
// keeps ownership, and the result is null if there is none.
template <typename T>
T* First(TConverter& c)
{
    for (TEntity* e : c.EntitiesSection()->Children)
        if (auto* t = dynamic_cast<T*>(e); t && typeid(*t) == typeid(T))
            return t;
    return nullptr;
}

// Turns a JSON array into numbers. A value that is no array gives an empty vector, and callers
// index the result directly, so the keys and the order of the numbers must agree with what the
// script prints.
std::vector<double> Numbers(const QJsonValue& value)
{
    std::vector<double> v;
    for (const QJsonValue& n : value.toArray())
        v.push_back(n.toDouble());
    return v;
}

// Compares X and Y only; Z is not looked at.
void ExpectPoint(const TPoint& p, double x, double y)
{
    EXPECT_NEAR(p.X, x, Eps);
    EXPECT_NEAR(p.Y, y, Eps);
}

// ezdxf writes and reads the drawing once for all the cases.
struct TEzdxfDrawing {
    // If skip is not empty it holds the reason for skipping, and text and reading are empty;
    // otherwise both come from the same run of the script.
    std::string skip;
    std::string text;
    QJsonObject reading;
};

// The static local is filled by the first call and shared by the tests that follow, so the script
// runs at most once per process, and a failure is remembered too.
const TEzdxfDrawing& EzdxfDrawing()
{
    static const TEzdxfDrawing drawing = [] {
        TEzdxfDrawing d;
        const QString python = test::PythonWithEzdxf();
        if (python.isEmpty()) {
            d.skip = "python3 with ezdxf is not installed";
            return d;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("ezdxf.dxf");
        QByteArray out;
        QFile written(file);
        // The order of the conditions counts: the script must have run before the file it writes
        // can be opened. QFile takes the path earlier but touches nothing until open.
        if (!dir.isValid() || !test::RunPeer(python, {QString::fromStdString(test::Fixture("cad/ezdxf_crosscheck.py")), file}, &out) ||
            !written.open(QIODevice::ReadOnly)) {
            d.skip = "ezdxf cannot write and read the drawing";
            return d;
        }
        // The content is copied into the string because the temporary directory, and the file with
        // it, is removed when this lambda returns.
        d.text = written.readAll().toStdString();
        d.reading = QJsonDocument::fromJson(out).object();
        return d;
    }();
    return drawing;
}

// Gives each test a freshly loaded converter of its own, so a setting changed by one, such as
// ExpandInserts, does not reach the next. Only the text and ezdxf's reading are shared.
class CadEzdxf : public testing::Test {
protected:
    void SetUp() override
    {
        const TEzdxfDrawing& d = EzdxfDrawing();
        if (!d.skip.empty())
            ORVANE_SKIP_MISSING() << d.skip;
        reading_ = d.reading;
        ASSERT_FALSE(reading_.isEmpty());
        c_.reset(new TConverter);
        c_->Text = d.text;
        c_->Load();
    }

    QJsonObject reading_;
    TConverterRef c_;
};

// The line is given as x1, y1, x2, y2 and the circle as centre and radius. Of the arc only numbers
// 3 to 6 are used, its start and end points.
TEST_F(CadEzdxf, LinesCirclesAndArcs)
{
    const std::vector<double> line = Numbers(reading_["line"]);
    auto* l = First<TLine>(*c_);
    ASSERT_NE(l, nullptr);
    ExpectPoint(l->Point1, line[0], line[1]);
    ExpectPoint(l->Point2, line[2], line[3]);

    const std::vector<double> circle = Numbers(reading_["circle"]);
    auto* ci = First<TCircle>(*c_);
    ASSERT_NE(ci, nullptr);
    ExpectPoint(ci->GetCenter(), circle[0], circle[1]);
    ASSERT_GT(ci->VertexCount(), 3);
    // The circle is held as a chain of points, so each of them must lie at the radius from ezdxf's
    // centre.
    for (int i = 0; i < ci->VertexCount(); ++i) {
        const TPoint p = ci->VertexPoint(i);
        EXPECT_NEAR(std::hypot(p.X - circle[0], p.Y - circle[1]), circle[2], Eps);
    }

    // From 350 to 10 degrees: across zero, not the long way round.
    const std::vector<double> arc = Numbers(reading_["arc"]);
    auto* a = First<TArc>(*c_);
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->VertexCount(), 1);
    ExpectPoint(a->VertexPoint(0), arc[3], arc[4]);
    ExpectPoint(a->VertexPoint(a->VertexCount() - 1), arc[5], arc[6]);
    // The end points alone would also fit an arc drawn the other way; that one would pass through
    // the left side of the circle and fail this bound.
    for (int i = 0; i < a->VertexCount(); ++i)
        EXPECT_GT(a->VertexPoint(i).X, 4.9);
}

TEST_F(CadEzdxf, PolylineWithBulges)
{
    auto* p = First<TLWPolyline>(*c_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Closed, reading_["lwpoly_closed"].toBool());
    // ezdxf's vertices are ours, in order, with arc points between them.
    const QJsonArray vertices = reading_["lwpoly"].toArray();
    // at[i] is the index among our points of ezdxf's vertex i. The search only moves forward, and
    // next++ steps past each match, so the vertices must appear in the same order and each needs a
    // point of its own.
    std::vector<int> at;
    int next = 0;
    for (const QJsonValue& v : vertices) {
        const std::vector<double> xy = Numbers(v);
        while (next < p->VertexCount() &&
               std::hypot(p->VertexPoint(next).X - xy[0], p->VertexPoint(next).Y - xy[1]) > Eps)
            ++next;
        ASSERT_LT(next, p->VertexCount()) << "vertex " << xy[0] << " " << xy[1];
        at.push_back(next++);
    }
    // Each entry holds the segment index, the arc's centre and its radius.
    for (const QJsonValue& v : reading_["bulge_arcs"].toArray()) {
        const std::vector<double> arc = Numbers(v);
        const size_t i = size_t(arc[0]);
        const int from = at[i];
        // A segment runs up to the next vertex, the last one to the end of the points. With at =
        // {0, 1, 9}, segment 1 covers points 1 to 8. A difference above 2 means at least two arc
        // points between the vertices; a straight segment would give 1.
        const int to = i + 1 < at.size() ? at[i + 1] : p->VertexCount();
        EXPECT_GT(to - from, 2) << "segment " << i;
        for (int k = from; k < to; ++k) {
            const TPoint q = p->VertexPoint(k);
            EXPECT_NEAR(std::hypot(q.X - arc[1], q.Y - arc[2]), arc[3], Eps) << "segment " << i << " point " << k;
        }
    }
}

// Position, height and rotation are compared within the tolerance, the text itself byte for byte
// as UTF-8.
TEST_F(CadEzdxf, Text)
{
    const QJsonObject text = reading_["text"].toObject();
    auto* t = First<TText>(*c_);
    ASSERT_NE(t, nullptr);
    const std::vector<double> insert = Numbers(text["insert"]);
    ExpectPoint(t->Point, insert[0], insert[1]);
    EXPECT_NEAR(t->Height, text["height"].toDouble(), Eps);
    EXPECT_NEAR(t->Rotation, text["rotation"].toDouble(), Eps);
    EXPECT_EQ(t->Text, text["text"].toString().toStdString());
}

TEST_F(CadEzdxf, InsertPlacesItsBlock)
{
    // Carries the results out of the callback, which captures nothing and gets this struct through
    // its void pointer.
    struct Seen {
        TConverter* c;
        std::vector<TPoint> line;
        TPoint centre;
        double radius = 0;
    } seen{c_.get(), {}, {}, 0};
    // Must be set before the iteration, which then also visits the entities of the inserted block.
    c_->ExpandInserts = true;
    TDrawParams params;
    c_->IterateEntities(params, [](void* data, TEntity& e) {
        auto* s = static_cast<Seen*>(data);
        // DrawParams holds the state for the entity being visited. A null Insert means the entity
        // stands in the drawing itself, so the line and circle of the other tests are left out.
        const TDrawParams& p = *s->c->DrawParams;
        if (!p.Insert)
            return;
        if (auto* l = dynamic_cast<TLine*>(&e); l && typeid(*l) == typeid(TLine)) {
            s->line = {TransformPoint(l->Point1, p.Matrix), TransformPoint(l->Point2, p.Matrix)};
        } else if (auto* c = dynamic_cast<TCircle*>(&e); c && typeid(*c) == typeid(TCircle)) {
            s->centre = TransformPoint(c->GetCenter(), p.Matrix);
            // The radius is measured after the transformation, from the moved centre to a moved
            // point of the rim, so it includes the scale of the insert.
            const TPoint rim = TransformPoint(c->VertexPoint(0), p.Matrix);
            s->radius = std::hypot(double(rim.X) - s->centre.X, double(rim.Y) - s->centre.Y);
        }
    }, &seen);
    const std::vector<double> line = Numbers(reading_["insert_line"]);
    // Also proves that the block's line was visited at all, since the vector starts empty.
    ASSERT_EQ(seen.line.size(), 2u);
    ExpectPoint(seen.line[0], line[0], line[1]);
    ExpectPoint(seen.line[1], line[2], line[3]);
    const std::vector<double> circle = Numbers(reading_["insert_circle"]);
    ExpectPoint(seen.centre, circle[0], circle[1]);
    EXPECT_NEAR(seen.radius, circle[2], Eps);
}

TEST_F(CadEzdxf, HatchPatternAndItsLines)
{
    auto* h = First<THatch>(*c_);
    ASSERT_NE(h, nullptr);
    const QJsonArray pattern = reading_["hatch_pattern"].toArray();
    // Pattern lines are compared by position, so their order must be that of ezdxf. Each is given
    // as angle, base X and Y, offset X and Y, and the list of dashes, of which the number is
    // compared.
    ASSERT_EQ(h->PatternLines.size(), size_t(pattern.size()));
    for (int i = 0; i < pattern.size(); ++i) {
        const QJsonArray line = pattern[i].toArray();
        const THatchPatternLine& ours = h->PatternLines[size_t(i)];
        EXPECT_NEAR(ours.PatternAngle, line[0].toDouble(), Eps);
        EXPECT_NEAR(ours.LineBaseX, line[1].toDouble(), Eps);
        EXPECT_NEAR(ours.LineBaseY, line[2].toDouble(), Eps);
        EXPECT_NEAR(ours.LineOffsetX, line[3].toDouble(), Eps);
        EXPECT_NEAR(ours.LineOffsetY, line[4].toDouble(), Eps);
        EXPECT_EQ(ours.DashLengths.size(), size_t(line[5].toArray().size()));
    }
    // The same segments, in any order and either direction.
    const QJsonArray segments = reading_["hatch_segments"].toArray();
    // HatchLines is a flat list in which two points in a row form one segment, so 3 segments make
    // 6 points; the loop below steps by 2 for the same reason.
    ASSERT_EQ(h->HatchLines.size(), size_t(segments.size()) * 2);
    for (const QJsonValue& s : segments) {
        const std::vector<double> e = Numbers(s);
        bool found = false;
        for (size_t i = 0; i + 1 < h->HatchLines.size() && !found; i += 2) {
            const TPoint& a = h->HatchLines[i];
            const TPoint& b = h->HatchLines[i + 1];
            const auto near = [](const TPoint& p, double x, double y) {
                return std::hypot(p.X - x, p.Y - y) < Eps;
            };
            found = (near(a, e[0], e[1]) && near(b, e[2], e[3])) || (near(a, e[2], e[3]) && near(b, e[0], e[1]));
        }
        EXPECT_TRUE(found) << e[0] << " " << e[1] << " - " << e[2] << " " << e[3];
    }
}

} // namespace
} // namespace orvane::cad
