/*
 * Turns text records into measured, positioned runs of characters. ReadProperty stores one group
 * at a time; Loaded, which needs the groups in place, then decodes code points, measures the text
 * and has GetTextOrigin resolve its alignment. A text with certain codes or a tilted extrusion
 * hands its display to a TMText of its own. TMText::Loaded lets ParseRun cut runs off one shared
 * TMTextRest, loads each run as a TText to learn its box, and puts back runs that pass the
 * reference width. The finished runs stay in a private block, whose base point expresses the
 * attachment.
 */
#include "plugins/cadimport/Text.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/PenLines.h"
#include "platform/Round.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace orvane::cad {

namespace {

// X and Y of an alignment point or a direction that the file did not give.
const float NotGiven = std::bit_cast<float>(0xD6AAAA00u);

const TPoint DefaultExtrusion{0, 0, 1};

// The face a style gives its texts (a style made on demand has not worked
// its face out yet).
std::string StyleFace(const TStyle& style)
{
    // The face name wins, then the font file without its extension: "romans.shx" gives "romans",
    // while a file name with no dot, such as "txt", gives "Arial". The last line also cuts an
    // extension off the face name itself.
    std::string face = style.FaceName;
    if (face.empty()) {
        const size_t dot = style.FontFile.find('.');
        face = dot == std::string::npos ? "Arial" : style.FontFile.substr(0, dot);
    }
    return face.substr(0, face.find('.'));
}

// The pattern must already be lower case, since only the text's characters are folded. The
// position must not exceed the text's length, or the unsigned subtraction would wrap round.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view pattern)
{
    if (text.size() - at < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != pattern[i])
            return false;
    }
    return true;
}

// Replaces every Pattern (lower case; matched ignoring ASCII case) until
// none is left.
void ReplaceAllNoCase(std::string& text, std::string_view pattern, std::string_view by)
{
    // None of the replacements passed in holds a '%', so each pass that changes something leaves
    // fewer of them and the loop ends. The last pass changes nothing, unless no '%' is left to
    // look for.
    for (;;) {
        if (text.find('%') == std::string::npos)
            return;
        std::string out;
        bool changed = false;
        for (size_t i = 0; i < text.size();) {
            if (StartsWithNoCase(text, i, pattern)) {
                out += by;
                i += pattern.size();
                changed = true;
            } else {
                out += text[i++];
            }
        }
        text = std::move(out);
        if (!changed)
            return;
    }
}

// Hex digits as a number, or -1 when they are none.
long HexNumber(std::string_view digits)
{
    // The whole input must be digits: "22G5" stops at the G and gives -1, as does an empty string.
    // Callers pass at most four digits, so the value always fits a long.
    unsigned value = 0;
    const char* end = digits.data() + digits.size();
    const auto [at, ec] = std::from_chars(digits.data(), end, value, 16);
    return digits.empty() || ec != std::errc() || at != end ? -1 : long(value);
}

bool IsBlank(std::string_view text)
{
    return TrimBlanks(text).empty();
}

} // namespace

// ---- TMTextRest ----

std::string_view TMTextRest::Take(size_t n)
{
    // Asking for more than is left yields what there is, so callers check the length they got. The
    // view points into the buffer and is good only until Prepend changes it.
    n = std::min(n, buf_.size() - pos_);
    const std::string_view taken = std::string_view(buf_).substr(pos_, n);
    taken_ += taken;
    pos_ += n;
    return taken;
}

// The token is copied before Take moves on, and the ';' is consumed but not returned. With no ';'
// left nothing is consumed, so the characters after the code remain as ordinary text.
std::string TMTextRest::Token()
{
    const std::string_view rest = View();
    const size_t semi = rest.find(';');
    if (semi == std::string_view::npos)
        return {};
    std::string token(rest.substr(0, semi));
    Take(semi + 1);
    return token;
}

