#pragma once
// Texts of the CAD model: single-line text (TEXT), attribute definitions and
// attributes (ATTDEF, ATTRIB) and multiline text (MTEXT). A text is measured
// through the converter's text measure to get its box, and resolves its
// alignment into the position of its top-left corner. A multiline text is an
// insert of a private block holding one text per run of characters; the runs
// come from its formatting codes, wrapped at the reference width.
//
// Text bytes stay as read from the file; characters given by code point
// (\U+XXXX) make a text wide: its characters are then held as code points.

#include "plugins/cadimport/Insert.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::cad {

// The font a CAD text is measured and drawn with. Height and Width are the
// cell height and the character width in the units a measure is asked in
// (0: the face's own width).
struct TTextFont {
    std::string Name = "Arial";
    int32_t Color = clByLayer;
    int Height = 0;
    int Width = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

struct TTextSize {
    double cx = 0;
    double cy = 0;
};

// Measures texts: the program measures with the screen's font metrics, the
// tests and the headless tools with fixed advances.
class TTextMeasure {
public:
    virtual ~TTextMeasure() = default;
    // Text as its bytes.
    virtual TTextSize Extent(const TTextFont& font, std::string_view text) = 0;
    // Text as code points.
    virtual TTextSize WideExtent(const TTextFont& font, std::u32string_view text) = 0;
};

// Every character advances by the font's width (half its height when the
// width is 0) and is as high as the font.
class TFixedAdvanceMeasure : public TTextMeasure {
public:
    TTextSize Extent(const TTextFont& font, std::string_view text) override;
    TTextSize WideExtent(const TTextFont& font, std::u32string_view text) override;
};

// The measure a converter uses when it is given none.
TTextMeasure& DefaultTextMeasure();

class TMText;

// The rest of a multiline string still to be split into runs. Runs take
// characters from its front and a wrapped run puts its characters back, so
// the string keeps room in front of what is left instead of moving it.
class TMTextRest {
public:
    explicit TMTextRest(std::string text) : buf_(std::move(text)) {}
    std::string_view View() const { return std::string_view(buf_).substr(pos_); }
    bool Empty() const { return pos_ >= buf_.size(); }
    char Front() const { return buf_[pos_]; }
    std::string_view Take(size_t n);
    // Up to the next ';', which goes too; nothing when there is none.
    std::string Token();
    void Prepend(std::string_view text);
    // Everything taken since the last call.
    std::string TakeTaken() { return std::exchange(taken_, std::string()); }

private:
    std::string buf_;
    size_t pos_ = 0;
    std::string taken_;
};

class TText : public TCustomVertex {
public:
    TText();
    ~TText() override;
    void GetBox(TBox& box) override;
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    std::string GetEntityName(const TConverter& converter) const override;
    void SetColor(int32_t color) override { Font.Color = color; }
    bool OwnColor(int32_t& color) const override
    {
        color = Font.Color;
        return true;
    }
    const char* ClassRecordName() const override { return "TEXT"; }

    // Stores Value with the DXF special characters replaced.
    void SetText(std::string_view value);
    void SetStyle(TStyle* style);
    void SetOblique(float degrees);
    void SetFlags(int flags);
    bool HasAlignPoint() const;
    // The base point the alignment is taken from and the offsets of the
    // top-left corner from it, for a text W wide and H high.
    void GetTextOrigin(TPoint& base, double& dx, double& dy, double& width, double& height);
    // Sets Text and, once the text belongs to a loaded drawing, its box
    // and origin.
    void MeasureText(std::string_view text);
    // Takes the leading codes and the run of characters after them from the
    // multiline string Rest (already replaced as SetText does).
    void ParseRun(TMTextRest& rest, TText* previous);
    std::string StyleFontName() const;
    // Whether the text has characters to show.
    bool HasCharacters() const;

    bool Backward = false;
    TBox TextBox = EmptyBox();
    TTextFont Font;
    uint8_t HAlign = 0;
    float Height = 0;
    bool HasWideText = false;
    std::unique_ptr<TMText> MText;
    float ObliqueAngle = 0;
    TPoint AlignPoint;
    float Rotation = 0;
    float WidthFactor = 1.0f;
    TPoint ExtrusionDir{0, 0, 1};
    TPoint Origin;
    TStyle* Style = nullptr;
    std::string Text;
    std::u32string WideText;
    bool UpsideDown = false;
    uint8_t VAlign = 0;
    bool TrueTypeFont = false;

private:
    void DecodeCodePoints();
};

class TAttdef : public TText {
public:
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    std::string GetEntityName(const TConverter& converter) const override;
    const char* ClassRecordName() const override { return "ATTDEF"; }

    std::string Tag;
    int AttFlags = 0;
};

class TAttrib : public TAttdef {
public:
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "ATTRIB"; }
};

class TMText : public TInsert {
public:
    TMText();
    ~TMText() override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    std::string GetEntityName(const TConverter& converter) const override;
    const char* ClassRecordName() const override { return "MTEXT"; }

    std::string TextChunks;
    int Attachment = 0;
    float MTextHeight = 0;
    TPoint Direction;
    float LineSpacing = 0;
    float RefWidth = 0;
    std::string Contents;

private:
    std::unique_ptr<TBlock> FBlock;
    // Group 101 opens the embedded object that later releases append (its
    // columns and frame): its groups 10, 11, 40, 41 ... have meanings of
    // their own and are not the text's.
    bool FInEmbeddedObject = false;
};

// Writes each code point of Text as UTF-8 (tests and messages).
std::string CodePointsToUtf8(std::u32string_view text);

} // namespace orvane::cad
