#pragma once
// TSparseVector: a list that most objects leave empty (the lines glued to a
// figure, the figures drawn inside it, the nodes of an old record), held in
// one pointer: nothing is allocated while it is empty, and it takes a third
// of a std::vector's room in the object. It reads as a const std::vector<T>&
// wherever one is wanted and offers the vector operations its users need;
// once emptied it lets its storage go.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

template <typename T>
class TSparseVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;
    using reference = T&;
    using const_reference = const T&;

    TSparseVector() = default;
    TSparseVector(const TSparseVector& other) { assign(other.vec()); }
    TSparseVector(TSparseVector&&) noexcept = default;
    TSparseVector(const std::vector<T>& items) { assign(items); }
    TSparseVector(std::initializer_list<T> items) { assign(std::vector<T>(items)); }

    TSparseVector& operator=(const TSparseVector& other)
    {
        if (this != &other)
            assign(other.vec());
        return *this;
    }
    TSparseVector& operator=(TSparseVector&&) noexcept = default;
    TSparseVector& operator=(const std::vector<T>& items)
    {
        assign(items);
        return *this;
    }
    TSparseVector(std::vector<T>&& items) { take(std::move(items)); }
    TSparseVector& operator=(std::vector<T>&& items)
    {
        take(std::move(items));
        return *this;
    }
    TSparseVector& operator=(std::initializer_list<T> items)
    {
        assign(std::vector<T>(items));
        return *this;
    }

    const std::vector<T>& vec() const { return items_ ? *items_ : emptyItems(); }
    operator const std::vector<T>&() const { return vec(); }

    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return items_ ? items_->data() : nullptr; }
    iterator end() { return items_ ? items_->data() + items_->size() : nullptr; }
    const_iterator begin() const { return items_ ? items_->data() : nullptr; }
    const_iterator end() const { return items_ ? items_->data() + items_->size() : nullptr; }
    T& operator[](size_t i) { return (*items_)[i]; }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    T& front() { return items_->front(); }
    const T& front() const { return items_->front(); }
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }

    void push_back(const T& item) { own().push_back(item); }
    void push_back(T&& item) { own().push_back(std::move(item)); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        return own().emplace_back(std::forward<Args>(args)...);
    }
    iterator insert(const_iterator at, T&& item)
    {
        const auto from = at - begin();
        own().insert(items_->begin() + from, std::move(item));
        return begin() + from;
    }
    void reserve(size_t count)
    {
        if (count > 0)
            own().reserve(count);
    }
    // The list to fill in place (made when there is none); empty after the
    // caller is done, it stays until clear.
    std::vector<T>& Items() { return own(); }
    void pop_back()
    {
        items_->pop_back();
        letGoIfEmpty();
    }
    void clear() { items_.reset(); }
    void resize(size_t count)
    {
        if (count == 0)
            clear();
        else
            own().resize(count);
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        if (first == last)
            return const_cast<iterator>(first);
        const auto from = first - begin(), to = last - begin();
        items_->erase(items_->begin() + from, items_->begin() + to);
        if (items_->empty()) {
            items_.reset();
            return nullptr;
        }
        return begin() + from;
    }

    friend bool operator==(const TSparseVector& a, const TSparseVector& b) { return a.vec() == b.vec(); }
    friend bool operator==(const TSparseVector& a, const std::vector<T>& b) { return a.vec() == b; }

private:
    static const std::vector<T>& emptyItems()
    {
        static const std::vector<T> empty;
        return empty;
    }
    std::vector<T>& own()
    {
        if (!items_)
            items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }
    void assign(const std::vector<T>& items)
    {
        if (items.empty())
            items_.reset();
        else
            own() = items;
    }
    void take(std::vector<T>&& items)
    {
        if (items.empty())
            items_.reset();
        else
            own() = std::move(items);
    }
    void letGoIfEmpty()
    {
        if (items_ && items_->empty())
            items_.reset();
    }

    std::unique_ptr<std::vector<T>> items_;
};

} // namespace orvane
