/*
 * Implements the lifetime rules of the objects macros hold by id. An owned component sits in its
 * owner's list and dies with it; an ownerless one is handed to OwnedHandles by KeepMacroObject and
 * goes when a macro frees it or the application object ends. Freeing a busy object just marks it,
 * and FinishPendingFree does the work once it is idle. owner_ and the owner's components_ change
 * together in InsertComponent and Detach, and the links for notices of a component's end are kept
 * on both sides, so that either one can cut them.
 */
#include "macro/Components.h"

#include "macro/NameTables.h"
#include "macro/ScriptValue.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace orvane {

namespace {

// The ids of the objects macros made without owner, in the order made; some
// may have been freed or taken back since.
std::vector<THandle>& macroObjects()
{
    static std::vector<THandle> ids;
    return ids;
}

// What macros made and never freed is theirs until the program ends: it goes
// with the application object (whose widgets are still there then), the
// newest first, as the macro would have freed it.
void freeMacroObjectsLeft()
{
    auto& ids = macroObjects();
    while (!ids.empty()) {
        // The id is popped before Release, since a destructor run there may call KeepMacroObject
        // and grow this very list; the loop picks such additions up.
        const THandle id = ids.back();
        ids.pop_back();
        OwnedHandles::Release(id);
    }
}

} // namespace

void TPersistent::Assign(const TPersistent* source)
{
    AssignError(source);
}

