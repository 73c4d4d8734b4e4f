#pragma once
// Reading DWG drawings into the CAD model. R13, R14, R2000 and R2004 files
// are bit-packed: the whole file (for R2004 the stream its pages are
// rebuilt into) is held in memory, its header, classes and object map are
// read, and then every object is read once through the map in handle order,
// each reference pulling the object it names forward. R11/R12 files are
// read by their own reader (Dwg12Reader.h); LoadDwg picks the reader.

#include "platform/Bitmap.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/DwgBits.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cad {

class TdwgObject;

// The model of a DWG drawing: its LTYPE, LAYERS and STYLE tables exist from
// the start (the objects that fill them may come in any order), and the
// stored preview of the file, when only that was asked for.
class TDwgConverter : public TConverter {
public:
    TDwgConverter();
    ~TDwgConverter() override;
    void CreateRoot() override;
    // Empties the model, the image definitions and the preview.
    void ClearDrawing();

    std::unique_ptr<TBitmap> PreviewBitmap;
    // Image definitions belong to no container of the tree: the converter
    // keeps them until it goes.
    void TakeImageDef(TEntity* def);

    // What the last load stepped over, by kind: entities of kinds the
    // reader does not read and objects whose data did not decode.
    std::map<std::string, int> UnreadObjects;

private:
    void MakeTables();
    std::vector<TEntity*> FImageDefs;
};

struct TDwgLoadOptions {
    // Stop after the stored preview when the file has one (previews in a
    // file dialog); otherwise the whole drawing is read.
    bool PreviewOnly = false;
};

// Stage 0 start, 1 running, 2 end; Done of Total.
using TDwgProgress = std::function<void(int stage, int64_t done, int64_t total)>;

// What a reader leaves for the picture that loaded it.
struct TDwgLoadResult {
    bool Metric = false;
    bool PreviewOnly = false; // the preview was read and nothing else
    int VersionIndex = -1;    // -1 for R11/R12
};

// Picks the reader by the first six bytes ("AC1009": R11/R12) and reads
// Bytes into Converter. Failures raise EdwgError; what was attached before
// the failure stays in the model.
TDwgLoadResult LoadDwg(TDwgConverter& converter, std::string_view bytes, const TDwgLoadOptions& options = {},
                       const TDwgProgress& progress = {});

// What the user is told of UnreadObjects once the drawing is loaded ("3
// objects of kinds HATCH (2), MLINE were not read"), or "" when nothing was
// left out.
std::string UnreadObjectsNote(const std::map<std::string, int>& unread);

// The R13 to R2004 reader.
class TdwgReader {
public:
    TdwgReader(TDwgConverter& converter, std::string_view bytes, TDwgLoadOptions options = {});
    virtual ~TdwgReader();
    TdwgReader(const TdwgReader&) = delete;
    TdwgReader& operator=(const TdwgReader&) = delete;

    // The file header (and through it the header variables, classes and
    // object map), then the objects; afterwards the converter's view flag.
    virtual void Read();

    TDwgConverter& Converter;
    TDwgProgress OnProgress;
    int VersionIndex = 0;
    int MetricIndicator = 0;
    float DefaultArrowSize = 0;
    int CodePage = 0;
    bool PreviewRead = false;

    // ---- used by the object readers ----
    // The model entity of the object with Handle, read now when it was not;
    // nil for no object, one that gave no entity, or one being read.
    TEntity* GetObject(uint32_t handle);
    // The fixed object type a class number (500 and above) stands for.
    int MapClassNumber(int number) const;
    TTable& PaperSpaceHolder() { return *FPaperSpaceHolder; }

    // ---- the object map ----
    enum class TObjectState : uint8_t { Unread, InProgress, Entity, None };
    // 24 bytes: a large drawing has a million of them.
    struct TMapEntry {
        uint64_t Offset = 0;
        TEntity* Entity = nullptr;
        uint32_t Handle = 0;
        TObjectState State = TObjectState::Unread;
    };
    const std::vector<TMapEntry>& ObjectMap() const { return FMap; }
    const std::vector<int>& ClassMap() const { return FClassMap; }
    // Objects that give no model entity, or no object, are stepped over.
    static constexpr int MaxObjectType = 82;
    // On-demand reads nest at most this deep.
    static constexpr int MaxNesting = 200;

protected:
    virtual void ReadFileHeader();
    virtual void ReadObjects();
    virtual void ReadPreview();

    void DoProgress(int stage);

    std::string_view Bytes; // the file as given
    TDwgLoadOptions Options;
    // The file, or for R2004 the stream rebuilt from its pages.
    std::string_view Image() const;

private:
    friend class TdwgObject;
    void ReadHeaderVars(uint64_t offset, uint64_t size);
    void ReadClasses(uint64_t offset, uint64_t size);
    void ReadObjectMap(uint64_t offset, uint64_t size);
    // Index of the first entry with Handle, or where it would go; Found
    // tells which.
    size_t FindHandle(uint32_t handle, bool& found) const;
    void ReadObjectRange(size_t from, size_t to);
    // Reads the object at map entry Index and stores what it became.
    TEntity* ReadEntry(size_t index);
    TEntity* ReadObject(size_t index, bool& deferred);
    // Counts an object the loop steps over under the kind it names.
    void NoteUnread(int type, int mapped, bool undecoded);
    TEntity* AttachObject(TdwgObject& obj, TEntity* owner);
    void SetEntry(size_t index, TEntity* entity);
    // A bit stream over the bytes from Offset to Offset + Size of the image.
    TBitStream SectionStream(uint64_t offset, uint64_t size) const;

    std::string FImage; // the file, or the rebuilt R2004 stream
    std::vector<int> FClassMap;
    // The DXF names of the entity classes (index class number − 500; empty
    // for classes of non-graphic objects).
    std::vector<std::string> FClassEntityNames;
    std::vector<TMapEntry> FMap;
    // Recently found handles by their low bits: layers, line types and
    // owners are looked up again and again.
    static constexpr size_t HandleCacheSize = 256;
    struct THandleHit {
        uint32_t Handle = 0;
        uint32_t Index = UINT32_MAX;
    };
    mutable std::array<THandleHit, HandleCacheSize> FHandleCache{};
    std::unique_ptr<TTable> FPaperSpaceHolder;
    bool FDeferLayouts = false;
    int FNesting = 0;
    int64_t FProgressCount = 0;
    uint64_t FBytesRead = 0; // the sizes of the objects read so far
    uint32_t FPreviewAddress = 0;
    // The reader object whose owner is being looked up, or, once a nested
    // read of that owner has attached it, what the attach gave.
    struct TCurrent {
        TdwgObject* Reader = nullptr;
        bool Attached = false;
        TEntity* Result = nullptr;
    };
    TCurrent FCur;
};

// The classes of an object or entity reader (the objects themselves are in
// DwgObjects.h).
inline constexpr uint32_t ByLayerColorIndex = 0x7FFFFFFF;

} // namespace orvane::cad
