#pragma once
// The converter owns one CAD drawing: the tree of entities read from a file,
// its tables, layouts and header lookups, the state of the read in progress
// and the walk over the tree.
//
// A converter may be shared by several pictures: it is created on the heap
// with one reference and frees itself when the last one is released (at the
// end of the load when that happens while it loads).

#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/DrawParams.h"
#include "plugins/cadimport/DxfPairs.h"
#include "plugins/cadimport/Entity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::cad {

class TLayer;
class TStyle;
class TLineType;
class TLines;
class TBlock;
class TRasterPicture;
class TTextMeasure;

class TConverter;
struct TConverterRelease {
    void operator()(TConverter* converter) const;
};
// One reference to a converter, released when it goes.
using TConverterRef = std::unique_ptr<TConverter, TConverterRelease>;

// The pattern without elements that every converter shares: layers made on
// demand and lines without a line type draw with it.
TLines& ContinuousLines();

// Records nested in one DXF text at most (a section holding a block holding
// a polyline is three levels).
inline constexpr int MaxDxfNesting = 32;

class TConverter {
public:
    enum TSectionIndex { siTables = 0, siBlocks, siEntities, siLTypes, siLayers, siStyles, siBlockRecords };

    TConverter();
    virtual ~TConverter();
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    virtual void CreateRoot();
    // Gives a model that is not read from a DXF text the tree shape of one:
    // the LTYPE, LAYERS and STYLE tables in the TABLES section and the three
    // sections named and listed under the root.
    void MakeDrawingTables();
    // Reads Text into the tree; a failure raises EDxfReadError with the line,
    // the failure itself nested in it (std::nested_exception).
    void Load();
    void Clear();
    void AddRef() { ++RefCount; }
    void Release();

    TTable* GetSection(int index) const;
    // Stores Table under Index; a section index takes only a TSection. The
    // section read from the file takes over the children of the one it
    // replaces, so nothing reachable is freed.
    void SetSection(int index, TTable* table);
    int SectionCount(int index) const;
    TEntity* Entity(int index) const;
    TLayer* LayerAt(int index) const;
    TLayer* GetLayer(std::string_view name);
    TStyle* GetStyle(std::string_view name);
    TLineType* FindLineType(std::string_view name);
    TLines* LineTypeLines(std::string_view name);
    std::string BlockRecordName(int64_t handle);
    // The first block of the BLOCKS section of that name (as written, or
    // compared upper-cased).
    TBlock* FindBlockByName(std::string_view name);
    TBlock* FindBlockByUpperName(std::string_view upperName);
    // Creates an entity of class T and offers it to Parent; nil when refused.
    template <typename T>
    T* AddChild(TEntity& parent)
    {
        T* child = new T;
        if (!parent.AddEntity(child)) {
            DestroyEntity(child);
            return nullptr;
        }
        return child;
    }
    // The entity class for a record name (a plain entity for names it does
    // not know); fires OnCreate.
    TEntity* CreateEntity(std::string_view recordName);
    void EntityLoaded(TEntity* entity);
    // Drops the converter's references to an entity a read leaves out of the
    // tree (a record that failed or that its parent refused).
    void ForgetEntity(const TEntity* entity);
    // Keeps such an entity alive, out of the tree, until the model is
    // cleared: entities elsewhere may refer to what it holds (layers of a
    // LAYER table read inside it, a section it holds).
    void Detach(TEntity* entity);

    int LayoutCount() const { return int(Layouts.size()); }
    TLayout* Layout(int index) const;
    void SetModelLayout(TLayout* layout);
    void SetPaperLayout(TLayout* layout);
    void AddLayout(TLayout* layout);
    void RemoveEmptyLayouts(bool dropPaper);
    int ImageDefCount() const { return int(ImageDefs.size()); }
    TEntity* ImageDef(int index) const;

    void ComputeExtents();
    int PaperSpaceMode();
    long double GetLTScale();
    // The value of the first pair with Code after the first occurrence of
    // Name in the text, before the next variable or record; empty when none.
    std::string FindHeaderVar(std::string_view name, int code);
    void SetCircleSegments(int count);
    void SetSplineSegments(int count);
    void IterateEntities(TDrawParams& params, TEntityProc proc, void* userData);
    // Walks the children of a container (the ENTITIES section, or a block
    // reached through an insert).
    void IterateContainer(TGroup& container, TEntityProc proc, void* userData);
    // Counts one insert expanded by the walk in progress; False once the
    // walk has expanded as many as it may (blocks that each insert the next
    // one many times would otherwise multiply beyond any time).
    bool ChargeInsertExpansion() { return ++FExpansions <= MaxExpansions; }
    // Starts the count for a walk that does not begin with IterateEntities.
    void ResetInsertExpansions() { FExpansions = 0; }
    int64_t MaxExpansions = int64_t(1) << 22;
    TMatrix GetViewMatrix() const { return ViewMatrix; }
    void CountTextBytes(std::string_view text);
    bool IsOemText() const { return HighChars < LowChars; }
    int64_t ProgressTotal() const;
    int64_t ProgressPosition() const;
    // Ends a running read at its next pair.
    void AbortText();

