#pragma once
// Small free routines shared by the figures and the drawing: the folder
// settings, the preview picture of a drawing file, the resolution of a BMP
// file, figure ids, shift-state masks, the input and folder dialogs, and
// string splitting.

#include "platform/Bitmap.h"
#include "platform/ShiftState.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace orvane {

class TStream;

using TStringArray = std::vector<std::string>;

// ---- settings ---------------------------------------------------------------

// Writes the string value Name under Key (the program's settings key when
// Key is empty), per user. Every failure is ignored.
void WriteRegistryString(const std::string& name, const std::string& value, const std::string& key = {});
// Reads the string value Name from the same place into Value; Value is left
// as it was when there is no such value. Every failure is ignored.
void ReadRegistryString(const std::string& name, std::string& value, const std::string& key = {});

// ---- files --------------------------------------------------------------------

// The largest preview picture read from a drawing file.
constexpr int64_t MaxPreviewPixels = int64_t(4096) * 4096;

// The preview picture at the head of a native drawing file, or a null image
// when the file is not a drawing, has no preview first, or the preview is
// malformed. A file that cannot be opened raises EFOpenError.
QImage ReadDrawingPreviewImage(const std::string& fileName);
// The same from a stream positioned at the head of a drawing file.
QImage ReadDrawingPreviewImage(TStream& stream);
inline std::unique_ptr<TBitmap> LoadDrawingPreview(const std::string& fileName)
{
    QImage image = ReadDrawingPreviewImage(fileName);
    return image.isNull() ? nullptr : std::make_unique<TBitmap>(std::move(image));
}

// The horizontal resolution of a BMP file in dots per inch, 0 when the file is
// not a BMP file or keeps no resolution. Reads the headers only. A file that
// cannot be opened raises EFOpenError.
int GetBitmapFileDPI(const std::string& fileName);

// ---- ids and shift masks --------------------------------------------------------

// A new figure id from the time of day and a pseudo-random number; not unique.
int NewRandomId();

// Shift state and the integer mask (1 Shift, 2 Ctrl, 4 Alt, 8 left, 16 right,
// 32 middle button, 64 double click): bits 1 and 2 exchanged.
int ShiftStateToInt(TShiftState shift);
TShiftState IntToShiftState(int mask);

// ---- dialogs ----------------------------------------------------------------------

// The folder chooser; Path is the chosen folder or empty.
void BrowseForFolder(const std::string& title, std::string& path);
bool InputFloat(const std::string& caption, const std::string& prompt, double& value);
bool InputInteger(const std::string& caption, const std::string& prompt, int& value);
bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text);

// ---- strings ----------------------------------------------------------------------

// Appends the items of Text separated by the first character of Separator;
// carriage returns become blanks. Returns the number of items appended.
int SplitString(const std::string& text, TStringArray& items, const std::string& separator);
// Items[0] := the command word; then the arguments separated by "," or " ".
// Returns the number of arguments, -1 for an empty text.
int SplitCommand(const std::string& text, TStringArray& items);
// Text without every character other than 0-9, a-z and A-Z.
void AlphaNumOnly(const std::string& text, std::string& result);
// The number in Text (with the locale's decimal separator), or Default.
double StrToFloatDefault(const std::string& text, double defaultValue);

} // namespace orvane
