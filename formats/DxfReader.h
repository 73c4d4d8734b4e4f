#pragma once
// The reader of ASCII DXF files: a pull reader of group-code / value pairs
// with a one-pair push-back, over a stream read in large blocks. It reads the
// HEADER extents, the LAYER table, the block definitions and eleven entity
// kinds into the model of DxfEntities.h; other sections, tables and entity
// kinds are passed over.
//
// Reading problems are shown through the dialogs in force (Dialogs()): a
// damaged entity in a box with OK (go on) and Cancel (stop), a problem that
// ends the reading in a "DXF Read Error" box. A reading that ended that way
// is Failed(): what it read is not to be imported. Only a file that cannot
// be opened raises out of the reader (EFOpenError).
//
// The reading stops at the end of the first ENTITIES section. A file that
// goes on with entities after it (in more ENTITIES sections, or stray) makes
// one warning box like a damaged entity's: OK imports what was read, Cancel
// stops as theirs does.
//
// Everything stays bounded by the input: a line keeps at most 255
// characters whatever its length, a POLYLINE at most 8192 vertices, a
// polyface mesh 4096 faces, an INSERT 16 attributes, blocks nest at most
// MaxBlockNesting deep.

#include "formats/DxfEntities.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

class DXF_read_exception : public std::runtime_error {
public:
    // With Line 0 or more the message names the line.
    DXF_read_exception(const std::string& text, int64_t line);
};

inline constexpr const char* SDxfNoEntities = "No Entities or invalid Entities section in DXF file";
inline constexpr const char* SDxfReadErrorCaption = "DXF Read Error";
inline constexpr const char* SDxfWarningCaption = "DXF read error warning";

// The groups of one entity, block header or vertex.
struct abstract_entity {
    std::string Text;   // 1
    std::string Name;   // 2
    std::string Prompt; // 3
    std::string Layer;  // 8
    TDoublePoint P[4];  // 10..13 / 20..23 / 30..33
    double Thickness = 0;
    double Height = 0;                           // 40
    double ScaleX = 0, ScaleY = 0, ScaleZ = 0;   // 41, 42, 43
    double Angle1 = 0, Angle2 = 0;               // 50, 51
    int32_t Colour = 0;                          // 62
    int32_t EntitiesFollow = 0;                  // 66
    int32_t Flags = 0;                           // 70
    int32_t Int71 = 0, Int72 = 0, Int73 = 0, Int74 = 0;
    TDoublePoint Extrusion{0, 0, 1};             // 210, 220, 230
};

class DXF_Reader {
public:
    static constexpr size_t MaxLine = 255;
    static constexpr int MaxVertices = 8192;
    static constexpr int MaxFaces = 4096;

    // Reads Stream, which outlives the reader, from its position on.
    explicit DXF_Reader(TStream& stream);
    // Opens the file; raises EFOpenError when it cannot be opened.
    explicit DXF_Reader(const std::string& fileName);
    ~DXF_Reader();
    DXF_Reader(const DXF_Reader&) = delete;
    DXF_Reader& operator=(const DXF_Reader&) = delete;

    // Reads the whole file; true in every case (problems are shown).
    bool ReadFile();
    // Whether a problem ended the reading before the entities were read.
    bool Failed() const { return failed_; }
    TDoublePoint GetExtMin() const { return extMin_; }
    TDoublePoint GetExtMax() const { return extMax_; }
    // Hands the layers over.
    std::vector<std::unique_ptr<DXF_Layer>> ReleaseLayers();
    int64_t LineCount() const { return lineCounter_; }

private:
    // ---- lines and pairs ----
    bool fillBuffer();
    bool readLine();
    int readCode();
    bool readPair() { return readCode() >= 0; }
    void pushBackPair();
    double valueAsFloat() const;
    int32_t valueAsInteger() const;
    bool valueIs(std::string_view text) const { return value_ == text; }

    // ---- sections ----
    void readSections();
    bool nextSection(std::string& name);
    // After the ENTITIES section (the last the reader reads): looks through
    // the rest of the file and, when entities of the kinds read follow,
    // says so in a warning with OK (import what was read) and Cancel
    // ("User aborted": nothing is imported).
    void warnOfUnreadEntities();
    // Reads up to and including the group 0 with the value End (ENDSEC, ENDTAB).
    bool skipTo(const char* end);
    bool readHeader();
    bool readTables();
    bool readLayerTable();
    bool readBlocks();
    bool readBlock();
    bool readEntities();
    // Reads the entity named by the current value; Entity and Layer come
    // back when one was made. True when the value is EndName.
    bool readEntity(std::string_view endName, bool inBlock, std::unique_ptr<DXF_Entity>& entity, int& layer);
    bool readGroups(abstract_entity& record);
    std::unique_ptr<abstract_entity> readCommonEntity(int& layer);
    std::unique_ptr<DXF_Entity> readSimpleEntity(std::string_view name, int& layer);
    bool readInsert(bool inBlock, std::unique_ptr<DXF_Entity>& entity, int& layer);
    bool readPolyline(std::unique_ptr<DXF_Entity>& entity, int& layer);
    int layerIndex(const std::string& name);
    int findOrAddLayer(const std::string& name);
    const std::unordered_map<std::string, Block_*>& blockIndex();

    std::unique_ptr<TStream> ownStream_;
    TStream& stream_;
    // The block of the file being read: the stream's own bytes when it holds
    // them in memory, else buffer_.
    std::vector<char> buffer_;
    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t index_ = 0;
    bool inPlace_ = false;
    bool endOfData_ = false;
    // The current line: a view of the block, or of lineStore_ when the line
    // ran across blocks or held carriage returns.
    std::string_view value_;
    std::string lineStore_;
    int64_t lineCounter_ = 0;
    int code_ = -2;
    // The current pair is to be read again.
    bool pushedBack_ = false;

    TDoublePoint extMin_, extMax_;
    std::vector<std::unique_ptr<DXF_Layer>> layers_;
    std::unordered_map<std::string, int> layerNames_;
    // The layer findOrAddLayer found last (-1: none).
    int lastLayer_ = -1;
    // The vertices of the polyline being read.
    TDoublePointArr vertices_;
    std::unordered_map<std::string, Block_*> blocks_;
    Entity_List* blockList_ = nullptr;
    size_t blocksIndexed_ = size_t(-1);
    bool failed_ = false;
};

} // namespace orvane