    // The pair being read.
    int Code() const { return Pairs.Code; }
    std::string_view Value() const { return Pairs.Value; }
    int IntValue() const { return Pairs.IntValue(); }
    double FloatValue() const { return Pairs.FloatValue(); }
    int LineNo() const { return Pairs.LineNo; }

    std::function<void(TConverter&)> OnEndLoad;
    std::function<void(TConverter&)> OnBeginLoad;
    std::function<void(TConverter&, TEntity&)> OnCreate;
    std::function<void(TConverter&, TEntity&)> OnInsert;
    std::function<void(TConverter&)> OnProgress;
    std::function<void(TConverter&, TEntity&)> OnViewport;

    bool CurvesAsPolylines = true;
    float ViewTwist = 0;
    int HighChars = 0;
    int LowChars = 0;
    bool ExpandInserts = false;
    int EntityCount = 0;
    int PaperModeCache = -1;
    int PendingRefs = 0;
    bool View3D = false;
    bool ActiveVPortRead = false;
    bool PaperSpace = false;
    bool Loading = false;
    long double LTScaleCache = 0;
    int ReadCount = 0;
    int SplineSegments = 25;
    int CircleSegments = 16;
    int RefCount = 1;
    TDrawParams* DrawParams = nullptr;
    TBox ViewBox = EmptyBox();
    bool ViewBoxSet = false;
    TMatrix ViewMatrix = IdentityMatrix();
    TPoint ViewDir{0, 0, 1};

    // The path of the drawing being read: pictures it names that are not at
    // their own path are looked for in its folder.
    std::string FileName;
    // Loads a raster picture file for an image definition (none: images
    // keep no picture). Errors it raises leave the picture empty.
    std::function<std::unique_ptr<TRasterPicture>(const std::string& path)> ImageLoader;
    // What the hatches read so far have spent making their patterns.
    int64_t HatchWork = 0;
    // What they may spend together when less than the drawing limit of
    // Hatch.h (the readers set it by the size of the file: a few kilobytes
    // of hatches make no more than a few kilobytes' worth of pattern); -1:
    // that limit.
    int64_t HatchWorkLimit = -1;
    // Loads the drawing an external reference names (the path exists) into
    // a new converter, or gives null when the file cannot be opened. None:
    // DXF files load through this reader.
    std::function<TConverterRef(const std::string& path, TConverter& host)> XrefLoader;
    // The drawings this one is nested in, outermost first.
    std::vector<std::string> XrefChain;
    // The external drawings loaded for this one, by their full path: each
    // is loaded once however many references name it.
    std::unordered_map<std::string, TConverterRef> XrefImages;
    // Measures the texts of the drawing (none: fixed advances).
    TTextMeasure* TextMeasure = nullptr;
    // Set while a viewport walks the model space through itself.
    bool InViewportWalk = false;

    // The complete DXF text; entities keep offsets into it.
    std::string Text;
    TPairReader Pairs;

    std::unique_ptr<TSection> Root;
    TTable* BlockRecords = nullptr;
    TTable* Layers = nullptr;
    TTable* LTypes = nullptr;
    TTable* Styles = nullptr;
    std::vector<TLayout*> Layouts; // owned
    std::vector<TEntity*> ImageDefs;
    std::vector<TEntity*> Xrefs;

    TSection* TablesSection() const { return FSections[siTables]; }
    TSection* BlocksSection() const { return FSections[siBlocks]; }
    TSection* EntitiesSection() const { return FSections[siEntities]; }

private:
    void InstallSection(int index, TSection* section);
    void ResegmentChildren(TGroup& group, bool circles);

    TSection* FSections[3] = {nullptr, nullptr, nullptr}; // owned
    TSection* FPlaceholders[3] = {nullptr, nullptr, nullptr};
    std::vector<TSection*> FRetired; // owned
    std::unordered_map<std::string, std::string> FHeaderCache;
    std::vector<std::unique_ptr<TEntity>> FDetached;
    int64_t FExpansions = 0;
};

inline void TConverterRelease::operator()(TConverter* converter) const
{
    converter->Release();
}

} // namespace orvane::cad