// Writes the text just before the read position, over characters already taken. The text must not
// be a view into this buffer, which may be reallocated here. The record of taken characters is
// left alone.
void TMTextRest::Prepend(std::string_view text)
{
    // When the space in front is too small, it grows by at least the length of what remains, so
    // many small put-backs do not each move the whole string. Putting back 5 characters at
    // position 2 with 100 left adds 116 blanks in front.
    if (pos_ < text.size()) {
        const size_t room = std::max(text.size(), buf_.size() - pos_) + 16;
        buf_.insert(0, room, ' ');
        pos_ += room;
    }
    pos_ -= text.size();
    std::copy(text.begin(), text.end(), buf_.begin() + std::ptrdiff_t(pos_));
}

// ---- measuring ----

TTextSize TFixedAdvanceMeasure::Extent(const TTextFont& font, std::string_view text)
{
    // Counts bytes, so a character stored in two bytes advances twice; WideExtent counts code
    // points instead.
    const double advance = font.Width != 0 ? font.Width : font.Height / 2.0;
    return {advance * double(text.size()), double(font.Height)};
}

TTextSize TFixedAdvanceMeasure::WideExtent(const TTextFont& font, std::u32string_view text)
{
    const double advance = font.Width != 0 ? font.Width : font.Height / 2.0;
    return {advance * double(text.size()), double(font.Height)};
}

TTextMeasure& DefaultTextMeasure()
{
    static TFixedAdvanceMeasure measure;
    return measure;
}

namespace {

// The size of a text measured at cell height 160, its width squeezed or
// stretched by its width factor unless it names an outline font.
TTextSize TextExtent(TConverter& c, TText& text)
{
    TTextMeasure& measure = c.TextMeasure ? *c.TextMeasure : DefaultTextMeasure();
    // A width factor of 1 asks for characters 64 wide in a cell 160 high. Width 0 leaves the face
    // its own width, so WidthFactor does not affect the measured width of a run that named an
    // outline font.
    text.Font.Height = 160;
    text.Font.Width = text.TrueTypeFont ? 0 : Round(double(text.WidthFactor) * 64);
    return text.HasWideText ? measure.WideExtent(text.Font, text.WideText) : measure.Extent(text.Font, text.Text);
}

} // namespace

// The lead byte holds the bits above the six-bit groups that follow. U+2205 takes the three-byte
// branch and becomes E2 88 85.
std::string CodePointsToUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---- TText ----

TText::TText()
{
    // Marks the alignment point as absent. HasAlignPoint compares with this value exactly, which
    // works because it is assigned and not computed.
    AlignPoint.X = AlignPoint.Y = NotGiven;
}

TText::~TText() = default;

void TText::SetText(std::string_view value)
{
    std::string s(value);
    // Some replacements are codes for later steps: "%%u" becomes \L, which makes TText::Loaded use
    // a TMText, and "%%c12" becomes "\U+220512", of which only the first four digits belong to the
    // code.
    static const std::pair<std::string_view, std::string_view> Rules[] = {
        {"%%d", "\xB0"},  {"%%p", "\xB1"}, {"%%u", "\\L"},  {"%%127", "?"},     {"%%128", "\x88"},
        {"%%176", "\xB0"}, {"%%179", "?"}, {"%%220", "U"}, {"%%c", "\\U+2205"},
    };
    for (const auto& [pattern, by] : Rules)
        ReplaceAllNoCase(s, pattern, by);
    if (s == "n")
        s = "\\U+2205";
    Text = std::move(s);
}

// The style is referenced, not owned. A null style leaves the current font name in place.
void TText::SetStyle(TStyle* style)
{
    Style = style;
    if (style)
        Font.Name = StyleFace(*style);
}

// The slant is drawn from the font's italic face from 10 degrees on, to either side: -15 sets
// Italic, 9.5 clears it.
void TText::SetOblique(float degrees)
{
    ObliqueAngle = degrees;
    Font.Italic = std::fabs(degrees) >= 10;
}

