#pragma once
// A numbered property notifier. The drawing view keeps one engine per property
// number (the current tool, ruler visibility, ...); command objects subscribe
// and are called back with the property's values whenever the view changes it,
// and once at once when they subscribe, so buttons and menu entries show the
// right checked, enabled and text states.
//
// Every setter notifies, also when the value does not change. Listeners are
// called in subscription order; the set of listeners called is the one at the
// start of the notification, less those removed while it runs. A listener may
// add or remove listeners (itself included) from its callback: a removed item
// stays alive until the notification that is calling it has finished. A listener
// may even destroy the engine: the notification then ends there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Target is handed back as given to AddListener.
using TPropertyCallback = std::function<void(void* Target, int32_t Id, int32_t IntValue, const std::string& Text,
                                             double FloatValue, bool Enabled)>;

class TEventItem {
public:
    TEventItem(void* target, TPropertyCallback callback);

    void* Target = nullptr;
    TPropertyCallback Callback;

private:
    friend class TEventEngine;
    bool removed_ = false;
};

class TEventEngine {
public:
    // Nobody is notified; Enabled is true.
    TEventEngine(int32_t id, int32_t intValue, std::string text, double floatValue);
    TEventEngine(const TEventEngine&) = delete;
    TEventEngine& operator=(const TEventEngine&) = delete;
    ~TEventEngine();

    int32_t Id() const { return id_; }
    int32_t IntValue() const { return intValue_; }
    const std::string& Text() const { return text_; }
    double FloatValue() const { return floatValue_; }
    bool Enabled() const { return enabled_; }
    size_t ListenerCount() const { return listeners_.size(); }
    // The subscribed items in subscription order.
    std::vector<TEventItem*> Listeners() const;

    // Each stores, then notifies with Enabled true.
    void SetValues(int32_t intValue, std::string text, double floatValue);
    void SetChecked(bool checked); // IntValue := 1 or 0
    void SetValue(int32_t intValue);
    void SetFloat(double floatValue);
    void SetText(std::string text);
    // Stores, then notifies with the stored flag.
    void SetEnabled(bool enabled);

    // Nothing and nullptr when Callback is empty; else appends a new item, calls
    // it once at once with the current values and Enabled true, and returns it.
    // The item stays valid until it is removed or the engine is destroyed; when
    // the first call already removed it, nullptr is returned.
    TEventItem* AddListener(void* target, TPropertyCallback callback);
    // Takes Item out of the listeners; an item that is not subscribed (or
    // nullptr) changes nothing. The item is released once no notification uses it.
    void RemoveListener(TEventItem* item);

private:
    void notify(bool enabled);

    int32_t id_;
    std::vector<std::shared_ptr<TEventItem>> listeners_;
    int32_t intValue_;
    std::string text_;
    double floatValue_;
    bool enabled_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
