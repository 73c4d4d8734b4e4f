#pragma once
// Rich text: a formatted document with RTF in and out, over QTextDocument.
//
// The reader and writer cover what rich-text figures and the rich-text editor
// use: fonts (family and character set), sizes, bold, italic, underline,
// strike-out, sub- and superscript, text and highlight colours, the language
// of a run, paragraphs with alignment, indents and spacing, bullets and
// numbering (arabic, lower- and upper-case letters, with a start number).
// Everything else in an RTF stream (pictures, objects, tables, styles, fields'
// instructions, unknown destinations) is skipped. The reader takes hostile
// input: group nesting is bounded, every count is checked, garbage gives text
// or a clear error, never a crash.

#include <QFont>
#include <QTextDocument>
#include <QTextFormat>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QRectF;
class QTextBlock;
class QTextCursor;

namespace orvane {

// An RTF stream that cannot be read.
class ERichTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace RichTextMessages {
inline constexpr const char* NotRtf = "The data is not rich text";
inline constexpr const char* TooDeep = "The rich text is nested too deeply";
} // namespace RichTextMessages

// Properties that QTextDocument has no field for, kept on its formats.
enum TRichTextProperty {
    // QTextCharFormat: Windows language identifier of the run (int), e.g. 0x0409.
    rtpLanguage = QTextFormat::UserProperty + 1,
    // QTextCharFormat: Windows character set of the run's font (int), e.g. 161 Greek.
    rtpCharset = QTextFormat::UserProperty + 2,
    // QTextListFormat: the number of the list's first item (int, default 1).
    rtpListStart = QTextFormat::UserProperty + 3,
};

// Paragraph numbering kinds, as the rich-text editor numbers them.
enum TNumbering { nsNone = 0, nsBullet = 1, nsArabic = 2, nsLowerCase = 3, nsUpperCase = 4 };

// Turns bytes of a Windows code page into text. Answer false when the code
// page is not known; the reader then falls back to 1252.
using TCodePageDecoder = std::function<bool(int codePage, std::string_view bytes, QString& out)>;

// Installs the decoder for code pages other than 1252 (which the reader always
// knows); an empty function removes it. Set once at start-up.
void SetRtfCodePageDecoder(TCodePageDecoder decoder);

// Editing helpers of the rich-text editor, acting on the paragraphs that a
// cursor's selection touches (or the cursor's paragraph).
// Numbering kind and first number of a paragraph (nsNone, 1 outside lists).
TNumbering ParagraphNumbering(const QTextBlock& block);
int NumberingStart(const QTextBlock& block);
// Gives the paragraphs one new list of Kind (nsNone takes them out of lists),
// keeping the start number of the list the first of them was in.
void SetParagraphNumbering(QTextCursor& cursor, TNumbering kind);
// Sets the first number of the lists of the paragraphs.
void SetNumberingStart(QTextCursor& cursor, int start);
// Sets the language of the selected text (a Windows language identifier).
void SetTextLanguage(QTextCursor& cursor, int languageId);

// Windows code page of an RTF/GDI character set number (\fcharset); 0 when
// the set has none (symbol fonts).
int CharsetToCodePage(int charset);

// A font name as a font table keeps it: no characters that a table cannot
// carry back (controls, the separator ';', line and paragraph separators,
// object and non-characters), no spaces at either end. The reader keeps
// names so and the writer writes them so, so a name read back is the one
// written.
QString RtfFontName(const QString& name);

// Reads an RTF stream into Document, replacing what it held. Throws
// ERichTextError when the stream is not RTF or is nested too deeply; the
// document is then left as it was.
void ReadRtf(std::string_view rtf, QTextDocument& document);

// Writes Document as RTF (code page 1252 with \u escapes for the rest).
std::string WriteRtf(const QTextDocument& document);

// The rich-edit control of rich-text figures, without a window: it holds the
// document, takes it in and gives it out as RTF, and renders it into a
// rectangle.
class TRichEdit98 {
public:
    TRichEdit98();
    ~TRichEdit98();
    TRichEdit98(const TRichEdit98&) = delete;
    TRichEdit98& operator=(const TRichEdit98&) = delete;

    QTextDocument& Document() { return *document_; }
    const QTextDocument& Document() const { return *document_; }

    // Embedded OLE objects allowed (kept for the figure; objects in RTF
    // streams are skipped here).
    bool IncludeOLE = false;

    // Font of text that carries no font of its own.
    QFont DefaultFont() const { return document_->defaultFont(); }
    void SetDefaultFont(const QFont& font) { document_->setDefaultFont(font); }
    void SetFontSize(double points);

    // The document as RTF, and from RTF. Loading data that does not start as
    // RTF takes it as plain UTF-8 text, one paragraph per line, as a rich-edit
    // control does; an RTF stream that cannot be read throws ERichTextError
    // and leaves the document as it was.
    std::string SaveToRtf() const;
    void LoadFromStream(std::string_view data);

    // The text without formatting, one line per paragraph.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    std::string Text() const;
    void SetText(std::string_view text);

    void Clear();

    // Renders the whole document into Rect of Painter (device units of the
    // painter), wrapped at the rectangle's width and clipped to it. Pixels
    // per inch is the resolution that point sizes are taken at.
    void Render(QPainter& painter, const QRectF& rect, double pixelsPerInch = 96.0) const;
    // The same with every character drawn in whole pixels, without smooth
    // edges (for pictures that key a colour out).
    void RenderAliased(QPainter& painter, const QRectF& rect, double pixelsPerInch = 96.0) const;

private:
    std::unique_ptr<QTextDocument> document_;
};

} // namespace orvane
