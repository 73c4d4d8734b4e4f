#include "geometry/EventEngine.h"

#include <algorithm>

namespace orvane {

TEventItem::TEventItem(void* target, TPropertyCallback callback)
    : Target(target)
    , Callback(std::move(callback))
{
}

TEventEngine::TEventEngine(int32_t id, int32_t intValue, std::string text, double floatValue)
    : id_(id)
    , intValue_(intValue)
    , text_(std::move(text))
    , floatValue_(floatValue)
{
}

TEventEngine::~TEventEngine()
{
    // A notification still running holds its own references to the items.
    for (auto& item : listeners_)
        item->removed_ = true;
    *alive_ = false;
}

std::vector<TEventItem*> TEventEngine::Listeners() const
{
    std::vector<TEventItem*> items;
    items.reserve(listeners_.size());
    for (const auto& item : listeners_)
        items.push_back(item.get());
    return items;
}

void TEventEngine::SetValues(int32_t intValue, std::string text, double floatValue)
{
    intValue_ = intValue;
    text_ = std::move(text);
    floatValue_ = floatValue;
    notify(true);
}

void TEventEngine::SetChecked(bool checked)
{
    intValue_ = checked ? 1 : 0;
    notify(true);
}

void TEventEngine::SetValue(int32_t intValue)
{
    intValue_ = intValue;
    notify(true);
}

void TEventEngine::SetFloat(double floatValue)
{
    floatValue_ = floatValue;
    notify(true);
}

void TEventEngine::SetText(std::string text)
{
    text_ = std::move(text);
    notify(true);
}

void TEventEngine::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    notify(enabled_);
}

TEventItem* TEventEngine::AddListener(void* target, TPropertyCallback callback)
{
    if (!callback)
        return nullptr;
    auto item = std::make_shared<TEventItem>(target, std::move(callback));
    listeners_.push_back(item);
    // The local reference keeps the item alive should the callback remove it
    // (or destroy the engine); such an item is not handed out.
    item->Callback(item->Target, id_, intValue_, text_, floatValue_, true);
    return item->removed_ ? nullptr : item.get();
}

void TEventEngine::RemoveListener(TEventItem* item)
{
    if (!item)
        return;
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [item](const std::shared_ptr<TEventItem>& p) { return p.get() == item; });
    if (it == listeners_.end())
        return;
    (*it)->removed_ = true;
    listeners_.erase(it);
}

void TEventEngine::notify(bool enabled)
{
    // The listeners of this moment, each kept alive for the whole round; one
    // added meanwhile waits for the next notification, one removed meanwhile is
    // skipped. The values are read for each call, so a listener that changes
    // the engine is seen with the newest values by those after it.
    // A listener that destroys the engine ends the round.
    const std::vector<std::shared_ptr<TEventItem>> round = listeners_;
    const std::shared_ptr<bool> alive = alive_;
    for (const auto& item : round) {
        if (!*alive)
            return;
        if (item->removed_)
            continue;
        item->Callback(item->Target, id_, intValue_, text_, floatValue_, enabled);
    }
}

} // namespace orvane
