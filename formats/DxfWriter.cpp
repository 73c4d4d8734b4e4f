/*
 * Builds the text of a DXF file as a list of lines, code and value in turn, and saves it with CRLF
 * ends. Painting on the canvas is recorded in a metafile, which FinishCanvas closes and plays; the
 * Add methods queue figures. SaveToStream lets the figures write their entities first, because the
 * header's limits and handle seed depend on them, then puts the fixed skeleton around the result.
 * The group writers append to the list output_ points at, so a method that redirects it must set
 * it back. Call FinishCanvas before saving, or what was painted is missing from the file.
 */
#include "formats/DxfWriter.h"

#include "formats/DxfExportFigures.h"
#include "formats/DxfMetafilePlayer.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Round.h"
#include "platform/Stream.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvane::dxf {

namespace {

// One line pair of the fixed skeleton: the code line and the value line,
// both exactly as written.
struct TFixedLine {
    const char* Code;
    const char* Value;
};

constexpr TFixedLine BlockA[] = {{"  0", "SECTION"}, {"  2", "HEADER"}};

// Ends inside the open LTYPE table, so that the lines gathered by AddLineType can follow it before
// BlockC closes the table.
constexpr TFixedLine BlockB[] = {
    {"  0", "ENDSEC"}, {"  0", "SECTION"}, {"  2", "TABLES"}, {"  0", "TABLE"}, {"  2", "VPORT"},
    {"  5", "  1"}, {"100", "AcDbSymbolTable"}, {"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "LTYPE"},
    {"  5", "  2"}, {"100", "AcDbSymbolTable"}, {"  0", "LTYPE"}, {"  5", "  3"},
    {"100", "AcDbSymbolTableRecord"}, {"100", "AcDbLinetypeTableRecord"}, {"  2", "BYBLOCK"},
    {" 70", "     0"}, {"  0", "LTYPE"}, {"  5", "  4"}, {"100", "AcDbSymbolTableRecord"},
    {"100", "AcDbLinetypeTableRecord"}, {"  2", "BYLAYER"}, {" 70", "     0"}};

// The handle 1A of the LAYER table is repeated by writeLayer as the owner of each layer; change
// both together. The table stays open for those layers until BlockD.
constexpr TFixedLine BlockC[] = {{"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "LAYER"},
                                 {"  5", " 1A"},    {"330", "  0"},   {"100", "AcDbSymbolTable"}};

constexpr TFixedLine BlockD[] = {
    {"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "STYLE"}, {"  5", "  5"}, {"100", "AcDbSymbolTable"},
    {"  0", "STYLE"}, {"  5", "  6"}, {"100", "AcDbSymbolTableRecord"}, {"100", "AcDbTextStyleTableRecord"},
    {"  2", "STANDARD"}, {" 70", "     0"}, {" 40", "0.0"}, {" 41", "1.0"}, {" 50", "0.0"},
    {" 71", "     0"}, {" 42", "10.0"}, {"  3", "txt"}, {"  4", "bigfont"}, {"  0", "ENDTAB"},
    {"  0", "TABLE"}, {"  2", "VIEW"}, {"  5", "  7"}, {"100", "AcDbSymbolTable"}, {"  0", "ENDTAB"},
    {"  0", "TABLE"}, {"  2", "UCS"}, {"  5", "  8"}, {"100", "AcDbSymbolTable"}, {"  0", "ENDTAB"},
    {"  0", "TABLE"}, {"  2", "APPID"}, {"  5", "  9"}, {"100", "AcDbSymbolTable"}, {"  0", "APPID"},
    {"  5", "  A"}, {"100", "AcDbSymbolTableRecord"}, {"100", "AcDbRegAppTableRecord"}, {"  2", "ACAD"},
    {" 70", "0"}};

constexpr TFixedLine BlockE[] = {{"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "DIMSTYLE"},
                                 {"  5", "  B"},    {"100", "AcDbSymbolTable"}};

constexpr TFixedLine BlockF[] = {{" 70", "     1"}, {"100", "AcDbDimStyleTable"}, {" 71", "     0"}};

// The records D and E made here are the owners named by the two BLOCK entries of BlockH, and D is
// also ModelSpaceRecord.
constexpr TFixedLine BlockG[] = {
    {"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "BLOCK_RECORD"}, {"  5", "  C"}, {"100", "AcDbSymbolTable"},
    {"  0", "BLOCK_RECORD"}, {"  5", "  D"}, {"100", "AcDbSymbolTableRecord"}, {"100", "AcDbBlockTableRecord"},
    {"  2", "*MODEL_SPACE"}, {"  0", "BLOCK_RECORD"}, {"  5", "  E"}, {"100", "AcDbSymbolTableRecord"},
    {"100", "AcDbBlockTableRecord"}, {"  2", "*PAPER_SPACE"}};

// Leaves the BLOCKS section open: SaveToStream writes its ENDSEC and then opens ENTITIES.
constexpr TFixedLine BlockH[] = {
    {"  0", "ENDTAB"}, {"  0", "ENDSEC"}, {"  0", "SECTION"}, {"  2", "BLOCKS"}, {"  0", "BLOCK"},
    {"  5", "  F"}, {"330", "  D"}, {"100", "AcDbEntity"}, {"  8", "0"}, {"100", "AcDbBlockBegin"},
    {"  2", "*MODEL_SPACE"}, {" 70", "     0"}, {"  0", "ENDBLK"}, {"  5", " 10"}, {"100", "AcDbEntity"},
    {"  8", "0"}, {"100", "AcDbBlockEnd"}, {"  0", "BLOCK"}, {"  5", " 11"}, {"330", "  E"},
    {"100", "AcDbEntity"}, {"  8", "0"}, {"100", "AcDbBlockBegin"}, {"  2", "*PAPER_SPACE"},
    {" 70", "     0"}, {"  0", "ENDBLK"}, {"  5", " 12"}, {"100", "AcDbEntity"}, {"  8", "0"},
    {"100", "AcDbBlockEnd"}};

// The first pair closes the ENTITIES section. The placeholder with handle 19, listed as "Normal"
// in dictionary 18, is what each layer points at with its group 390.
constexpr TFixedLine BlockI[] = {
    {"  0", "ENDSEC"}, {"  0", "SECTION"}, {"  2", "OBJECTS"}, {"  0", "DICTIONARY"}, {"  5", " 13"},
    {"330", "0"}, {"100", "AcDbDictionary"}, {"281", "     1"}, {"  3", "ACAD_GROUP"}, {"350", " 14"},
    {" 3", "ACAD_MLINESTYLE"}, {"350", " 16"}, {"  3", "ACAD_PLOTSETTINGS"}, {"350", " 17"},
    {"  3", "ACAD_PLOTSTYLENAME"}, {"350", " 18"}, {"  0", "DICTIONARY"}, {"  5", " 14"}, {"330", " 13"},
    {"100", "AcDbDictionary"}, {"281", "     1"}, {"  0", "DICTIONARY"}, {"  5", " 16"}, {"330", " 13"},
    {"100", "AcDbDictionary"}, {"281", "     1"}, {"  0", "DICTIONARY"}, {"  5", " 17"},
    {"102", "{ACAD_REACTORS"}, {"330", " 13"}, {"102", "}"}, {"330", " 13"}, {"100", "AcDbDictionary"},
    {"281", "     1"}, {"  0", "ACDBDICTIONARYWDFLT"}, {"  5", " 18"}, {"102", "{ACAD_REACTORS"},
    {"330", " 13"}, {"102", "}"}, {"330", " 13"}, {"100", "AcDbDictionary"}, {"281", "     1"},
    {"  3", "Normal"}, {"350", " 19"}, {"100", "AcDbDictionaryWithDefault"}, {"340", " 19"},
    {"  0", "ACDBPLACEHOLDER"}, {"  5", " 19"}, {"102", "{ACAD_REACTORS"}, {"330", " 18"}, {"102", "}"},
    {"330", " 18"}};

constexpr TFixedLine BlockJ[] = {{"  0", "ENDSEC"}, {"  0", "EOF"}};

template <size_t N>
void appendFixed(std::vector<std::string>& lines, const TFixedLine (&block)[N])
{
    for (const TFixedLine& line : block) {
        lines.emplace_back(line.Code);
        lines.emplace_back(line.Value);
    }
}

// The owner of every hatch: the model space's block record of the skeleton.
constexpr const char* ModelSpaceRecord = "D";

// The standard DXF lineweights, hundredths of a millimetre.
constexpr std::array<int, 24> LineWeights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Pads to at least two digits and grows as needed: 5 gives "05", 0x1AB gives "1AB".
std::string hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X", value);
    return buffer;
}

} // namespace

std::string FormatDXFFloat(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Catches negative zero as well, which would otherwise come out as "-0".
    if (value == 0)
        return "0";
    // Fifteen significant digits: d.dddddddddddddde±x, with no locale involved.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    // Trailing zeros carry no value here, since the exponent alone fixes the point; the zeros a
    // whole number needs are put back below. One digit is kept because the code after this reads
    // digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Plain notation covers exponents -5 to 14. Beyond them 1e15 becomes "1E15" and 0.0000025
    // becomes "2.5E-6", with no plus sign or padding in the exponent.
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        return out;
    }
    const size_t whole = size_t(exponent) + 1;
    // Too few digits for the whole part: 1200 has the digits 12 and needs four places, so two
    // zeros are added and no point is written.
    if (digits.size() <= whole)
        return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + '.' + digits.substr(whole);
}

// ---- the writer ---------------------------------------------------------------------------------

TDXFWriter::TDXFWriter() : output_(&EntityLines)
{
    Layers.push_back(TDXFExportLayer{"0"});
    CurrentLayer = 0;
    CurrentLayerName = Layers[0].Name;
}

TDXFWriter::~TDXFWriter()
{
    // The canvas records into the metafile: it goes first.
    canvas_.reset();
    metafile_.reset();
}

// The canvas is made on first use and stays the same until FinishCanvas; a call after that starts
// a new recording.
TCanvas& TDXFWriter::GetCanvas()
{
    if (!canvas_) {
        metafile_ = std::make_unique<TMetafile>();
        canvas_ = std::make_unique<TMetafileCanvas>(*metafile_);
        // Fills are clipped to their figure's shape: the player needs the
        // shape itself to write the fill as a hatch and cut hatch lines.
        canvas_->SetExactClipOutlines(true);
    }
    return *canvas_;
}

void TDXFWriter::FinishCanvas()
{
    if (!canvas_)
        return;
    // The canvas is closed and destroyed before the playing starts, since it records into the
    // metafile. Taking the metafile out of the member leaves the writer ready for another
    // GetCanvas.
    canvas_->Close();
    canvas_.reset();
    std::unique_ptr<TMetafile> metafile = std::move(metafile_);
    PlayMetafile(*metafile);
}

void TDXFWriter::PlayMetafile(const TMetafile& metafile)
{
    if (!player_)
        player_ = std::make_unique<TDXFMetafilePlayer>(*this);
    // Clearing comes before playing, because it would wipe line types and entity lines that the
    // playing adds.
    Clear();
    player_->Play(metafile);
}

void TDXFWriter::Clear()
{
    // Emptied along with LineTypeLines, so that the player's record and the lines stay in step.
    if (player_)
        player_->DefinedLineTypes.clear();
    EntityLines.clear();
    LineTypeLines.clear();
    output_ = &EntityLines;
    // The skeleton's own handles end at 1A (hex), so counting starts above them and no handle is
    // given twice.
    HandleCounter = 0x20;
}

template <typename Figure, typename... Args>
void TDXFWriter::add(const TDXFExportData& data, Args&&... args)
{
    auto figure = std::make_unique<Figure>(data, std::forward<Args>(args)...);
    // A figure has to take what it needs from Parts in its constructor: the pointer is dropped
    // here, as the figure is kept until saving.
    figure->Data.Parts = nullptr;
    // The layer is fixed at the time of adding. SaveToStream makes it current again when the
    // figure is written, so a later change of CurrentLayerName does not move the figure.
    figure->LayerName = CurrentLayerName;
    Figures.push_back(std::move(figure));
}

void TDXFWriter::AddPixel(const TDXFExportData& data) { add<TDXFExportPixel>(data); }
void TDXFWriter::AddLine(const TDXFExportData& data) { add<TDXFExportLine>(data); }
void TDXFWriter::AddRectangle(const TDXFExportData& data) { add<TDXFExportRectangle>(data); }
void TDXFWriter::AddHatch(const TDXFExportData& data) { add<TDXFExportHatch>(data); }
void TDXFWriter::AddPolyline(const TDXFExportData& data, int partIndex) { add<TDXFExportPolyline>(data, partIndex); }
void TDXFWriter::AddPolyBezier(const TDXFExportData& data, int partIndex)
{
    add<TDXFExportPolyBezier>(data, partIndex);
}
void TDXFWriter::AddCircle(const TDXFExportData& data) { add<TDXFExportEllipse>(data, false); }
void TDXFWriter::AddEllipse(const TDXFExportData& data) { add<TDXFExportEllipse>(data, true); }
void TDXFWriter::AddArc(const TDXFExportData& data) { add<TDXFExportArc>(data); }
void TDXFWriter::AddMText(const TDXFExportData& data) { add<TDXFExportMText>(data); }

// Sends the group writers to LineTypeLines for the duration, which also makes WriteEntityHeader
// write a table record instead of an entity. The elements 5 and -2 give the count 2 and the total
// length 7, as gaps count by their absolute value. The handle comes from the same counter as the
// entities'.
void TDXFWriter::AddLineType(const std::string& name, const std::vector<double>& elements)
{
    std::vector<std::string>* previous = output_;
    output_ = &LineTypeLines;
    WriteEntityHeader("LTYPE", "AcDbLinetypeTableRecord");
    WriteGroupText(2, name);
    WriteGroupText(3, "");
    WriteGroupInt(70, 0);
    WriteGroupInt(72, 65);
    WriteGroupInt(73, static_cast<int64_t>(elements.size()));
    double total = 0;
    for (double element : elements)
        total += std::abs(element);
    WriteGroupFloat(40, total);
    for (double element : elements) {
        WriteGroupFloat(49, element);
        WriteGroupInt(74, 0);
    }
    output_ = previous;
}

// ---- group writers ------------------------------------------------------------------------------

void TDXFWriter::writeCode(int code)
{
    // Right-aligned in three places like most codes of the skeleton: 5 gives two spaces and the
    // digit, 370 fills the width.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3d", code);
    output_->emplace_back(buffer);
}

void TDXFWriter::WriteGroupInt(int code, int64_t value)
{
    writeCode(code);
    output_->push_back(std::to_string(value));
}

void TDXFWriter::WriteGroupText(int code, const std::string& text)
{
    writeCode(code);
    output_->push_back(text);
}

void TDXFWriter::WriteGroupFloat(int code, double value)
{
    writeCode(code);
    output_->push_back(FormatDXFFloat(value));
}

void TDXFWriter::WriteGroupPoint(int code, const TDXFExportPoint& point)
{
    WriteGroupFloat(code, ScaleLength(point.X));
    WriteGroupFloat(code + 10, ScaleLength(point.Y));
    // Only points of entities widen the limits, and they do so unscaled. SaveToStream writes the
    // limits through this method too, into another list, so they are scaled once, on output, and
    // do not feed back into themselves. A NaN coordinate fails both comparisons and leaves the
    // limits as they are.
    if (output_ == &EntityLines) {
        LimMin.X = std::min(LimMin.X, point.X);
        LimMin.Y = std::min(LimMin.Y, point.Y);
        LimMax.X = std::max(LimMax.X, point.X);
        LimMax.Y = std::max(LimMax.Y, point.Y);
    }
}

void TDXFWriter::WriteGroupPoint3(int code, const TDXFExportPoint& point)
{
    WriteGroupPoint(code, point);
    WriteGroupFloat(code + 20, point.Z);
}

void TDXFWriter::WriteHandle()
{
    WriteGroupText(5, hex(HandleCounter));
    ++HandleCounter;
}

void TDXFWriter::WriteEntityHeader(const std::string& name, const std::string& subclass)
{
    WriteGroupText(0, name);
    WriteHandle();
    if (name == "HATCH")
        WriteGroupText(330, ModelSpaceRecord);
    // The target list decides the form: a line type is a table record and has no layer, while an
    // entity names the current one.
    if (output_ == &LineTypeLines) {
        WriteGroupText(100, "AcDbSymbolTableRecord");
    } else {
        WriteGroupText(100, "AcDbEntity");
        WriteGroupText(8, CurrentLayerName);
    }
    WriteGroupText(100, subclass);
}

void TDXFWriter::WriteExtrusion()
{
    WriteGroupFloat(210, 0);
    WriteGroupFloat(220, 0);
    WriteGroupFloat(230, 1);
}

void TDXFWriter::WriteColour(const TDXFExportData& data)
{
    // Without group 62 an entity takes the colour of its layer, so 256 needs no group, and 0 ends
    // up the same way.
    if (data.ColourNumber != 0 && data.ColourNumber != 256)
        WriteGroupInt(62, data.ColourNumber);
}

// Gives the standard lineweight at or below the pen width, or -1 for one under 5, which
// WritePenAttributes leaves out. A PenWidthScale above 0 overrides the choice made by Hundredths.
// With a scale of 0.3, width 5 gives 150 and so 140, and width 8 gives 240, which is capped at
// 211.
int TDXFWriter::LineWeightOf(const TDXFExportData& data) const
{
    double weight = Hundredths ? double(Round64(data.PenWidth)) : double(Round64(data.PenWidth) / 10);
    if (PenWidthScale > 0)
        weight = static_cast<double>(static_cast<long double>(data.PenWidth) * 100 * PenWidthScale);
    // A width beyond what a lineweight can say gives the middle weight 1 mm.
    int64_t w = 100;
    if (std::isfinite(weight) && std::abs(weight) < 2147483647.0)
        w = Round64(weight);
    if (w < 5)
        return -1;
    if (w >= 211)
        return 211;
    // Finds the first weight greater than w. As w is at least 5 here and the table starts with 0,
    // there is an entry before it to step back to.
    const auto above = std::upper_bound(LineWeights.begin(), LineWeights.end(), int(w));
    return *(above - 1);
}

void TDXFWriter::WritePenAttributes(const TDXFExportData& data)
{
    // Text holds the line type name here; when it is empty no group 6 is written and the layer's
    // line type applies.
    if (!data.Text.empty())
        WriteGroupText(6, data.Text);
    const int weight = LineWeightOf(data);
    if (weight >= 0)
        WriteGroupInt(370, weight);
}

// The caller writes the vertices after this, and their number has to match count.
void TDXFWriter::WriteLWPolylineHeader(const TDXFExportData& data, int count)
{
    WriteEntityHeader("LWPOLYLINE", "AcDbPolyline");
    WriteColour(data);
    WritePenAttributes(data);
    WriteGroupInt(90, count);
    WriteGroupInt(70, data.Closed);
    if (data.ConstantWidth != 0)
        WriteGroupFloat(43, data.ConstantWidth);
}

void TDXFWriter::writeLayer(const TDXFExportLayer& layer)
{
    WriteGroupText(0, "LAYER");
    WriteHandle();
    WriteGroupText(330, " 1A");
    WriteGroupText(100, "AcDbSymbolTableRecord");
    WriteGroupText(100, "AcDbLayerTableRecord");
    WriteGroupText(2, layer.Name);
    WriteGroupInt(70, layer.Flags);
    WriteGroupInt(62, layer.Colour);
    WriteGroupText(6, layer.LineType);
    WriteGroupInt(370, layer.LineWeight);
    WriteGroupText(390, " 19");
}

// ---- the file -----------------------------------------------------------------------------------

void TDXFWriter::SaveToStream(TStream& stream)
{
    // Runs before any figure writes its lines, so that the entities come from the clipped figures.
    if (ClipUnderFills)
        dxf::ClipUnderFills(Figures);
    // The entities and the handles after them are made anew for each save,
    // so that saving twice writes the same file.
    const uint32_t firstEntityHandle = HandleCounter;
    // Lines already in EntityLines are kept and come before those of the figures; this copy brings
    // the list back to that state at the end.
    const std::vector<std::string> entitiesBefore = EntityLines;
    output_ = &EntityLines;
    // Room for a line entity's lines per figure, so the list is not moved
    // about while it grows.
    EntityLines.reserve(EntityLines.size() + Figures.size() * 24);
    const std::string layerName = CurrentLayerName;
    for (const auto& figure : Figures) {
        CurrentLayerName = figure->LayerName;
        figure->WriteTo(*this);
    }
    CurrentLayerName = layerName;

    std::vector<std::string> file;
    output_ = &file;
    appendFixed(file, BlockA);
    WriteGroupText(9, "$ACADVER");
    WriteGroupText(1, "AC1015");
    WriteGroupText(9, "$HANDSEED");
    // The layers are written later but take the next handles, so the seed has to allow for them.
    // With the counter at 30 (hex) and one layer, that layer gets 30 and the seed is 32, above
    // every handle in the file.
    WriteGroupText(5, hex(HandleCounter + uint32_t(Layers.size()) + 1));
    WriteGroupText(9, "$LIMMIN");
    WriteGroupPoint(10, LimMin);
    WriteGroupText(9, "$LIMMAX");
    WriteGroupPoint(10, LimMax);
    appendFixed(file, BlockB);
    file.insert(file.end(), LineTypeLines.begin(), LineTypeLines.end());
    appendFixed(file, BlockC);
    for (const TDXFExportLayer& layer : Layers)
        writeLayer(layer);
    appendFixed(file, BlockD);
    appendFixed(file, BlockE);
    appendFixed(file, BlockF);
    appendFixed(file, BlockG);
    appendFixed(file, BlockH);
    WriteGroupText(0, "ENDSEC");
    WriteGroupText(0, "SECTION");
    WriteGroupText(2, "ENTITIES");
    // The list file is local, so output_ must not be left pointing at it.
    output_ = &EntityLines;

    size_t size = 0;
    // Two bytes more per line for the CRLF; the tail is covered by the extra room in the reserve
    // below.
    for (const auto* part : {&file, &EntityLines})
        for (const std::string& line : *part)
            size += line.size() + 2;
    std::vector<std::string> tail;
    appendFixed(tail, BlockI);
    appendFixed(tail, BlockJ);
    std::string text;
    text.reserve(size + 2048);
    for (const auto* part : {&file, &EntityLines, &tail})
        for (const std::string& line : *part) {
            text += line;
            text += "\r\n";
        }
    // The lines and the counter are put back before the stream is touched, so a write that raises
    // leaves them ready for another save.
    EntityLines = entitiesBefore;
    HandleCounter = firstEntityHandle;
    stream.WriteBuffer(text.data(), int64_t(text.size()));
}

void TDXFWriter::SaveToFile(const std::string& fileName)
{
    // The whole text is made in memory before the file is opened. QSaveFile replaces an existing
    // file only on commit, so a failure up to then leaves the old one as it was.
    TMemoryStream bytes;
    SaveToStream(bytes);
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file \"" + fileName + "\". " + file.errorString().toStdString());
    const auto data = bytes.Bytes();
    if (file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size()) ||
        !file.commit())
        throw EWriteError("Cannot write file \"" + fileName + "\". " + file.errorString().toStdString());
}

// ---- the export of the table of formats ---------------------------------------------------------

void SetUpDrawingExport(TDXFWriter& writer)
{
    writer.SetClipUnderFills(true);
    writer.SetRawLineweight(true);
    // Above 0, so LineWeightOf takes its weight from this scale: one unit of pen width becomes 30
    // hundredths of a millimetre.
    writer.PenWidthScale = 0.3L;
}

void ExportDxfFile(TDrawingModel& drawing, const std::string& fileName, const TPaintDrawing& paint)
{
    (void)drawing; // the writer takes the drawing as it paints itself
    TDXFWriter writer;
    SetUpDrawingExport(writer);
    // With no paint function no canvas is made and FinishCanvas does nothing; the file is still
    // written, with an empty ENTITIES section.
    if (paint)
        paint(writer.GetCanvas());
    writer.FinishCanvas();
    writer.SaveToFile(fileName);
}

} // namespace orvane::dxf
