/*
 * Keeps an ordered vector of text lines, each with an object id, and converts it to and from
 * line-broken text, comma text and files. The whole-text setters and the bulk copies edit between
 * BeginUpdate and EndUpdate, so listeners hear one Changed for the lot instead of one per line.
 * Adding goes through the virtual AddObject, which lets a sorted TStringList choose the place and
 * apply its duplicates rule. That list searches by halves, so its lines must stay in
 * AnsiCompareText order, and it refuses positional edits that could break this.
 */
#include "macro/StringList.h"

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

#include <algorithm>

namespace orvane {

int AnsiCompareText(const std::string& a, const std::string& b)
{
    // True leaves case out of the comparison. Searching and sorting both rely on this function, so
    // they agree on which lines are equal.
    return LocaleCompare(a, b, true);
}

int AnsiCompareStr(const std::string& a, const std::string& b)
{
    return LocaleCompare(a, b, false);
}

namespace {

// Decodes each sequence to its code point, since right-looking lead and trail bytes can still
// encode a forbidden value. For E2 82 AC, cp goes 0x02, 0x82, 0x20AC and the sequence passes. An
// empty string is valid.
bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            // Lead bytes C0 and C1 could only start overlong two-byte forms, so they fall through
            // to the rejection below. This is why the later overlong test needs no case for n ==
            // 1.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the text makes the whole text invalid.
            if (i + size_t(k) >= s.size())
                return false;
            const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(n) + 1;
    }
    return true;
}

} // namespace

std::string SourceTextToUtf8(const std::string& bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    // Zero bytes end a converted text; keep each piece.
    std::string out;
    size_t start = 0;
    while (start <= bytes.size()) {
        const size_t zero = bytes.find('\0', start);
        const size_t end = zero == std::string::npos ? bytes.size() : zero;
        // For "a", zero, "b" the pieces are "a" and "b", and the zero is put back between them, so
        // the text keeps its zeros.
        out += AnsiToWideCP(bytes.substr(start, end - start), 1252);
        if (zero == std::string::npos)
            break;
        out += '\0';
        start = zero + 1;
    }
    return out;
}

// ---- TStrings ----------------------------------------------------------------------------

void TStrings::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TStrings*>(source);
    // The code below dereferences other, so it relies on AssignError not returning.
    if (!other)
        AssignError(source);
    if (other == this)
        return;
    BeginUpdate();
    lines_ = other->lines_;
    Change();
    EndUpdate();
}

