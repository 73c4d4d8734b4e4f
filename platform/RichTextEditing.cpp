// Paragraph numbering and language of a rich-text document, as the rich-text
// editor's menu sets them.

#include "platform/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <vector>

namespace orvane {

namespace {

// Sets and reads list numbering on whole paragraphs, and language on text. The numbering setters
// widen the cursor's selection to blocks through selectedBlocks, so a bare caret stands for its
// own paragraph; language goes to the selected characters. The kind of numbering lives in the Qt
// list's style. The start number is a property of the list format, left out when it is 1 and read
// back as 1 when absent.
std::vector<QTextBlock> selectedBlocks(const QTextCursor& cursor)
{
    std::vector<QTextBlock> blocks;
    const QTextDocument* d = cursor.document();
    if (!d)
        return blocks;
    QTextBlock b = d->findBlock(cursor.selectionStart());
    const QTextBlock last = d->findBlock(cursor.selectionEnd());
    for (; b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    return blocks;
}

QTextListFormat::Style styleOf(TNumbering kind)
{
    switch (kind) {
    case nsBullet: return QTextListFormat::ListDisc;
    case nsLowerCase: return QTextListFormat::ListLowerAlpha;
    case nsUpperCase: return QTextListFormat::ListUpperAlpha;
    default: return QTextListFormat::ListDecimal;
    }
}

} // namespace

TNumbering ParagraphNumbering(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (!list)
        return nsNone;
    // Circles and squares read back as plain bullets, and a style without a kind of its own, such
    // as roman numerals, reads as nsArabic.
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return nsBullet;
    case QTextListFormat::ListLowerAlpha: return nsLowerCase;
    case QTextListFormat::ListUpperAlpha: return nsUpperCase;
    default: return nsArabic;
    }
}

int NumberingStart(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (!list || !list->format().hasProperty(rtpListStart))
        return 1;
    return list->format().intProperty(rtpListStart);
}

void SetParagraphNumbering(QTextCursor& cursor, TNumbering kind)
{
    const std::vector<QTextBlock> blocks = selectedBlocks(cursor);
    if (blocks.empty())
        return;
    // Read before the loop below takes the blocks out of their lists: afterwards NumberingStart
    // would find no list and return 1, losing a start of, say, 5.
    const int start = NumberingStart(blocks.front());
    cursor.beginEditBlock();
    for (const QTextBlock& b : blocks)
        if (QTextList* list = b.textList())
            list->remove(b);
    if (kind != nsNone) {
        QTextListFormat f;
        f.setStyle(styleOf(kind));
        f.setIndent(1);
        if (start != 1)
            f.setProperty(rtpListStart, start);
        QTextCursor c(cursor.document());
        c.setPosition(blocks.front().position());
        // createList works on whole blocks, so reaching the start of the last block is enough to
        // include it.
        c.setPosition(blocks.back().position(), QTextCursor::KeepAnchor);
        c.createList(f);
    } else {
        // Out of the list, a paragraph keeps no list indent.
        QTextCursor c(cursor.document());
        for (const QTextBlock& b : blocks) {
            c.setPosition(b.position());
            QTextBlockFormat f = b.blockFormat();
            f.setIndent(0);
            // -1 unlinks the block format from any list object.
            f.setObjectIndex(-1);
            c.setBlockFormat(f);
        }
    }
    cursor.endEditBlock();
}

void SetNumberingStart(QTextCursor& cursor, int start)
{
    for (const QTextBlock& b : selectedBlocks(cursor)) {
        QTextList* list = b.textList();
        if (!list)
            continue;
        QTextListFormat f = list->format();
        if (start == 1)
            f.clearProperty(rtpListStart);
        else
            f.setProperty(rtpListStart, start);
        // The format belongs to the list, so its paragraphs outside the selection change too.
        list->setFormat(f);
    }
}

void SetTextLanguage(QTextCursor& cursor, int languageId)
{
    QTextCharFormat f;
    f.setProperty(rtpLanguage, languageId);
    cursor.mergeCharFormat(f);
}

} // namespace orvane
