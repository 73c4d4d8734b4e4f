#include "platform/TextWidthCache.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

size_t hashOf(QStringView text)
{
    return qHash(text, size_t(0));
}

uint32_t tagOf(size_t hash)
{
    return uint32_t(uint64_t(hash) >> 32) ^ uint32_t(hash);
}

} // namespace

TTextWidthCache& TTextWidthCache::ForThread()
{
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
        entries_ -= last.entries_;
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

size_t TTextWidthCache::TFont::placeOf(QStringView text, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = tagOf(hash);
    const auto length = uint32_t(text.size());
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& s = slots_[i];
        if (s.Offset == Empty)
            return i;
        if (s.Hash == tag && s.Length == length
            && (length == 0
                || std::memcmp(characters_.data() + s.Offset, text.utf16(), length * sizeof(char16_t)) == 0))
            return i;
    }
}

int TTextWidthCache::TFont::Find(QStringView text) const
{
    if (slots_.empty() || text.size() > MaxTextLength)
        return -1;
    const TSlot& s = slots_[placeOf(text, hashOf(text))];
    return s.Offset == Empty ? -1 : s.Width;
}

void TTextWidthCache::TFont::Insert(QStringView text, int width)
{
    if (text.size() > MaxTextLength)
        return;
    TTextWidthCache& c = owner_;
    const size_t hash = hashOf(text);
    if (!slots_.empty()) {
        TSlot& s = slots_[placeOf(text, hash)];
        if (s.Offset != Empty) {
            s.Width = width;
            return;
        }
    }
    if (c.entries_ + 1 > MaxEntries || c.characters_ + text.size() > MaxCharacters)
        c.dropTexts();
    // At least half the places stay free, so that a search ends soon.
    if (size_t(entries_ + 1) * 2 > slots_.size())
        grow();
    TSlot& s = slots_[placeOf(text, hash)];
    s = {tagOf(hash), int32_t(width), uint32_t(characters_.size()), uint32_t(text.size())};
    characters_.insert(characters_.end(), text.utf16(), text.utf16() + text.size());
    ++entries_;
    ++c.entries_;
    c.characters_ += text.size();
}

void TTextWidthCache::TFont::grow()
{
    std::vector<TSlot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), TSlot{0, 0, Empty, 0});
    const size_t mask = slots_.size() - 1;
    for (const TSlot& s : old) {
        if (s.Offset == Empty)
            continue;
        const QStringView text(characters_.data() + s.Offset, qsizetype(s.Length));
        size_t i = hashOf(text) & mask;
        while (slots_[i].Offset != Empty)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TTextWidthCache::TFont::drop()
{
    slots_ = {};
    characters_ = {};
    entries_ = 0;
}

} // namespace orvane