void TStrings::CheckIndex(int32_t index, int32_t count) const
{
    // The count is passed in because Insert allows one place more than the other methods: index ==
    // Count() appends.
    if (index < 0 || index >= count)
        throw EClassError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Change()
{
    if (updating_ > 0)
        changedInUpdate_ = true;
    else
        Changed();
}

void TStrings::EndUpdate()
{
    // Nested updates count down, and only the outermost end reports. An end without a begin is
    // ignored, as is an update in which nothing changed. The flag is cleared before Changed runs,
    // so edits made by a listener are tracked afresh.
    if (updating_ > 0 && --updating_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Changed();
    }
}

const std::string& TStrings::Strings(int32_t index) const
{
    CheckIndex(index, Count());
    return lines_[size_t(index)].Text;
}

void TStrings::PutString(int32_t index, const std::string& text)
{
    CheckIndex(index, Count());
    lines_[size_t(index)].Text = text;
    Change();
}

THandle TStrings::Objects(int32_t index) const
{
    CheckIndex(index, Count());
    return lines_[size_t(index)].Object;
}

void TStrings::PutObject(int32_t index, THandle object)
{
    CheckIndex(index, Count());
    lines_[size_t(index)].Object = object;
    Change();
}

int32_t TStrings::AddObject(const std::string& text, THandle object)
{
    const int32_t index = Count();
    // Insert is virtual, so a derived list that overrides it also sees lines that are added at the
    // end.
    Insert(index, text, object);
    return index;
}

void TStrings::AddStrings(const TStrings& other)
{
    const std::vector<TLine> copy = other.lines_; // the list may be this one
    BeginUpdate();
    // Each line goes through the virtual AddObject, so a sorted list places it by order and may
    // skip or reject a duplicate.
    for (const TLine& line : copy)
        AddObject(line.Text, line.Object);
    EndUpdate();
}

void TStrings::Insert(int32_t index, const std::string& text, THandle object)
{
    CheckIndex(index, Count() + 1);
    lines_.insert(lines_.begin() + index, TLine{text, object});
    Change();
}

void TStrings::Delete(int32_t index)
{
    CheckIndex(index, Count());
    lines_.erase(lines_.begin() + index);
    Change();
}

void TStrings::Clear()
{
    if (lines_.empty())
        return;
    lines_.clear();
    Change();
}

void TStrings::Exchange(int32_t a, int32_t b)
{
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    std::swap(lines_[size_t(a)], lines_[size_t(b)]);
    Change();
}

void TStrings::Move(int32_t from, int32_t to)
{
    if (from == to)
        return;
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    const TLine line = lines_[size_t(from)];
    lines_.erase(lines_.begin() + from);
    // The target index counts in the list after the removal: moving 0 to 2 in a, b, c, d leaves b,
    // c, d and then gives b, c, a, d.
    lines_.insert(lines_.begin() + to, line);
    Change();
}

bool TStrings::Equals(const TStrings& other) const
{
    if (Count() != other.Count())
        return false;
    // Texts must match exactly, case included, unlike in IndexOf. Attached objects are not
    // compared.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Text != other.lines_[i].Text)
            return false;
    return true;
}

int32_t TStrings::IndexOf(const std::string& text) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (AnsiCompareText(lines_[i].Text, text) == 0)
            return int32_t(i);
    return -1;
}

int32_t TStrings::IndexOfName(const std::string& name) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i].Text;
        const size_t eq = line.find('=');
        // Only the first "=" divides a line, so "a=b=c" has the name "a" and the value "b=c".
        // Lines without "=" never match, which lets Values search for it again without checking.
        if (eq != std::string::npos && AnsiCompareText(line.substr(0, eq), name) == 0)
            return int32_t(i);
    }
    return -1;
}

int32_t TStrings::IndexOfObject(THandle object) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Object == object)
            return int32_t(i);
    return -1;
}

