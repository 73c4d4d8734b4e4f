/*
 * Finds and stores text widths in one open-addressing hash table per font, with the fonts in a
 * list ordered by last use. A caller gets its font from Font, asks Find, and after -1 measures the
 * text itself and hands the width to Insert. The fonts share the cache's totals of entries and
 * characters, so an Insert into one font can empty them all. Dropping texts keeps the font
 * objects; evicting a font or clearing destroys them and changes the generation.
 */
#include "platform/TextWidthCache.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvane {

namespace {

// A text's hash, which also says where its search begins (the low bits).
uint32_t hashOf(QStringView text)
{
    const size_t h = qHash(text, size_t(0));
    // Folds the upper half in, so that it also counts where size_t has 64 bits; the widening keeps
    // the shift by 32 valid where it has 32.
    return uint32_t(uint64_t(h) >> 32) ^ uint32_t(h);
}

} // namespace

TTextWidthCache& TTextWidthCache::ForThread()
{
    // Made at the thread's first call and destroyed when the thread ends, so references into it
    // must not outlive the thread.
    thread_local TTextWidthCache cache;
    return cache;
}

TTextWidthCache::TFont& TTextWidthCache::Font(const QString& key)
{
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->key_ == key) {
            // The most recent first; the fonts stay where they are in memory.
            std::rotate(fonts_.begin(), fonts_.begin() + std::ptrdiff_t(i), fonts_.begin() + std::ptrdiff_t(i) + 1);
            return *fonts_.front();
        }
    }
    if (int(fonts_.size()) >= MaxFonts) {
        TFont& last = *fonts_.back();
        // The font's share must leave the totals before the font is destroyed, or the bounds would
        // be reached too early.
        entries_ -= qsizetype(last.entries_.size());
        characters_ -= qsizetype(last.characters_.size());
        fonts_.pop_back();
        ++generation_;
    }
    fonts_.insert(fonts_.begin(), std::unique_ptr<TFont>(new TFont(*this, key)));
    return *fonts_.front();
}

void TTextWidthCache::dropTexts()
{
    for (const auto& font : fonts_)
        font->drop();
    entries_ = 0;
    characters_ = 0;
}

void TTextWidthCache::Clear()
{
    fonts_.clear();
    entries_ = 0;
    characters_ = 0;
    ++generation_;
}

// ---- one font ----------------------------------------------------------------

bool TTextWidthCache::TFont::holds(const TEntry& e, QStringView text) const
{
    return e.Length == uint32_t(text.size())
        && (e.Length == 0
            || std::memcmp(characters_.data() + e.Offset, text.utf16(), e.Length * sizeof(char16_t)) == 0);
}

// Probes from the hash's low bits, wrapping at the end: with 64 places, hash 130 starts at 130 &
// 63 = 2. The table must not be empty, and the loop ends only because free places remain.
size_t TTextWidthCache::TFont::placeOf(QStringView text, uint32_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& s = slots_[i];
        if (s.Entry == Empty || (s.Hash == hash && holds(entries_[s.Entry], text)))
            return i;
    }
}

int TTextWidthCache::TFont::Find(QStringView text)
{
    // next_ may equal the number of entries after the last one was found, hence the range check.
    if (next_ < entries_.size() && holds(entries_[next_], text))
        return entries_[next_++].Width;
    if (slots_.empty() || text.size() > MaxTextLength)
        return -1;
    const TSlot& s = slots_[placeOf(text, hashOf(text))];
    if (s.Entry == Empty)
        return -1;
    next_ = size_t(s.Entry) + 1;
    return entries_[s.Entry].Width;
}

void TTextWidthCache::TFont::Insert(QStringView text, int width)
{
    if (text.size() > MaxTextLength)
        return;
    TTextWidthCache& c = owner_;
    const uint32_t hash = hashOf(text);
    if (!slots_.empty()) {
        const TSlot& s = slots_[placeOf(text, hash)];
        if (s.Entry != Empty) {
            entries_[s.Entry].Width = width;
            return;
        }
    }
    // Must come before the growth test: dropping also empties this font's table, and grow then
    // makes a new one.
    if (c.entries_ + 1 > MaxEntries || c.characters_ + text.size() > MaxCharacters)
        c.dropTexts();
    // At least half the places stay free, so that a search ends soon.
    if ((entries_.size() + 1) * 2 > slots_.size())
        grow();
    // Searched again, since dropping or growing may have moved the place found above. The 33rd
    // text doubles a table of 64 places, as 33 * 2 > 64.
    slots_[placeOf(text, hash)] = {hash, uint32_t(entries_.size())};
    entries_.push_back({uint32_t(characters_.size()), uint32_t(text.size()), int32_t(width)});
    characters_.insert(characters_.end(), text.utf16(), text.utf16() + text.size());
    // The next text drawn is likely the one drawn after this one last time.
    next_ = entries_.size();
    ++c.entries_;
    c.characters_ += text.size();
}

void TTextWidthCache::TFont::grow()
{
    const std::vector<TSlot> old = std::exchange(slots_, std::vector<TSlot>(std::max<size_t>(64, slots_.size() * 2), TSlot{0, Empty}));
    const size_t mask = slots_.size() - 1;
    // The stored hashes are enough to place the entries again; the texts are known to differ, so
    // none is compared.
    for (const TSlot& s : old) {
        if (s.Entry == Empty)
            continue;
        size_t i = s.Hash & mask;
        while (slots_[i].Entry != Empty)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TTextWidthCache::TFont::drop()
{
    // Leaves the owner's totals alone; dropTexts resets them once for all fonts. With no slots,
    // Find returns -1 until the next Insert.
    entries_ = {};
    characters_ = {};
    slots_ = {};
    next_ = 0;
}

} // namespace orvane