void TText::SetFlags(int flags)
{
    Backward = (flags & 2) != 0;
    UpsideDown = (flags & 4) != 0;
}

bool TText::HasAlignPoint() const
{
    return AlignPoint.X != NotGiven && AlignPoint.Y != NotGiven;
}

std::string TText::StyleFontName() const
{
    return Style ? Style->FontFile : Font.Name;
}

// A narrow text of blanks counts as empty, but a wide text counts as soon as it holds one code
// point, even a blank.
bool TText::HasCharacters() const
{
    if (HasWideText)
        return !WideText.empty();
    return !IsBlank(Text);
}

void TText::GetBox(TBox& box)
{
    if (WidthFactor != 0 && HasCharacters())
        box = TextBox;
    else
        box = EmptyBox();
}

// When a TMText stands in for this text, its runs are visited and this text itself is not passed
// to the procedure.
void TText::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    if (!IsInView(c))
        return;
    if (MText)
        MText->Iterate(c, proc, userData);
    else
        proc(userData, *this);
}

// The base class sees each group first. Values are only stored here, because the style, alignment
// and size can be combined only once the record is complete.
void TText::ReadProperty(TConverter& c)
{
    TCustomVertex::ReadProperty(c);
    switch (c.Code()) {
    case 1:
        SetText(c.Value());
        break;
    case 7:
        SetStyle(c.GetStyle(c.Value()));
        break;
    case 40:
        Height = float(c.FloatValue());
        break;
    case 41:
        WidthFactor = float(c.FloatValue());
        break;
    case 50:
        Rotation = float(c.FloatValue());
        break;
    case 51:
        SetOblique(float(c.FloatValue()));
        break;
    case 62:
        if (Font.Color >= 0)
            Font.Color = ColorFromIndex(c.IntValue());
        break;
    case 71:
        SetFlags(c.IntValue());
        break;
    case 72:
        HAlign = uint8_t(c.IntValue());
        break;
    case 73:
        VAlign = uint8_t(c.IntValue());
        break;
    default:
        if (!ReadCoordinate(c, 11, AlignPoint))
            ReadCoordinate(c, 210, ExtrusionDir);
        break;
    }
}

std::string TText::GetEntityName(const TConverter& converter) const
{
    return TEntity::GetEntityName(converter) + " " + Text;
}

// Used for a text shown without a TMText. "A\U+00B5" becomes two code points; four characters that
// are not hex digits become one '?', and a code cut short by the end of the text is kept as plain
// characters. Text keeps the original codes, so the entity's name still shows them.
void TText::DecodeCodePoints()
{
    // A character given by its code point makes the whole text wide: the
    // bytes around it are taken as they are (ASCII, or Latin-1 above it).
    if (Text.find("\\U+") == std::string::npos)
        return;
    std::u32string wide;
    bool decoded = false;
    for (size_t i = 0; i < Text.size();) {
        if (Text.compare(i, 3, "\\U+") == 0 && Text.size() - i >= 7) {
            const long cp = HexNumber(std::string_view(Text).substr(i + 3, 4));
            wide += cp < 0 ? U'?' : char32_t(cp);
            i += 7;
            decoded = true;
        } else {
            wide += char32_t(static_cast<unsigned char>(Text[i]));
            ++i;
        }
    }
    if (!decoded)
        return;
    WideText = std::move(wide);
    HasWideText = true;
}