void TPersistent::AssignError(const TPersistent* source) const
{
    throw EClassError("Cannot assign a " + (source ? source->ClassName() : std::string("nil")) + " to a " +
                      ClassName());
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Those that asked to hear of this one's end let go of it first.
    while (!notified_.empty()) {
        TComponent* other = notified_.back();
        notified_.pop_back();
        // The back link is cut before the notice, so code run by Notification finds no link to the
        // dying component in other's list.
        auto& back = other->notified_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    while (!components_.empty()) {
        TComponent* child = components_.back();
        if (child->Busy()) {
            // A component in its own run outlives its owner until the run ends.
            Detach(child);
            // The child is ownerless now, so the flag lets FinishPendingFree find it among the
            // OwnedHandles and release it there. Detaching also shortens the list, which the loop
            // needs to end.
            child->FreePending = true;
            KeepMacroObject(std::unique_ptr<TPersistent>(child));
            continue;
        }
        delete child; // leaves the list through RemoveComponent
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

namespace {

bool IsValidIdent(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace

void TComponent::SetName(const std::string& name)
{
    if (name == name_)
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw EClassError("'" + name + "' is not a valid component name");
    // Finding this component itself is no clash, so "edit1" can become "Edit1". The name is stored
    // after both checks, so a refused one leaves the old name.
    if (!name.empty() && owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EClassError("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::Components(int32_t index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EClassError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[size_t(index)];
}

int32_t TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    const auto& list = owner_->components_;
    return int32_t(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int32_t index)
{
    if (!owner_)
        return;
    auto& list = owner_->components_;
    const int32_t count = int32_t(list.size());
    // The list holds at least this component, so the upper bound is not below 0. Of A, B, C,
    // moving A to 2 erases it first, leaving B, C, and inserts it behind C; an index of 99 clamps
    // to the same 2.
    index = std::clamp(index, 0, count - 1);
    const int32_t from = ComponentIndex();
    if (from == index)
        return;
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // Component names are ASCII identifiers: compared without regard to
    // case, without a copy (forms look up every new name).
    auto same = [&name](const std::string& other) {
        if (other.size() != name.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const auto a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(other[i]);
            // Equal, or a lower-case letter against its capital 32 below: 'a' is 97 and 'A' 65.
            // The range tests keep '{' (123) and '[' (91) apart though they also differ by 32.
            if (a != b && !(a >= 'a' && a <= 'z' && a - 32 == b) && !(b >= 'a' && b <= 'z' && b - 32 == a))
                return false;
        }
        return true;
    };
    for (TComponent* c : components_)
        if (same(c->name_))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component == this)
        return;
    // Climbs from this component to the root; taking in one of its own owners would make a ring
    // with no root to free it.
    for (const TComponent* up = this; up; up = up->owner_)
        if (up == component)
            throw EClassError("A component cannot own " + component->ClassName() + " " + component->name_ +
                              ": it owns this one");
    if (!component->name_.empty()) {
        TComponent* other = FindComponent(component->name_);
        if (other && other != component)
            throw EClassError("A component named " + component->name_ + " already exists");
    }
    // The old owner lets go while owner_ still names it, as RemoveComponent checks that. A
    // component already owned here is thereby moved to the end of the list.
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::Detach(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end())
        return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this)
        return;
    // During the owner's own end its children leave silently, since the siblings are going as
    // well.
    if (!destroying_)
        Notification(component, TOperation::opRemove);
    Detach(component);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Links are made in pairs, so looking on one side is enough to keep out a duplicate.
    if (std::find(notified_.begin(), notified_.end(), component) == notified_.end()) {
        notified_.push_back(component);
        component->notified_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    notified_.erase(std::remove(notified_.begin(), notified_.end(), component), notified_.end());
    if (component)
        component->notified_.erase(std::remove(component->notified_.begin(), component->notified_.end(), this),
                                   component->notified_.end());
}

// An override that wants a removal passed down the ownership tree must call this one. Insertions
// go no further than the owner.
void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Owned components hear what their owner hears of removals.
    if (operation == TOperation::opRemove && component != this)
        for (TComponent* c : components_)
            if (c != component)
                c->Notification(component, operation);
}

TComponentNotifyEvent* TComponent::NotifyEvent(const std::string&)
{
    return nullptr;
}

TPersistent* ObjectOfId(THandle id)
{
    if (id == 0)
        return nullptr;
    TPersistent* object = HandleRegistry::Find<TPersistent>(id);
    if (!object)
        RaiseInvalidObject();
    return object;
}

namespace {

// Gives a program object its macro class name without a class of its own. It has no owner and is
// not given to OwnedHandles, which is how FreeObject knows to refuse it.
class TProgramComponent : public TComponent {
public:
    explicit TProgramComponent(std::string className) : className_(std::move(className)) {}
    std::string ClassName() const override { return className_; }

private:
    std::string className_;
};

} // namespace

TComponent& ApplicationObject()
{
    static TProgramComponent* application = [] {
        auto* a = new TProgramComponent("TApplication"); // lives as long as the program
        a->SetName("Application");
        return a;
    }();
    return *application;
}

TComponent& ScreenObject()
{
    static TProgramComponent* screen = [] {
        auto* s = new TProgramComponent("TScreen");
        s->SetName("Screen");
        return s;
    }();
    return *screen;
}

THandle KeepMacroObject(std::unique_ptr<TPersistent> object)
{
    // The clean-up is hooked in once, with the first object kept; Qt runs it from the application
    // object's destructor.
    static const bool hooked = [] {
        qAddPostRoutine(freeMacroObjectsLeft);
        return true;
    }();
    (void)hooked;
    auto& ids = macroObjects();
    // The ids of objects gone since are dropped whenever the list has doubled,
    // so that a macro making and freeing objects in a loop keeps it short.
    static size_t compactAt = 64;
    // With 64 ids listed, a sweep that leaves 50 sets the next limit to 100; one that leaves 10
    // keeps it at 64.
    if (ids.size() >= compactAt) {
        std::erase_if(ids, [](THandle id) { return !OwnedHandles::Held(id); });
        compactAt = std::max<size_t>(64, 2 * ids.size());
    }
    const THandle id = OwnedHandles::Give(std::move(object));
    ids.push_back(id);
    return id;
}

void FreeObject(TPersistent* object)
{
    if (!object)
        return;
    auto* component = dynamic_cast<TComponent*>(object);
    const bool owned = component && component->Owner();
    if (!owned && !OwnedHandles::Held(object->Handle())) {
        const std::string name = component && !component->Name().empty() ? component->Name() : object->ClassName();
        throw EClassError("Cannot free " + name + ": it belongs to the program");
    }
    if (object->Busy()) {
        object->FreePending = true;
        return;
    }
    if (owned)
        delete component; // leaves its owner's list
    else
        OwnedHandles::Release(object->Handle());
}

void FinishPendingFree(TPersistent* object)
{
    if (!object || !object->FreePending || object->Busy())
        return;
    object->FreePending = false;
    auto* component = dynamic_cast<TComponent*>(object);
    // The owner may have gone while the object was busy, so the choice is made again here.
    if (component && component->Owner())
        delete component;
    else if (OwnedHandles::Held(object->Handle()))
        OwnedHandles::Release(object->Handle());
}

bool ClassInheritsFrom(const std::string& name, const std::string& ancestor)
{
    const std::string want = MacroUpper(ancestor);
    std::string current = name;
    // The name itself is compared before a parent is looked up, so a class inherits from itself.
    // TMemo reaches TWinControl through TCustomMemo and TCustomEdit. The 256 steps end the walk
    // should the table hold a ring.
    for (int steps = 0; steps < 256 && !current.empty(); ++steps) {
        if (MacroUpper(current) == want)
            return true;
        current = ParentClassNameOf(current);
    }
    return false;
}

} // namespace orvane
