/*
 * Holds one QTextDocument and moves content in and out of it as RTF or plain UTF-8 text, then
 * paints it through a QPainter. Loading picks the RTF reader or the plain-text path by the first
 * characters of the data. Both rendering methods end in one helper that lays the document out for
 * the target width; the aliased one hands it an altered clone, so the held document keeps its
 * fonts.
 */
#include "platform/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

namespace orvane {

TRichEdit98::TRichEdit98()
    : document_(std::make_unique<QTextDocument>())
{
    // Without a margin the text starts exactly at the corner of the target rectangle and wraps at
    // its full width.
    document_->setDocumentMargin(0);
    document_->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.0);
    document_->setDefaultFont(font);
}

TRichEdit98::~TRichEdit98() = default;

void TRichEdit98::SetFontSize(double points)
{
    if (points <= 0)
        return;
    QFont font = document_->defaultFont();
    font.setPointSizeF(points);
    document_->setDefaultFont(font);
}

std::string TRichEdit98::SaveToRtf() const
{
    return WriteRtf(*document_);
}

void TRichEdit98::LoadFromStream(std::string_view data)
{
    size_t i = 0;
    // Leading blanks are skipped for the signature test only; the reader and the plain-text path
    // both receive the data whole.
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    if (data.substr(i, 5) == "{\\rtf") {
        // The reader touches the document only once the whole stream was read.
        ReadRtf(data, *document_);
        return;
    }
    SetText(data);
}

std::vector<std::string> TRichEdit98::Lines() const
{
    std::vector<std::string> lines;
    for (QTextBlock b = document_->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        // U+2028 is a line break inside a paragraph, so one entry may hold several lines; passed
        // back through SetLines, they become separate paragraphs.
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        lines.push_back(text.toStdString());
    }
    // A document always has one paragraph; an empty one has no lines.
    if (lines.size() == 1 && lines.front().empty())
        lines.clear();
    return lines;
}

void TRichEdit98::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    SetText(text);
}

std::string TRichEdit98::Text() const
{
    std::string text;
    const std::vector<std::string> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    return text;
}

void TRichEdit98::SetText(std::string_view text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // CR LF thus counts as one break, while a lone CR disappears and joins its neighbours.
    s.remove(QLatin1Char('\r'));
    document_->setPlainText(s);
}

void TRichEdit98::Clear()
{
    document_->clear();
}

namespace {

void renderDocument(QTextDocument& document, QPainter& painter, const QRectF& rect, double pixelsPerInch)
{
    if (rect.width() <= 0 || rect.height() <= 0 || pixelsPerInch <= 0)
        return;
    // The document lays out at 96 pixels per inch; the painter scales that
    // to the target resolution.
    const double scale = pixelsPerInch / 96.0;
    // At 192 pixels per inch a 300-pixel-wide rectangle gives scale 2 and a layout width of 150.
    const QRectF area(0, 0, rect.width() / scale, rect.height() / scale);
    // The width stays set on the document after drawing, even when called from the const Render.
    document.setTextWidth(area.width());
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    painter.setClipRect(area, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

void TRichEdit98::Render(QPainter& painter, const QRectF& rect, double pixelsPerInch) const
{
    renderDocument(*document_, painter, rect, pixelsPerInch);
}

void TRichEdit98::RenderAliased(QPainter& painter, const QRectF& rect, double pixelsPerInch) const
{
    // A copy whose every font asks for no smoothing: the painter's hint
    // alone does not reach the glyphs.
    std::unique_ptr<QTextDocument> copy(document_->clone());
    QFont font = copy->defaultFont();
    font.setStyleStrategy(QFont::NoAntialias);
    copy->setDefaultFont(font);
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    QTextCharFormat aliased;
    aliased.setFontStyleStrategy(QFont::NoAntialias);
    // Merging changes only the smoothing strategy, so runs keep their own family, size and colour.
    all.mergeCharFormat(aliased);
    renderDocument(*copy, painter, rect, pixelsPerInch);
}

} // namespace orvane