std::string TStrings::Names(int32_t index) const
{
    const std::string& line = Strings(index);
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::Values(const std::string& name) const
{
    const int32_t i = IndexOfName(name);
    if (i < 0)
        return {};
    const std::string& line = lines_[size_t(i)].Text;
    return line.substr(line.find('=') + 1);
}

void TStrings::SetValues(const std::string& name, const std::string& value)
{
    const int32_t i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    if (i >= 0)
        PutString(i, name + "=" + value);
    else
        Add(name + "=" + value);
}

std::string TStrings::Text() const
{
    std::string out;
    for (const TLine& line : lines_) {
        out += line.Text;
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const std::string& text)
{
    BeginUpdate();
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        // A plain scan: find_first_of looks each byte up in the set of two.
        size_t end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        // Text that ends in a line break never gets here, so "a" CR LF gives one line and no empty
        // one after it. Text that Text() wrote therefore reads back with the same number of lines
        // on an unsorted list.
        if (end == text.size()) {
            Add(text.substr(i));
            break;
        }
        Add(text.substr(i, end - i));
        i = end + 1;
        // CR LF counts as one break. Without this step the LF would produce an extra empty line.
        if (text[end] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    EndUpdate();
}

std::string TStrings::CommaText() const
{
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& s = lines_[i].Text;
        if (i > 0)
            out += ',';
        // An empty line is written as "" to tell it from no line at all. The cast matters where
        // char is signed: UTF-8 bytes from 0x80 up would be negative and pass for blanks.
        const bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
                           });
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void TStrings::SetCommaText(const std::string& text)
{
    // A zero byte is not a blank, because outside quotes it ends the text.
    auto blank = [&](size_t p) { return p < text.size() && text[p] != '\0' && static_cast<unsigned char>(text[p]) <= ' '; };
    BeginUpdate();
    Clear();
    size_t p = 0;
    while (blank(p))
        ++p;
    while (p < text.size() && text[p] != '\0') {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < text.size()) {
                if (text[p] == '"') {
                    // A doubled quote stands for one quote in the item, and a single one closes
                    // it. If the closing quote is missing, the item runs to the end of the text.
                    if (p + 1 < text.size() && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            // Blanks separate items just as commas do, so "a b,c" gives three. With "a,,b" this
            // loop takes nothing at the second comma and an empty item is added; a comma at the
            // very end adds none.
            while (p < text.size() && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',')
                item += text[p++];
        }
        Add(item);
        while (blank(p))
            ++p;
        if (p < text.size() && text[p] == ',') {
            do
                ++p;
            while (blank(p));
        }
    }
    EndUpdate();
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t size = file.Size();
    // A string list lives in memory whole; refuse what cannot sensibly.
    if (size > (int64_t(1) << 30))
        throw EClassError("File " + fileName + " is too large for a string list");
    std::string bytes(size_t(size), '\0');
    file.ReadBuffer(bytes.data(), size);
    // The old lines are cleared only here, so an exception while opening, reading or converting
    // leaves the list as it was.
    SetText(SourceTextToUtf8(bytes));
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    const std::string text = Text();
    SaveFileSafely(fileName, text.data(), text.size());
}

// ---- TStringList -------------------------------------------------------------------------

void TStringList::Changed()
{
    if (OnChange)
        OnChange(nullptr);
}

// Needs lines in AnsiCompareText order. When the text is absent, low ends at the first greater
// line: "b" in a, c gives index 1.
bool TStringList::Find(const std::string& text, int32_t& index) const
{
    int32_t low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int order = AnsiCompareText(lines_[size_t(mid)].Text, text);
        if (order < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (order == 0) {
                found = true;
                // Unless duplicates are accepted, any match will do, and low = mid ends the loop.
                // Otherwise the search goes on to the left for the first equal line: in b, b, b it
                // gives 0 instead of 1.
                if (Duplicates != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

int32_t TStringList::IndexOf(const std::string& text) const
{
    if (!sorted_)
        return TStrings::IndexOf(text);
    int32_t index = 0;
    return Find(text, index) ? index : -1;
}

int32_t TStringList::AddObject(const std::string& text, THandle object)
{
    if (!sorted_)
        return TStrings::AddObject(text, object);
    int32_t index = 0;
    if (Find(text, index)) {
        // The line already there keeps its object, and the one passed in is dropped. Duplicates is
        // consulted only while the list is sorted.
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EClassError("String list does not allow duplicates: " + text);
    }
    // Goes straight to the vector because Insert throws on a sorted list. With dupAccept the new
    // line lands before its equals.
    lines_.insert(lines_.begin() + index, TLine{text, object});
    Change();
    return index;
}

void TStringList::Insert(int32_t index, const std::string& text, THandle object)
{
    if (sorted_)
        throw EClassError("Operation not allowed on sorted string list");
    TStrings::Insert(index, text, object);
}

void TStringList::PutString(int32_t index, const std::string& text)
{
    if (sorted_)
        throw EClassError("Operation not allowed on sorted string list");
    TStrings::PutString(index, text);
}

void TStringList::Exchange(int32_t a, int32_t b)
{
    if (sorted_)
        throw EClassError("Operation not allowed on sorted string list");
    TStrings::Exchange(a, b);
}

void TStringList::Move(int32_t from, int32_t to)
{
    if (sorted_)
        throw EClassError("Operation not allowed on sorted string list");
    TStrings::Move(from, to);
}

void TStringList::Sort()
{
    if (lines_.size() < 2)
        return;
    // A stable sort keeps lines that differ only in case in their earlier order.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const TLine& a, const TLine& b) { return AnsiCompareText(a.Text, b.Text) < 0; });
    Change();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    // Sorting comes before the flag, since Find trusts the order once sorted_ is set. Duplicates
    // already in the list stay, and switching sorting off leaves the order as it is.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

} // namespace orvane
