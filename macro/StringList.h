#pragma once
// String lists with the class library's rules: lines with an attached
// object (a handle-registry id), name=value lines, comma text with quoting,
// case-insensitive search and sorting (by the user's locale), and a sorted
// list's duplicates rule. Controls that show lines (a memo's) derive from
// TStrings and hear every change through Changed.

#include "macro/Components.h"

#include <string>
#include <vector>

namespace orvane {

class TStrings : public TPersistent {
public:
    std::string ClassName() const override { return "TStrings"; }
    void Assign(const TPersistent* source) override;

    int32_t Count() const noexcept { return int32_t(lines_.size()); }
    // "List index out of bounds (%d)" outside 0..Count-1.
    const std::string& Strings(int32_t index) const;
    virtual void PutString(int32_t index, const std::string& text);
    THandle Objects(int32_t index) const;
    void PutObject(int32_t index, THandle object);

    virtual int32_t Add(const std::string& text) { return AddObject(text, 0); }
    virtual int32_t AddObject(const std::string& text, THandle object);
    void Append(const std::string& text) { Add(text); }
    void AddStrings(const TStrings& other);
    virtual void Insert(int32_t index, const std::string& text, THandle object = 0);
    void Delete(int32_t index);
    void Clear();
    virtual void Exchange(int32_t a, int32_t b);
    virtual void Move(int32_t from, int32_t to);
    bool Equals(const TStrings& other) const;

    // -1 when absent; without regard to case.
    virtual int32_t IndexOf(const std::string& text) const;
    int32_t IndexOfName(const std::string& name) const;
    int32_t IndexOfObject(THandle object) const;

    // The part before the first "=" ('' for a line without one).
    std::string Names(int32_t index) const;
    // The part after "=" of the line named Name, '' when none; setting ''
    // removes that line, setting another value replaces or adds it.
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value);

    // Every line followed by CR LF; setting splits at CR LF, CR or LF.
    std::string Text() const;
    void SetText(const std::string& text);
    // Lines separated by commas; a line that is empty or holds a blank, a
    // control character, a comma or a quote is quoted with doubled quotes.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);

    // UTF-8 text; a file that is not valid UTF-8 is read as Windows-1252.
    void LoadFromFile(const std::string& fileName);
    // Through a temporary file beside the target.
    void SaveToFile(const std::string& fileName) const;

    void BeginUpdate() { ++updating_; }
    void EndUpdate();

protected:
    struct TLine {
        std::string Text;
        THandle Object = 0;
    };
    // After every change, unless an update is under way (then once at its end).
    virtual void Changed() {}
    void Change();
    void CheckIndex(int32_t index, int32_t count) const;
    std::vector<TLine> lines_;

private:
    int32_t updating_ = 0;
    bool changedInUpdate_ = false;
};

enum TDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStringList : public TStrings {
public:
    std::string ClassName() const override { return "TStringList"; }

    int32_t AddObject(const std::string& text, THandle object) override;
    void Insert(int32_t index, const std::string& text, THandle object = 0) override;
    void PutString(int32_t index, const std::string& text) override;
    void Exchange(int32_t a, int32_t b) override;
    void Move(int32_t from, int32_t to) override;
    int32_t IndexOf(const std::string& text) const override;
    // Binary search of a sorted list: true when found; Index the place found
    // or the place it would go.
    bool Find(const std::string& text, int32_t& index) const;
    void Sort();

    bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = dupIgnore;
    TComponentNotifyEvent OnChange; // Sender is nullptr: a list is no component

protected:
    void Changed() override;

private:
    bool sorted_ = false;
};

// Case-insensitive and case-sensitive comparison by the user's locale,
// negative, 0 or positive.
int AnsiCompareText(const std::string& a, const std::string& b);
int AnsiCompareStr(const std::string& a, const std::string& b);

// Text read from a file: as it is when it is valid UTF-8, else as Windows-1252.
std::string SourceTextToUtf8(const std::string& bytes);

} // namespace orvane
