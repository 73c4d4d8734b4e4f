/*
 * Checks how viewports and images come out of a loaded drawing and how a walk shows model space
 * through a viewport. LoadDxf turns pairs of group codes and values into a converter, and EntityAs
 * picks an entity by its place in that text. The walk tests give IterateEntities a handler with a
 * data pointer, then check that the converter's view state and the caller's matrix are restored.
 * The image tests set ImageLoader before Load, which is when pictures are read.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Viewport.h"

#include "plugins/cadimport/RasterPicture.h"

#include "CadLoad.h"
#include "tests/support/Fixtures.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

TEST(CadViewport, NumbersAndModelViews)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVIEWPORT\n5\n1F\n68\n1\n69\n1\n0\nVIEWPORT\n5\n1A\n68\n1\n69\n1\n"));
    auto* first = EntityAs<TViewport>(*c, 0);
    auto* second = EntityAs<TViewport>(*c, 1);
    // Both records give 69 as 1, so the number does not come from there: the later record, with
    // the lower handle 1A, gets 0 and the one with 1F gets 1.
    EXPECT_EQ(second->Number, 0);
    EXPECT_FALSE(second->IsModelView());
    EXPECT_EQ(first->Number, 1);
    EXPECT_TRUE(first->IsModelView());
    EXPECT_TRUE(first->PaperSpace);
    // Status flag 0x20000 turns the view off.
    first->StatusFlags = 0x20000;
    EXPECT_FALSE(first->IsModelView());
    TBox box;
    first->GetBox(box);
    EXPECT_TRUE(IsBadBox(box));
}

// The frame is 200 by 100 around (100,50), hence the box. A view height of 50 in a frame height of
// 100 gives the scale 2; the second viewport has no sizes and falls back to 1.
TEST(CadViewport, ScaleAndMatrix)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVIEWPORT\n10\n100\n20\n50\n40\n200\n41\n100\n45\n50\n"
                                                  "12\n5\n22\n5\n17\n1\n27\n1\n0\nVIEWPORT\n"));
    auto* v = EntityAs<TViewport>(*c, 0);
    EXPECT_EQ(v->Scale, MakePoint(2, 2, 2));
    EXPECT_EQ(v->Box, MakeBox(0, 100, 0, 200, 0, 0));
    EXPECT_EQ(v->PaperBox, v->Box);
    // The view centre plus the target lands on the viewport's centre.
    EXPECT_EQ(TransformPoint({6, 6, 0}, v->Matrix), MakePoint(100, 50, 0));
    EXPECT_EQ(EntityAs<TViewport>(*c, 1)->Scale, MakePoint(1, 1, 1));
}

// The first point becomes the target and the second the direction. The 1040 values then give twist
// 15, height 40 and a centre of (2,3), to which the (1,1) of groups 12 and 22 is added, making
// (3,4).
TEST(CadViewport, ExtendedDataOnlyAfterAcad)
{
    const std::string xdata = "1010\n1\n1020\n2\n1030\n3\n1010\n0\n1020\n0\n1030\n-1\n1040\n15\n1040\n40\n1040\n2\n1040\n3\n1040\n9\n";
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVIEWPORT\n12\n1\n22\n1\n" + xdata +
                                                      "0\nVIEWPORT\n12\n1\n22\n1\n1001\nACAD\n1003\nHidden\n" + xdata));
    auto* plain = EntityAs<TViewport>(*c, 0);
    EXPECT_EQ(plain->ViewTarget, MakePoint(0, 0, 0));
    EXPECT_EQ(plain->Twist, 0.0f);
    auto* acad = EntityAs<TViewport>(*c, 1);
    EXPECT_EQ(acad->ViewTarget, MakePoint(1, 2, 3));
    EXPECT_EQ(acad->ViewDirection, MakePoint(0, 0, -1));
    EXPECT_EQ(acad->Twist, 15.0f);
    EXPECT_EQ(acad->ViewHeight, 40.0f);
    EXPECT_EQ(acad->ViewCenterX, 3.0f);
    EXPECT_EQ(acad->ViewCenterY, 4.0f);
    ASSERT_EQ(acad->FrozenLayers.size(), 1u);
    EXPECT_EQ(acad->FrozenLayers[0], c->GetLayer("Hidden")->Handle);
}

// The three lists grow together, so one index describes one reported entity. The converter is
// borrowed for its matrix.
struct TSeen {
    std::vector<std::string> names;
    std::vector<TPoint> at;
    std::vector<bool> frozen;
    TConverter* c;
};

// Reads the matrix inside the call, because the walk puts it back before the test could look. An
// entity without a layer counts as not frozen.
void Record(void* data, TEntity& e)
{
    auto* seen = static_cast<TSeen*>(data);
    seen->names.push_back(e.ClassRecordName());
    TBox b;
    e.GetBox(b);
    seen->at.push_back(TransformPoint(BoxMin(b), seen->c->DrawParams->Matrix));
    seen->frozen.push_back(e.Layer && e.Layer->FrozenInView);
}

// Two model lines of no length, at (1,1) on layer F and at (50,50), and two paper viewports. The
// second looks at (1,1) with a view height of 10 in a 20 by 20 frame, so its scale is 2 and its
// window runs from -4 to 6 both ways. The text stops inside that record, so a test can add groups
// to it.
const char* PaperAndModel =
    "0\nLINE\n8\nF\n10\n1\n20\n1\n11\n1\n21\n1\n0\nLINE\n10\n50\n20\n50\n11\n50\n21\n50\n"
    "0\nVIEWPORT\n5\n1\n67\n1\n10\n0\n20\n0\n40\n100\n41\n100\n"
    "0\nVIEWPORT\n5\n2\n67\n1\n10\n100\n20\n100\n40\n20\n41\n20\n45\n10\n17\n1\n27\n1\n";

TEST(CadViewport, WalkShowsTheModelThroughTheView)
{
    // The added group 341 freezes handle 77, layer F, in this view. The layer belongs to the whole
    // drawing, so its flag must be cleared again after the walk.
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYER\n5\n77\n2\nF\n")) +
                              Section("ENTITIES", std::string(PaperAndModel) + "341\n77\n"));
    c->PaperSpace = true;
    TSeen seen{{}, {}, {}, c.get()};
    TDrawParams params;
    int viewports = 0;
    c->OnViewport = [&](TConverter&, TEntity&) { ++viewports; };
    c->IterateEntities(params, Record, &seen);
    // The overall viewport (number 0, status 1) reports nothing; the model
    // view its frame and the line in its window (the other line is outside),
    // at twice its size.
    ASSERT_EQ(seen.names, (std::vector<std::string>{"VIEWPORT", "LINE"}));
    EXPECT_EQ(seen.at[1], MakePoint(100, 100, 0));
    EXPECT_TRUE(seen.frozen[1]);
    EXPECT_EQ(viewports, 1);
    EXPECT_TRUE(c->PaperSpace);
    EXPECT_FALSE(c->ViewBoxSet);
    EXPECT_FALSE(c->GetLayer("F")->FrozenInView);
    EXPECT_EQ(params.Matrix, IdentityMatrix());
}

TEST(CadViewport, WalkPutsEverythingBackWhenAHandlerThrows)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", PaperAndModel));
    c->PaperSpace = true;
    TDrawParams params;
    int calls = 0;
    // Paper entities pass and the first model entity throws, so the exception leaves from inside
    // the view, while the view's own matrix is in use.
    EXPECT_THROW(c->IterateEntities(params, [](void* n, TEntity& e) {
        if (!e.PaperSpace && ++*static_cast<int*>(n) > 0)
            throw std::runtime_error("handler");
    }, &calls), std::runtime_error);
    EXPECT_TRUE(c->PaperSpace);
    EXPECT_FALSE(c->ViewBoxSet);
    EXPECT_FALSE(c->InViewportWalk);
    EXPECT_EQ(params.Matrix, IdentityMatrix());
}

TEST(CadViewport, ModelViewInAModelBlockDoesNotWalkItself)
{
    TConverterRef c = LoadFixture("viewport_in_model_block.dxf");
    c->PaperSpace = true;
    c->ExpandInserts = true;
    TDrawParams params;
    int reported = 0;
    c->IterateEntities(params, [](void* n, TEntity&) { ++*static_cast<int*>(n); }, &reported);
    // The paper viewport 1F walks the model space once: the insert's two
    // viewports show their frames, and the second is a model view that does
    // not walk again.
    EXPECT_GT(reported, 0);
    // A loose bound: the exact count does not matter, but a walk that kept entering the model view
    // would exceed it.
    EXPECT_LT(reported, 10);
    EXPECT_FALSE(c->InViewportWalk);
}

// Group 340 holds the clip entity's handle. C2 matches no entity and the last record has no 340,
// so both give null. SetClipEntity works without a handle.
TEST(CadViewport, ClipEntity)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLINE\n5\nC1\n0\nVIEWPORT\n340\nC1\n0\nVIEWPORT\n340\nC2\n0\nVIEWPORT\n"));
    EXPECT_EQ(EntityAs<TViewport>(*c, 1)->FindClipEntity(*c), c->Entity(0));
    EXPECT_EQ(EntityAs<TViewport>(*c, 2)->FindClipEntity(*c), nullptr);
    EXPECT_EQ(EntityAs<TViewport>(*c, 3)->FindClipEntity(*c), nullptr);
    TLine line;
    EntityAs<TViewport>(*c, 3)->SetClipEntity(&line);
    EXPECT_EQ(EntityAs<TViewport>(*c, 3)->FindClipEntity(*c), &line);
}

struct TFakePicture : TRasterPicture {
    bool Empty() const override { return false; }
};

TEST(CadViewport, ImagesAndTheirDefinitions)
{
    TConverterRef c(new TConverter);
    c->FileName = test::Fixture("cad/imagedef_names_drawing.dxf");
    c->Text = ReadFixture("imagedef_names_drawing.dxf");
    std::vector<std::string> asked;
    c->ImageLoader = [&](const std::string& path) -> std::unique_ptr<TRasterPicture> {
        asked.push_back(path);
        return std::make_unique<TFakePicture>();
    };
    c->Load();
    // The drawing naming itself is no picture to load; the picture not at its
    // path is found beside the drawing.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], test::Fixture("cad/picture.png"));
    ASSERT_EQ(c->ImageDefCount(), 2);
    auto* image = EntityAs<TImageEnt>(*c, 0);
    EXPECT_EQ(image->Point1, MakePoint(0, 0, 0));
    EXPECT_EQ(image->Point2, MakePoint(640, 0, 0));
    EXPECT_EQ(image->Point3, MakePoint(0, 480, 0));
    EXPECT_EQ(image->Point4, MakePoint(640, 480, 0));
    // The definition owns the picture and the image only points to it, which Borrowed records.
    // SetBitmap gives the image a picture of its own, so the flag must go back to false.
    image->ResolvePicture(*c);
    EXPECT_TRUE(image->Borrowed);
    EXPECT_EQ(image->Picture, static_cast<TImageDef*>(c->ImageDef(1))->Picture.get());
    image->SetBitmap(std::make_unique<TFakePicture>());
    EXPECT_FALSE(image->Borrowed);
    EXPECT_NE(image->Picture, static_cast<TImageDef*>(c->ImageDef(1))->Picture.get());
    // An image naming no definition keeps no picture.
    TImageEnt lost;
    lost.ImageDefHandle = 0x99;
    lost.ResolvePicture(*c);
    EXPECT_EQ(lost.Picture, nullptr);
    EXPECT_TRUE(IsRasterFileName("a.PNG"));
    EXPECT_FALSE(IsRasterFileName("a.dxf"));
    EXPECT_FALSE(IsRasterFileName("a.dwg"));
    EXPECT_FALSE(IsRasterFileName("png"));
}

TEST(CadViewport, ImageDefinitionDecodesItsPictureFile)
{
    // The program's loader reads the picture; a damaged one leaves none.
    QTemporaryDir dir;
    const std::string good = dir.filePath("good.png").toStdString();
    QImage pixels(3, 2, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(QString::fromStdString(good), "PNG"));
    const std::string broken = dir.filePath("broken.png").toStdString();
    {
        // Starts like a PNG signature but goes on wrongly, so the file exists and only its
        // decoding fails.
        std::ofstream out(broken, std::ios::binary);
        out << "\x89PNG not really";
    }
    TConverterRef c(new TConverter);
    c->ImageLoader = LoadRasterPicture;
    c->Text = "0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2A\n1\n" + good + "\n0\nIMAGEDEF\n5\n2B\n1\n" + broken +
              "\n0\nENDSEC\n0\nEOF\n";
    c->Load();
    ASSERT_EQ(c->ImageDefCount(), 2);
    auto* def = static_cast<TImageDef*>(c->ImageDef(0));
    ASSERT_NE(def->Picture, nullptr);
    EXPECT_FALSE(def->Picture->Empty());
    EXPECT_EQ(static_cast<TImagePicture*>(def->Picture.get())->Image.size(), QSize(3, 2));
    EXPECT_EQ(static_cast<TImageDef*>(c->ImageDef(1))->Picture, nullptr);
}

} // namespace
} // namespace orvane::cad
