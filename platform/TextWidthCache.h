#pragma once
// Whole-pixel widths of texts by font, kept per thread for the canvases that
// draw on it. A view draws the same labels on every redraw (scrolling, a
// changed selection, a repaint); a label whose width is known is drawn at its
// point without laying it out first, and its extent is read from here.
//
// A font is named by a key that says everything its widths depend on (the Qt
// font's key and the device it measures on). The cache is bounded: at most
// MaxFonts fonts (the one used longest ago goes first), at most MaxEntries
// texts of at most MaxTextLength characters, and at most MaxCharacters
// characters in all; when a new text would pass a bound, every font's texts
// are dropped and the cache fills again from there.
//
// A font's texts are kept in the order they came, and a search looks first
// at the text after the one found last: a redraw asks for the same texts in
// the same order, and finds each without hashing it, in memory that it reads
// from front to back. A text costs 12 bytes, its characters in UTF-16 and 8
// bytes of hash table (at least half the table's places are kept free).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class TTextWidthCache {
public:
    static constexpr int MaxFonts = 16;
    static constexpr qsizetype MaxEntries = 65536;
    static constexpr qsizetype MaxCharacters = qsizetype(1) << 20;
    static constexpr qsizetype MaxTextLength = 256;

    // The widths of one font's texts.
    class TFont {
    public:
        // The width of Text, or -1 when it is not known.
        int Find(QStringView text);
        // Keeps Width for Text (a text longer than MaxTextLength is not kept).
        void Insert(QStringView text, int width);
        qsizetype Entries() const { return qsizetype(entries_.size()); }

    private:
        friend class TTextWidthCache;
        struct TEntry {
            uint32_t Offset; // in characters_
            uint32_t Length;
            int32_t Width;
        };
        struct TSlot {
            uint32_t Hash; // of the text
            uint32_t Entry; // Empty: a free place
        };
        static constexpr uint32_t Empty = UINT32_MAX;

        TFont(TTextWidthCache& owner, const QString& key) : owner_(owner), key_(key) {}
        void drop();
        void grow();
        bool holds(const TEntry& e, QStringView text) const;
        // The place of Text (Hash its hash), or the free place where it would go.
        size_t placeOf(QStringView text, uint32_t hash) const;

        TTextWidthCache& owner_;
        QString key_;
        std::vector<TEntry> entries_; // in the order they came
        std::vector<char16_t> characters_;
        std::vector<TSlot> slots_; // a power of two places, or none
        size_t next_ = 0;          // the entry after the one found last
    };

    TTextWidthCache() = default;
    TTextWidthCache(const TTextWidthCache&) = delete;
    TTextWidthCache& operator=(const TTextWidthCache&) = delete;

    // The calling thread's cache.
    static TTextWidthCache& ForThread();

    // The font of Key, made when it is new. The reference stays good while
    // Generation() is what it was when it was asked for.
    TFont& Font(const QString& key);
    // Changes whenever a font leaves the cache.
    uint64_t Generation() const { return generation_; }

    // Forgets every font and text.
    void Clear();
    int Fonts() const { return int(fonts_.size()); }
    qsizetype Entries() const { return entries_; }
    qsizetype Characters() const { return characters_; }

private:
    void dropTexts();

    // The fonts, the one used last first.
    std::vector<std::unique_ptr<TFont>> fonts_;
    qsizetype entries_ = 0;
    qsizetype characters_ = 0;
    uint64_t generation_ = 0;
};

} // namespace orvane