void TText::Loaded(TConverter& c)
{
    if (!Style)
        SetStyle(c.GetStyle("STANDARD"));
    // Mirrored both ways is the same as a half turn: 30 becomes 210, and 200 becomes 20.
    if (Backward && UpsideDown)
        Rotation = Rotation > 180 ? Rotation - 180 : Rotation + 180;
    c.CountTextBytes(Text);
    // The check for wide text also stops recursion: a run made by TMText::Loaded may hold codes
    // such as \U+2205 in Text, but it is wide by then. Narrow runs end before a backslash, so they
    // cannot get here with a code either.
    if (!HasWideText && (ExtrusionDir != DefaultExtrusion || Text.find("\\U+2205") != std::string::npos ||
                         Text.find("\\L") != std::string::npos)) {
        // Shown through a multiline text, which carries the extrusion and
        // handles the codes.
        MText = std::make_unique<TMText>();
        if (c.OnCreate)
            c.OnCreate(c, *MText);
        MText->Point = Point;
        MText->ExtrusionDir = ExtrusionDir;
        MText->SetRotation(Rotation);
        MText->InsertColor = Font.Color;
        MText->MTextHeight = Height;
        // A value of this code's own, beyond the nine DXF attachments: TMText::Loaded places the
        // base point for it from the text height, as a single-line text needs.
        MText->Attachment = 10;
        MText->Contents = Text;
        MText->Layer = Layer;
        MText->PaperSpace = PaperSpace;
        MText->Loaded(c);
        MText->GetBox(TextBox);
        return;
    }
    if (!HasWideText)
        DecodeCodePoints();
    // Without an alignment point the codes 72 and 73 have nothing to refer to, so the text falls
    // back to left and baseline at Point. This must come before measuring, or the marker value
    // would be used as a coordinate.
    if (!HasAlignPoint()) {
        HAlign = 0;
        VAlign = 0;
    }
    // MeasureText does nothing until the converter is set, so this line has to come before the
    // call.
    Converter = &c;
    MeasureText(Text);
    if (!Layer)
        Layer = c.GetLayer("0");
}

// The offsets lead from the base point to the top-left corner before rotation. Width and height
// are in and out: fitting between two points rescales them, and changes WidthFactor and possibly
// Height of the text as well.
void TText::GetTextOrigin(TPoint& base, double& dx, double& dy, double& width, double& height)
{
    dx = 0;
    dy = 0;
    base = HAlign != 0 || VAlign != 0 ? AlignPoint : Point;
    if (HAlign == 1 || HAlign == 4)
        dx = -width / 2;
    else if (HAlign == 2)
        dx = -width;
    // Aligned (3) and fit (5) stretch the text to the distance between Point and AlignPoint. A
    // text 5 wide between points 10 apart gets a factor of 2: both modes double WidthFactor, and
    // aligned doubles Height too. The width test avoids dividing by zero.
    if (width > 0 && (HAlign == 3 || HAlign == 5)) {
        base = Point;
        const double e = std::hypot(double(AlignPoint.X) - Point.X, double(AlignPoint.Y) - Point.Y) / width;
        WidthFactor = float(WidthFactor * e);
        width *= e;
        if (HAlign == 3) {
            Height = float(Height * e);
            height *= e;
        }
    }
    // Baseline (0) puts the top 0.8 of the height above the base point, leaving 0.2 below it. The
    // values 3 to 5, which multiline runs use, leave the top at the base point.
    switch (VAlign) {
    case 0:
        dy = 0.8 * height;
        break;
    case 1:
        dy = height;
        break;
    case 2:
        dy = height / 2;
        break;
    default:
        break;
    }
    if (HAlign == 4)
        dy = height / 2;
}

void TText::MeasureText(std::string_view text)
{
    if (!Converter)
        return;
    TextBox = TBox{};
    // A caller passing the text's own string skips the copy. A prefix must come from another
    // buffer: one that starts at Text's own data would not shorten it.
    if (Text.data() != text.data())
        Text = std::string(text);
    const TTextSize size = TextExtent(*Converter, *this);
    // The cell is measured 160 high and divided by 100, so a text is 1.6 times its Height. With
    // the fixed measure, three characters at Height 2.5 and width factor 1 are 3 * 64 * 2.5 / 100
    // = 4.8 wide and 4 high.
    double w = size.cx * Height / 100;
    double h = size.cy * Height / 100;
    TPoint base;
    double dx = 0, dy = 0;
    GetTextOrigin(base, dx, dy, w, h);
    // The box is built around the base point as if that were zero, then turned, then moved. Moving
    // it first would turn it about the drawing's origin.
    TBox box = MakeBox(float(dx), float(dy), 0, float(dx + w), float(dy - h), 0);
    // Huge angles are reduced first: the rotation stays exact.
    const double angle = ReduceDegrees(Rotation);
    const TPoint corner = RotatePointZ(MakePoint2D(dx, dy), angle);
    Origin = MakePoint3D((long double)base.X + corner.X, (long double)base.Y + corner.Y, base.Z);
    RotateBox(box, angle);
    OffsetBox(box, base.X, base.Y, base.Z);
    TextBox = box;
}

