/*
 * Finds, loads and walks the drawings that another drawing refers to. LoadXref turns a name into a
 * file, refuses one that would nest in itself or too deep, and takes its converter from the host's
 * cache or has it loaded. That must come before Loaded and Iterate, which have nothing to measure
 * or walk without it. References to the same file share one converter, so a walk lends it the
 * host's settings and then puts its own back.
 */
#include "plugins/cadimport/Xref.h"

#include "plugins/cadimport/TableEntries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orvane::cad {

namespace fs = std::filesystem;

namespace {

// The last part of a path written with either separator.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives different spellings of one file the same text, as the chain and the cache compare plain
// strings. If the file system cannot resolve the path, it is only made absolute and tidied by its
// text.
std::string CanonicalPath(const std::string& path)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    return ec ? fs::absolute(fs::path(path), ec).lexically_normal().string() : canonical.string();
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

} // namespace

std::string FindBesideDrawing(const std::string& path, const std::string& drawingFile)
{
    // A relative name is the drawing's: it is taken from the drawing's
    // folder, never from the process's current one.
    const fs::path given(path);
    // For "refs/a.dxf" named in "/p/main.dxf" this tries "/p/refs/a.dxf"; if that is no file, the
    // code below tries "/p/a.dxf".
    if (!path.empty() && given.is_relative() && !drawingFile.empty()) {
        const std::string inFolder = (fs::path(drawingFile).parent_path() / given).string();
        if (IsFile(inFolder))
            return inFolder;
    } else if (IsFile(path)) {
        return path;
    }
    const std::string name = BaseName(path);
    // A path ending in a separator has no name left to look for.
    if (name.empty())
        return {};
    const std::string beside =
        drawingFile.empty() ? name : (fs::path(drawingFile).parent_path() / fs::path(name)).string();
    return IsFile(beside) ? beside : std::string();
}

void PrepareNestedConverter(const TConverter& host, TConverter& nested, const std::string& path)
{
    nested.FileName = path;
    nested.XrefLoader = host.XrefLoader;
    nested.ImageLoader = host.ImageLoader;
    nested.TextMeasure = host.TextMeasure;
    // The nested chain is the host's plus the host itself, so it lists the ancestors but not the
    // nested drawing.
    nested.XrefChain = host.XrefChain;
    if (!host.FileName.empty())
        nested.XrefChain.push_back(CanonicalPath(host.FileName));
}

TConverterRef LoadDxfXref(const std::string& path, TConverter& host)
{
    std::string ext = fs::path(path).extension().string();
    if (LowerAscii(ext) != ".dxf")
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    TConverterRef c(new TConverter);
    // Must precede Load, so that references met while reading already have the loaders and the
    // chain.
    PrepareNestedConverter(host, *c, path);
    c->Text = std::move(text).str();
    c->Load();
    return c;
}

bool TXref::LoadXref(TConverter& host, const std::string& path)
{
    // Kept even when loading fails, so the name asked for stays known; a drawing that passes the
    // checks replaces it with the path found.
    XrefPath = path;
    Image.reset();
    const std::string found = FindBesideDrawing(path, host.FileName);
    if (found.empty())
        return false;
    const std::string ext = LowerAscii(fs::path(found).extension().string());
    // Another kind of file counts as found, but Image stays null and nothing is drawn for it.
    if (ext != ".dxf" && ext != ".dwg")
        return true;
    // A drawing on the chain that leads here would load itself again.
    const std::string canonical = CanonicalPath(found);
    // The 1 stands for the host. With 14 ancestors the host is the 15th drawing and may load a
    // 16th; with 15 ancestors it is refused.
    if (host.XrefChain.size() + 1 >= MaxXrefDepth ||
        std::find(host.XrefChain.begin(), host.XrefChain.end(), canonical) != host.XrefChain.end() ||
        (!host.FileName.empty() && CanonicalPath(host.FileName) == canonical))
        return false;
    XrefPath = found;
    const auto loaded = host.XrefImages.find(canonical);
    if (loaded != host.XrefImages.end()) {
        // The cache and this reference each hold a count of their own, hence the AddRef before the
        // raw pointer gets a second holder.
        loaded->second->AddRef();
        Image.reset(loaded->second.get());
    } else {
        Image = host.XrefLoader ? host.XrefLoader(found, host) : LoadDxfXref(found, host);
        // A failed load is not cached, so the next reference to the file tries again.
        if (!Image)
            return false;
        Image->AddRef();
        host.XrefImages.emplace(canonical, TConverterRef(Image.get()));
    }
    XrefName = fs::path(BaseName(found)).stem().string();
    return true;
}

void TXref::Loaded(TConverter& c)
{
    Converter = &c;
    Box = EmptyBox();
    if (!Image)
        return;
    Image->LTScaleCache = c.LTScaleCache;
    Image->SetSplineSegments(c.SplineSegments);
    Image->SetCircleSegments(c.CircleSegments);
    ForEachEntity(Image->EntitiesSection()->Children, [&](TEntity* e) {
        // Leaves out paper space, which Iterate does not walk either, and hidden entities, so the
        // box fits what is shown.
        if (e->PaperSpace || e->SkipInExtents() || !e->GetVisible())
            return;
        TBox b;
        e->GetBox(b);
        UnionBox(Box, b);
    });
}

void TXref::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    if (!Image || !c.DrawParams)
        return;
    TConverter& image = *Image;
    TDrawParams& params = *c.DrawParams;
    // The parameters belong to the host and the converter may serve other references, so both are
    // saved before the walk changes them.
    const TDrawParams saved = params;
    const bool paper = image.PaperSpace;
    const TBox viewBox = image.ViewBox;
    const bool viewBoxSet = image.ViewBoxSet;
    const bool expand = image.ExpandInserts;
    const auto restore = [&] {
        params = saved;
        image.PaperSpace = paper;
        image.ViewBox = viewBox;
        image.ViewBoxSet = viewBoxSet;
        image.ExpandInserts = expand;
        // The parameters are the host's, so the shared converter must not keep pointing at them
        // after the walk.
        image.DrawParams = nullptr;
    };
    image.PaperSpace = false;
    // Takes over the host's view box, so that a reference seen through a viewport is held to the
    // same area.
    image.ViewBox = c.ViewBox;
    image.ViewBoxSet = c.ViewBoxSet;
    image.ExpandInserts = c.ExpandInserts;
    try {
        // The insert around the reference places the drawing: its matrix is
        // in the draw parameters already.
        image.IterateEntities(params, proc, userData);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace orvane::cad
