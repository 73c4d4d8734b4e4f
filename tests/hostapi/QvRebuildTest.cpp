// End to end: a plug-in library, loaded as the program loads plug-ins,
// rebuilds a drawing through the host functions alone and saves it; the
// file then opens in a second drawing as the same drawing.

#include "QvDocFixture.h"

#include "figures/FigureGrp.h"
#include "platform/BmpFile.h"

#include <QImage>

#include <dlfcn.h>

#include <fstream>
#include <iterator>

namespace orvane::test {
namespace {

using QvRebuild = QvDoc;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TLoadedPlugin {
    explicit TLoadedPlugin(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~TLoadedPlugin()
    {
        if (handle)
            dlclose(handle);
    }
    void* handle;
};

// What makes two drawings the same: their layers, and their figures' classes,
// layers and records.
struct TShape {
    std::vector<std::string> Layers;
    std::vector<std::string> Figures;
    friend bool operator==(const TShape&, const TShape&) = default;
};

TShape ShapeOf(TQVDrawing& d)
{
    TShape shape;
    for (int i = 0; i < d.LayerCount(); ++i)
        shape.Layers.push_back(d.GetLayerName(i));
    for (int i = 0; i < d.FigureCount(); ++i) {
        TFigure* f = d.FigureAt(i);
        TMemoryStream record;
        f->SaveToStream(record);
        shape.Figures.push_back(std::string(f->ClassName()) + " on "
                                + std::to_string(d.Model().IndexOfLayer(f->Layer)) + ": "
                                + std::string(record.Bytes().begin(), record.Bytes().end()));
    }
    return shape;
}

TEST_F(QvRebuild, APluginRebuildsADrawingThatOpensAsTheSameDrawing)
{
    TLoadedPlugin plugin(QV_REBUILD_PLUGIN);
    ASSERT_NE(plugin.handle, nullptr) << dlerror();
    using TRebuild = int(const char*, const char*);
    auto* rebuild = reinterpret_cast<TRebuild*>(dlsym(plugin.handle, "RebuildSampleDrawing"));
    ASSERT_NE(rebuild, nullptr);

    QImage image(12, 9, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const std::string bmp = Path("logo.bmp");
    const std::vector<uint8_t> bytes = WriteBmpImage(image);
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const std::string file = Path("rebuilt.qvd");
    ASSERT_EQ(rebuild(bmp.c_str(), file.c_str()), 0);
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"TFigureGrp", "TCircle", "TText", "TBMPObject"}));
    auto* group = dynamic_cast<TFigureGrp*>(D().FigureAt(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Members.size(), 2u);

    TQuarvel other;
    ASSERT_TRUE(other.LoadFromFile(file));
    EXPECT_EQ(ShapeOf(other), ShapeOf(D()));
    // Saved again, the opened drawing gives the same file.
    const std::string again = Path("again.qvd");
    other.SaveToFile(again);
    EXPECT_EQ(ReadAll(again), ReadAll(file));
}

} // namespace
} // namespace orvane::test
