#pragma once
// The PCL part of plot files: raster graphics sent between HP-GL/2 commands
// (rows in the PCL compression methods, the colour palette, the configure
// image data) and the cursor moves that place them. At the end of a raster
// the rows become a raster image entity of the model.
//
// Rows are kept as runs: a repeated or empty row costs one entry however
// often it repeats, and what the rows would make in pixels is weighed
// against the read's pixel budget before any is kept. A raster that would
// not fit is dropped; the plot reads on.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class QImage;

namespace orvane::cad {

class THPGLReader;

// Bytes one decoded raster row holds at most; longer rows are cut.
inline constexpr size_t MaxPclRowBytes = 16380;

// Text as a 32-bit integer: an optional sign and decimal digits, nothing
// else. False (Out unchanged) otherwise.
bool ParseDecimalInt(std::string_view text, int& out);

// Decodes the row Data in compression Mode (1 run-length, 2 TIFF PackBits,
// 3 delta row, 10 near-replacement delta row of 24-bit pixels; any other
// mode takes the bytes as they are). Row holds the previous row (the seed)
// on entry, which methods 3 and 10 start from, and the decoded row on
// return, never longer than MaxPclRowBytes.
void DecodePclRow(int mode, std::span<const uint8_t> data, std::vector<uint8_t>& row);

class TpclReader {
public:
    explicit TpclReader(THPGLReader& reader);

    // Reads the group letter at Pos of Text (after ESC and "*") and its
    // parameters; Pos ends after them.
    void ReadGroup(std::string_view text, size_t& pos);
    // Frees every row.
    void ClearRows();
    // Rows held, repeats and empty rows counted.
    int64_t RowCount() const { return FRowCount; }

    // The picture the rows make (null when they make none).
    QImage MakeImage() const;

    THPGLReader& Reader;
    int SourceWidth = 0;
    int SourceHeight = 0;
    int RasterResolution = 75;
    int MaxRowBytes = 0;
    int CompressionMode = 0;
    std::array<uint8_t, 4> CurrentColor{0, 0, 0, 0}; // red, green, blue, unused
    std::array<uint8_t, 18> ConfigureData{};
    // Palette entries as 0xRRGGBB.
    std::array<uint32_t, 256> Palette{};
    // Set when the raster in progress outgrew the read's budget: its rows
    // are gone and later ones are not kept until the next raster starts.
    bool Dropped = false;

private:
    struct TRowRun {
        std::shared_ptr<const std::vector<uint8_t>> Bytes; // null: empty rows
        int64_t Count = 0;
    };
    void Group(char group, char parameter, std::string_view value, std::string_view text, size_t& pos);
    void AddRow(std::span<const uint8_t> data);
    void AddEmptyRows(int64_t count);
    // Whether Rows more rows, with rows of RowBytes bytes, stay within the
    // pixels the read has left (a byte makes at most 8 pixels); drops the
    // raster otherwise.
    bool Admit(int64_t rows, size_t rowBytes);
    void BuildPicture();
    void Append(std::shared_ptr<const std::vector<uint8_t>> bytes, int64_t count);

    std::vector<TRowRun> FRows;
    int64_t FRowCount = 0;
};

} // namespace orvane::cad