// Consumes at least one character when the rest is not empty, which TMText::Loaded relies on to
// finish. Codes change this run only; the caller sets the starting height, font and position
// before each call. Unknown codes are dropped with their letter.
void TText::ParseRun(TMTextRest& s, TText* previous)
{
    // Forgets what earlier runs took, so that the record read at the end covers this run alone.
    s.TakeTaken();
    while (!s.Empty() && s.Front() == '\\') {
        s.Take(1);
        std::string_view letter = s.Take(1);
        const char code = letter.empty() ? '\0' : char(UpperAscii(letter)[0]);
        switch (code) {
        case '$':
            if (previous) {
                Height = previous->Height;
                Font = previous->Font;
                Point.X = previous->Point.X;
                Point.Y = Point.Y - Height;
            }
            break;
        case 'A': {
            const std::string token = s.Token();
            // In a run this value does not move the top; it only decides how far a later \H code
            // shifts it.
            VAlign = token == "1" ? 4 : token == "2" ? 5 : 3;
            break;
        }
        case 'C': {
            const long double v = StrToFloatDefault(s.Token(), 0);
            // Fractions and numbers too large to convert to an int are read as index 0.
            const int index = v == std::floor(v) && std::fabs(v) < 1e6 ? int(v) : 0;
            Font.Color = ColorFromIndex(index);
            break;
        }
        case 'F': {
            const std::string token = s.Token();
            const size_t bar = token.find('|');
            const std::string name = token.substr(0, bar);
            if (name.empty())
                break;
            // A .shx name keeps the style's face, but the flags after the bars still count.
            // "Arial|b1|i0" selects Arial in bold.
            if (LowerAscii(name).find(".shx") == std::string::npos) {
                Font.Name = name;
                TrueTypeFont = true;
            }
            for (size_t at = bar; at != std::string::npos;) {
                const size_t next = token.find('|', at + 1);
                const std::string part = UpperAscii(token.substr(at + 1, next == std::string::npos ? next : next - at - 1));
                if (part == "B1")
                    Font.Bold = true;
                else if (part == "I1")
                    Font.Italic = true;
                at = next;
            }
            break;
        }
        case 'H': {
            std::string token = s.Token();
            if (token.empty())
                break;
            bool relative = false;
            if (token.back() == 'x' || token.back() == 'X') {
                token.pop_back();
                relative = true;
            }
            if (previous)
                Height = previous->Height;
            // An unreadable number keeps the height as it is. With Height 2.5, "2x" gives 5, a
            // difference of 2.5: the top rises by 2.5 for alignment 3, by 1.25 for 4, and stays
            // for 5.
            double value = double(StrToFloatDefault(token, Height));
            if (relative)
                value *= Height;
            const double d = value - Height;
            if (VAlign == 3)
                Point.Y = float(Point.Y + d);
            else if (VAlign == 4)
                Point.Y = float(Point.Y + d / 2);
            Height = float(value);
            break;
        }
        case 'L':
            Font.Underline = true;
            break;
        case 'M': {
            // Two bytes given as four hex digits go back to the front, to be read as ordinary
            // characters of the run. An unreadable byte becomes a blank.
            if (s.Take(2) != "+2")
                break;
            std::string bytes;
            for (int i = 0; i < 2; ++i) {
                const long b = HexNumber(s.Take(2));
                bytes += b < 0 ? ' ' : char(b);
            }
            s.Prepend(bytes);
            break;
        }
        case 'P':
            Point.X = 0;
            // A line is as far down as a text is high, 160 / 100 of Height, so successive lines
            // touch without overlapping.
            Point.Y = float(Point.Y - Height * 1.6);
            break;
        case 'S':
            Point.Y = float(Point.Y + Height);
            break;
        case 'U': {
            // A character by its code point, in the text's own font.
            const std::string_view code = s.Take(5);
            if (code.size() == 5 && code[0] == '+') {
                const long cp = HexNumber(code.substr(1));
                WideText += cp < 0 ? U'?' : char32_t(cp);
            }
            break;
        }
        case 'W':
            s.Token();
            break;
        default:
            break;
        }
    }
    // A wide run ends with its codes; plain characters after them form the next run. Text receives
    // the codes as taken, so that putting the run back lets them be parsed again.
    if (!WideText.empty()) {
        // The codes stand for the run's characters.
        HasWideText = true;
        Text = s.TakeTaken();
    } else {
        const std::string_view view = s.View();
        const size_t n = std::min(view.find('\\'), view.size());
        Text = std::string(view.substr(0, n));
        s.Take(n);
    }
}

