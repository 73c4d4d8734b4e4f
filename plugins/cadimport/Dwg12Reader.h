#pragma once
// Reading R11/R12 DWG files ("AC1009"): byte-aligned tables of fixed-size
// records and entity records that carry their own length, read straight
// from the file in two passes (block entities, then the drawing's).

#include "plugins/cadimport/DwgReader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cad {

class TBlock;
class TInsert;

class Tdwg12Reader {
public:
    Tdwg12Reader(TDwgConverter& converter, std::string_view bytes);
    void Read();

    TDwgProgress OnProgress;
    TDwgConverter& Converter;
    std::vector<std::string> BlockNames;
    TBlock* CurrentBlock = nullptr;
    // The entity the default owner rule noted last (nil once it is freed).
    TEntity* LastEntity = nullptr;
    int64_t ProgressPosition = 0;
    int64_t ProgressTotal = 0;

    // The little-endian readers on the file; a read past its end raises the
    // stream's read error.
    void Seek(uint64_t at);
    uint64_t Position() const { return FPos; }
    uint8_t ReadByte();
    int ReadWord();
    double ReadDouble();
    double ReadAngle();
    std::string ReadString12();
    void Skip(uint64_t count);

private:
    struct TRecord;
    struct TTableHead {
        int EntrySize = 0;
        uint32_t Count = 0;
        uint32_t Address = 0;
    };
    TTableHead TableHead(uint64_t at);
    void ReadBlockNames();
    void ReadActiveViewport();
    // Reads each entry of a table through ReadEntry (given the entry's
    // offset) and hands it to Table.
    template <typename F>
    void ReadTable12(const TTableHead& head, TTable* table, F&& readEntry);
    void ReadLineTypes();
    void ReadLayers();
    void ReadEntities12(uint64_t from, uint64_t to);
    void ReadRecord(TRecord& r, int layerIndex);
    void ReadData(TRecord& r);
    // Hands the record's entity (held by Hold until then) to its owner.
    void AttachRecord(TRecord& r, std::unique_ptr<TEntity>& hold);
    // Three doubles, or two with the record's elevation as Z.
    TPoint Point12(const TRecord& r, bool threeD);
    void SetInsertBlock12(TInsert& insert);
    std::string NextBlockName();
    void DoProgress12(int stage);
    // Makes the entities the file marks as paper space visible where the
    // file holds nothing else to show (see the definition).
    void PlacePaperSpace();
    std::string FixedName(uint64_t at);

    std::string_view FBytes;
    uint64_t FPos = 0;
    TTableHead FBlocks, FLayers, FStyles, FLineTypes;
    uint32_t FEntitiesStart = 0, FEntitiesEnd = 0, FBlocksStart = 0, FBlocksEnd = 0;
    bool FDrawingPass = false; // reading the drawing's entities, not the blocks'
    int FViewportRecords = 0;  // paper-space viewports among them
    int FTileMode = 1;         // 0: saved with the paper space on the screen
};

} // namespace orvane::cad
