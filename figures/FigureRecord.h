#pragma once
// The figure record: how a figure leaves memory (drawing files, block files,
// the clipboard, undo copies, child figures and clones).
//
//   class name (stream string), Name (stream string),
//   base section (tagged properties) ending with tag 180 "BaseEnd",
//   class section (tagged properties) to the end of the holding stream.
//
// A record has no length of its own: it fills its stream, or its container
// puts a 4-byte length before it. The base section is written by
// TFigure::SaveToStream; each class appends its own section. Records are
// read as untrusted bytes: every length and count is checked against what is
// left, nesting of child records is capped, and damage raises
// ETaggedStreamError (or EFigureRecordError) with a fixed message.

#include "figures/Figure.h"
#include "geometry/TaggedStream.h"

#include <memory>

namespace orvane {

class EFigureRecordError : public ETaggedStreamError {
public:
    using ETaggedStreamError::ETaggedStreamError;
};

inline constexpr const char* SFigureNestingTooDeep = "Figure records nested too deeply";

// Figure records nest at most this deep: a record that stands alone (a
// figure of a drawing file, of the clipboard, a block file) is level 1, the
// records it holds (a group's members, children, a picture's clip figure)
// level 2, and so on. Every reader takes records to this depth and refuses
// a deeper one with SFigureNestingTooDeep; whatever nests figures in a
// drawing stays within it (RecordNesting), so that what is saved reads back.
constexpr int MaxFigureNesting = 32;

// The levels Figure's record takes: 1, and one more for each level of the
// figures it owns (ForEachOwnedFigure).
int RecordNesting(TFigure& figure);

// The base section's end marker.
inline constexpr const char* FigureBaseEnd = "BaseEnd";

// Tags of the base section.
enum TBaseTag : uint8_t {
    btLayerIndex = 21,       // index of the figure's layer in the drawing, -1 for none
    btOldRotationAngle = 22, // older records: tenths of a degree
    btOldAngle = 23,         // older records: tenths of a degree
    btPointCount = 24,
    btOldNodeCount = 25, // older records: the count of the node block
    btPenWidth = 26,
    btPenColor = 27,
    btPenStyle = 28,
    btId = 29,
    btReservedA = 30,
    btReservedB = 31,
    btFillColor2 = 32,
    btTextureScale = 33,
    btDiagonal = 90,
    btRowStyle = 91,
    btChildCount = 92, // saturated at 255; only "none or some" is read back
    btHatchStyle = 93,
    btGradientStyle = 94,
    btTextureStyle = 95,
    btOldPoints = 150, // older records: integer points in tenths of a millimetre
    btOldNodes = 151,  // older records: integer nodes, read by the classes that use them
    btPoints = 152,    // PointCount pairs of doubles
    btCustomStream = 153,
    btBitmap = 154,   // a whole BMP file
    btChildren = 155, // count, then each child's record with its length before it
    btBaseEnd = 180,  // the marker string FigureBaseEnd
    btInfo = 181,
    btCName = 182,
    btPictureFile = 183,
    btRotationAngle = 220,
    btAngle = 221,
    btRadius = 222,
    btHatchSpacing = 223,
};

// Reads one record at the stream's position. Null when the class is not
// registered (only the class name is consumed then), and null as well for a
// figure that lies nowhere: a point that is no finite number, or an extent
// that is not finite (huge values that overflow as the figure is measured).
// Children and members that lie nowhere are left out of the figure read the
// same way. A figure copied by Clone is taken as it is.
std::unique_ptr<TFigure> ReadFigure(TStream& stream, TLayer* layer, TDrawingServices* drawing,
                                    bool inDrawing);
// The same from a view stream, as records read where they lie are.
std::unique_ptr<TFigure> ReadFigure(TViewStream& stream, TLayer* layer, TDrawingServices* drawing,
                                    bool inDrawing);

// Restores Figure in place from its record (an undo copy): the class name is
// read and discarded, then Name, the base and the class section.
void ReloadFigure(TFigure& figure, TStream& stream);

// Lets old line pattern records that embed a figure record read it through
// ReadFigure (done by RegisterBaseFigureClasses).
void InstallPatternFigureReader();

// The figure's whole record.
std::vector<uint8_t> FigureRecordBytes(TFigure& figure);

// About how many bytes the figure's record behind its length takes (a little
// more for most classes): for a writer to make room for many records at once.
size_t FigureRecordSizeHint(const TFigure& figure);

// About how many bytes the records of all Figures take: their hints summed,
// in a large drawing over a sample of its figures and scaled to the whole
// (a save whose records outgrow the guess grows its buffer once more).
size_t FigureRecordsRoom(const TOwnedFigureList& figures);

// A record behind its 4-byte length, as drawing files, block files and
// children blocks keep them. The record is written straight into Stream
// and its length patched in behind it (Stream must be able to seek back);
// a record longer than a length can say raises EWriteError.
void WriteFigureRecord(TFigure& figure, TStream& stream);
// Reads a record behind its 4-byte length at the position (the length is
// checked against what is left) without copying it, and leaves the position
// after it whatever the record's class section read. Null as ReadFigure gives
// it.
std::unique_ptr<TFigure> ReadFigureRecord(TStream& stream, TLayer* layer, TDrawingServices* drawing,
                                          bool inDrawing);

} // namespace orvane