// ---- TAttdef, TAttrib ----

void TAttdef::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 2:
        Tag = std::string(c.Value());
        break;
    case 70:
        AttFlags = c.IntValue();
        break;
    // For an attribute, group 73 is the field length and 74 the vertical alignment, so 73 must not
    // reach TText, which would take it as the alignment.
    case 73:
        break;
    case 74:
        VAlign = uint8_t(c.IntValue());
        break;
    default:
        TText::ReadProperty(c);
        break;
    }
}

std::string TAttdef::GetEntityName(const TConverter& converter) const
{
    std::string name = TText::GetEntityName(converter);
    // The tag goes after the first blank, the one TText puts before its text if the entity name
    // has none, giving "NAME TAG = text".
    const size_t blank = name.find(' ');
    if (blank != std::string::npos)
        name.insert(blank + 1, Tag + " = ");
    return name;
}

void TAttdef::Loaded(TConverter& c)
{
    TText::Loaded(c);
    if (AttFlags & 1)
        Visible = false;
}

void TAttrib::Loaded(TConverter& c)
{
    TText::Loaded(c);
    // An invisible attribute also loses its characters, so GetBox reports an empty box for it.
    if (AttFlags & 1) {
        Visible = false;
        Text.clear();
        WideText.clear();
        HasWideText = false;
    }
}

// ---- TMText ----

TMText::TMText() : FBlock(std::make_unique<TBlock>())
{
    Direction.X = Direction.Y = NotGiven;
    Block = FBlock.get();
}

TMText::~TMText()
{
    // FBlock is destroyed before the TInsert base, which must not be left holding a pointer to it.
    Block = nullptr;
}

void TMText::ReadProperty(TConverter& c)
{
    if (FInEmbeddedObject)
        return;
    switch (c.Code()) {
    case 101:
        FInEmbeddedObject = true;
        break;
    case 1:
        // Long contents arrive as group 3 pieces followed by the last piece in group 1, so
        // Contents is set only when group 1 comes.
        Contents = TextChunks + std::string(c.Value());
        break;
    case 3:
        TextChunks += c.Value();
        break;
    // These groups mean something else in an insert, where 2 is the block name and 42 and 43 are
    // scales, so they are kept from TInsert.
    case 2:
    case 42:
    case 43:
    case 72:
    case 73:
        break;
    case 40:
        MTextHeight = float(c.FloatValue());
        break;
    case 41:
        RefWidth = float(c.FloatValue());
        break;
    case 44:
        LineSpacing = float(c.FloatValue());
        break;
    case 71:
        Attachment = c.IntValue();
        break;
    default:
        if (!ReadCoordinate(c, 11, Direction))
            TInsert::ReadProperty(c);
        break;
    }
}

