/*
 * Stores a text behind one owning pointer, with null standing for the empty text. Constructors and
 * assignments that take new text go through set, which keeps that rule, while moves just hand the
 * pointer over. Readers go through str(), which falls back on one shared empty string, so callers
 * never meet the null.
 */
#pragma once
// TSparseString: a text that most objects leave empty (a figure's note, user
// class name, picture file, popup items), held in one pointer: nothing is
// allocated while it is empty, and it takes a quarter of a std::string's
// room in the object. It reads as a const std::string& wherever one is
// wanted; writing replaces the whole text.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace orvane {

class TSparseString {
public:
    TSparseString() = default;
    TSparseString(const TSparseString& other) { set(other.str()); }
    // Moving takes the pointer and leaves the source null, which reads as an empty text.
    TSparseString(TSparseString&&) noexcept = default;
    TSparseString(std::string text) { set(std::move(text)); }
    // A null pointer counts as an empty text; building a std::string from it directly would be
    // undefined.
    TSparseString(const char* text) { set(std::string(text ? text : "")); }
    TSparseString(std::string_view text) { set(std::string(text)); }

    TSparseString& operator=(const TSparseString& other)
    {
        // Skips a needless copy on self-assignment.
        if (this != &other)
            set(other.str());
        return *this;
    }
    TSparseString& operator=(TSparseString&&) noexcept = default;
    TSparseString& operator=(std::string text)
    {
        set(std::move(text));
        return *this;
    }
    TSparseString& operator=(const char* text)
    {
        set(std::string(text ? text : ""));
        return *this;
    }
    // The view is copied into a new string before set touches the old text, so it may point into
    // this very object: assigning the view "cd" taken from its own "ab:cd" works.
    TSparseString& operator=(std::string_view text)
    {
        set(std::string(text));
        return *this;
    }

    // The reference goes to the owned string or to the shared empty one. Don't hold it across a
    // write or a move: clearing the text destroys the string it refers to.
    const std::string& str() const { return text_ ? *text_ : emptyText(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    size_t size() const { return text_ ? text_->size() : 0; }
    size_t length() const { return size(); }
    // A null test is enough because set never stores an empty string.
    bool empty() const { return !text_; }
    void clear() { text_.reset(); }
    size_t find(std::string_view what, size_t from = 0) const { return str().find(what, from); }
    size_t find(char what, size_t from = 0) const { return str().find(what, from); }

    friend bool operator==(const TSparseString& a, const TSparseString& b) { return a.str() == b.str(); }
    friend bool operator==(const TSparseString& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const TSparseString& a, const std::string& b) { return a.str() == b; }
    // Null compares like "", in step with construction from a null pointer.
    friend bool operator==(const TSparseString& a, const char* b) { return a.str() == (b ? b : ""); }
    friend std::string operator+(const TSparseString& a, std::string_view b)
    {
        std::string r = a.str();
        r.append(b);
        return r;
    }
    friend std::string operator+(std::string_view a, const TSparseString& b)
    {
        std::string r(a);
        r.append(b.str());
        return r;
    }
    friend std::ostream& operator<<(std::ostream& out, const TSparseString& text) { return out << text.str(); }

private:
    // One instance per program, built at first use, so str() can return a reference that outlives
    // the call even when nothing is stored.
    static const std::string& emptyText()
    {
        static const std::string empty;
        return empty;
    }
    // Takes its argument by value, so the caller's text is already separate from the stored one.
    // An empty text frees the storage, a later non-empty one reuses the string if there is one,
    // and otherwise a new one is allocated.
    void set(std::string text)
    {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::string>(std::move(text));
    }

    // Null exactly when the text is empty; size() and empty() read it directly and depend on this.
    std::unique_ptr<std::string> text_;
};

} // namespace orvane