std::string TMText::GetEntityName(const TConverter& converter) const
{
    return TInsert::GetEntityName(converter) + " " + Contents;
}

void TMText::Loaded(TConverter& c)
{
    // Loading again (a box asked for before the runs existed) starts over.
    FBlock->ClearChildren();
    FBlock->Complete = false;
    FBlock->PendingCount = -1;
    Block = FBlock.get();
    PendingName.clear();
    // A given direction vector overrides the rotation: (0, 1) sets 90 degrees.
    if (Direction.X != NotGiven && Direction.Y != NotGiven)
        SetRotation(float(RadToDeg(std::atan2((long double)Direction.Y, (long double)Direction.X))));

    std::string s;
    s.reserve(Contents.size());
    for (const char ch : Contents)
        if (ch != '{' && ch != '}')
            s += ch;
    TText replacer;
    replacer.SetText(s);
    TMTextRest rest(std::move(replacer.Text));

    // Wrapping measures a run again for every word it moves to the next
    // line; what it may measure in all is bounded by the text's length, so
    // a long text of short words cannot take quadratic time. Past that,
    // runs are kept as they come.
    int64_t measureBudget = int64_t(rest.View().size()) * 64 + (int64_t(1) << 20);
    double x = 0, y = 0;
    TText* previous = nullptr;
    bool rewrapped = false;
    while (!rest.Empty()) {
        auto* t = new TText;
        if (c.OnCreate) {
            // Until AddEntity accepts the run nobody else owns it, so it is deleted by hand if the
            // callback throws or the block refuses it.
            try {
                c.OnCreate(c, *t);
            } catch (...) {
                delete t;
                throw;
            }
        }
        if (!FBlock->AddEntity(t)) {
            delete t;
            break;
        }
        t->SetStyle(c.GetStyle("STANDARD"));
        t->Layer = Layer;
        t->Height = MTextHeight;
        t->VAlign = 3;
        t->Point = t->AlignPoint = MakePoint(float(x), float(y), 0);
        t->Font.Color = InsertColor;
        t->ParseRun(rest, previous);
        // A run has a vertical alignment other than 0, so GetTextOrigin measures from AlignPoint.
        // It has to follow the moves ParseRun made to Point.
        t->AlignPoint = t->Point;
        t->PaperSpace = PaperSpace;
        const bool wraps = RefWidth > 0 && !rewrapped && measureBudget > 0;
        // Where the run would be split: after its first blank, unless that
        // ends it.
        size_t p = 0;
        if (wraps && !t->HasWideText) {
            const size_t blank = t->Text.find(' ');
            if (blank != std::string::npos && blank + 1 < t->Text.size())
                p = blank + 1;
        }
        // A long run that will be split is known by a prefix that already
        // reaches beyond the width: the rest of a paragraph is not measured
        // again for each of its words.
        bool overflows = false;
        // With the first blank ending at 6, a run of 300 characters is tried at 28, 56, 112 and
        // 224 characters, stopping at the first that is too wide. If none is, the full run is
        // measured below.
        const size_t firstPrefix = 2 * p + 16;
        if (p > 0 && t->Text.size() > 2 * firstPrefix) {
            // MeasureText overwrites Text with the prefix, so the whole string is held aside and
            // put back afterwards. The converter is set for these calls because Loaded has not run
            // yet.
            const std::string whole = std::move(t->Text);
            t->Converter = &c;
            for (size_t len = firstPrefix; len < whole.size() && !overflows; len *= 2) {
                t->MeasureText(std::string_view(whole).substr(0, len));
                measureBudget -= int64_t(len);
                overflows = t->TextBox.Right > RefWidth;
            }
            t->Converter = nullptr;
            t->Text = whole;
        }
        if (!overflows) {
            t->Loaded(c);
            measureBudget -= int64_t(t->HasWideText ? t->WideText.size() : t->Text.size()) + 1;
            overflows = wraps && t->TextBox.Right > RefWidth;
        }
        // A single word already at the left edge is kept even if it is too wide, since a new line
        // would not help and the loop would not end.
        if (overflows && (p > 0 || t->TextBox.Left > 0)) {
            // The run goes back in front of what is left, split after its
            // first word or moved to a new line.
            std::string back = t->Text;
            if (p > 0)
                back.insert(p, "\\ ");
            else
                back.insert(0, "\\P");
            rest.Prepend(back);
            FBlock->Children.pop_back();
            delete t;
            // A run moved to a new line is kept wherever it then lands:
            // codes after the new line may put it back where it was.
            rewrapped = p == 0;
            continue;
        }
        rewrapped = false;
        // The next run starts at this one's top-right corner, unless its own codes move it.
        x = t->TextBox.Right;
        y = t->TextBox.Top;
        previous = t;
    }

    // The remaining attachments are centred or right-aligned. Runs in sequence with exactly the
    // same top count as one line and move together. With a reference width of 10 and a last run
    // ending at 7, a line moves by 3, or by 1.5 when centred; a line that is too wide stays.
    if (RefWidth > 0 && Attachment != 0 && Attachment != 1 && Attachment != 4 && Attachment != 7) {
        const bool halve = Attachment == 2 || Attachment == 5 || Attachment == 8;
        auto& runs = FBlock->Children;
        for (size_t first = 0; first < runs.size();) {
            const float top = static_cast<TText*>(runs[first])->TextBox.Top;
            size_t last = first;
            while (last + 1 < runs.size() && static_cast<TText*>(runs[last + 1])->TextBox.Top == top)
                ++last;
            double shift = double(RefWidth) - static_cast<TText*>(runs[last])->TextBox.Right;
            if (halve)
                shift /= 2;
            if (shift > 0) {
                for (size_t i = first; i <= last; ++i) {
                    auto* run = static_cast<TText*>(runs[i]);
                    // Point, Origin and the box move by the same amount, because the run is not
                    // measured again after this.
                    run->Point.X = float(run->Point.X + shift);
                    run->Origin.X = float(run->Origin.X + shift);
                    OffsetBox(run->TextBox, float(shift), 0, 0);
                }
            }
            first = last + 1;
        }
    }

    FBlock->Complete = false;
    FBlock->Loaded(c);
    FBlock->PendingCount = 0;
    TBox box = FBlock->Box;
    double w = RefWidth, h = 0;
    if (!IsBadBox(box)) {
        // The width is at least the reference width, matching the shift above: right-aligned runs
        // end at 10 for a reference width of 10, and the base point's X is 10 too, even if the
        // text is only 7 wide.
        w = std::max(double(box.Right) - box.Left, double(RefWidth));
        h = double(box.Top) - box.Bottom;
    }
    double bx = 0, by = 0;
    switch (Attachment) {
    case 2:
    case 5:
    case 8:
        bx = w / 2;
        break;
    case 3:
    case 6:
    case 9:
        bx = w;
        break;
    default:
        break;
    }
    // The first line starts with its top at 0 and lines run downwards, so the middle is at -h / 2
    // and the bottom at -h.
    switch (Attachment) {
    case 4:
    case 5:
    case 6:
        by = -h / 2;
        break;
    case 7:
    case 8:
    case 9:
        by = -h;
        break;
    // For one line of Height 2.5, which is 4 high, this gives -2 - 1.25 = -3.25, so the insertion
    // point lies 0.75 above the bottom of the cell.
    case 10:
        by = -h / 2 - MTextHeight / 2.0;
        break;
    default:
        break;
    }
    FBlock->BasePoint = MakePoint3D(bx, by, 0);
    TInsert::Loaded(c);
    // The runs are made: asking for the box never loads them again.
    Converter = nullptr;
}

} // namespace orvane::cad
