#pragma once
// The small object model macros work with: persistent objects that carry a
// handle-registry id for their whole life (so a macro holds ids, never
// addresses), and components with an owner that frees what it owns, a name,
// a tag and a list of owned components. Class names follow the class
// library's spelling; the class registry of the name tables knows their
// ancestors.

#include "platform/Handles.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// An error of the object model or of a string list, with a plain message
// naming the value ("List index out of bounds (5)").
class EClassError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPersistent : public Registered<TPersistent> {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    virtual std::string ClassName() const { return "TPersistent"; }
    // Copies Source's content into this object; "Cannot assign a TX to a TY"
    // when the two do not fit.
    virtual void Assign(const TPersistent* source);
    // True while the object cannot be freed (a macro component in its own
    // run); a Free then waits for the end of that.
    virtual bool Busy() const { return false; }
    // The size of the object as InstanceSize reports it.
    virtual int32_t InstanceSize() const { return int32_t(sizeof(*this)); }

    // Set when the object was freed while busy: it goes when it is idle again.
    bool FreePending = false;

protected:
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

class TComponent;
enum class TOperation { opInsert, opRemove };
// An event of a script component with its sender. (The drawing's own
// TNotifyEvent, drawing/ViewTypes.h, has a QObject sender: one file may
// include both.)
using TComponentNotifyEvent = std::function<void(TComponent* sender)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    // Frees every owned component (the last first), tells the owner and the
    // components that asked to hear of it, and leaves the owner's list.
    ~TComponent() override;

    std::string ClassName() const override { return "TComponent"; }

    TComponent* Owner() const noexcept { return owner_; }
    const std::string& Name() const noexcept { return name_; }
    // A valid identifier (or empty), unique among the owner's components
    // without regard to case: "'%s' is not a valid component name", "A
    // component named %s already exists".
    void SetName(const std::string& name);
    int32_t Tag = 0;

    int32_t ComponentCount() const noexcept { return int32_t(components_.size()); }
    // "List index out of bounds (%d)" outside 0..ComponentCount-1.
    TComponent* Components(int32_t index) const;
    // The position among the owner's components, -1 without owner.
    int32_t ComponentIndex() const;
    void SetComponentIndex(int32_t index);
    // The owned component of that name (without regard to case), nullptr when none.
    TComponent* FindComponent(const std::string& name) const;
    // Takes Component over from its owner; RemoveComponent lets it go
    // (ownerless, it is then the caller's to free).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // Asks to be told (Notification) when Component is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    virtual void Notification(TComponent* component, TOperation operation);
    // Called once the component's properties are all set.
    virtual void Loaded() {}
    bool Designing = false;

    // A form: the owner a macro component may take.
    virtual bool IsForm() const { return false; }
    // The notify event of that name (without regard to case) the component
    // publishes, nullptr when it has none.
    virtual TComponentNotifyEvent* NotifyEvent(const std::string& name);

private:
    void Detach(TComponent* component);
    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_; // owned
    std::vector<TComponent*> notified_;   // told when this one goes, both ways
    bool destroying_ = false;
};

// The live object behind a macro value's id; nullptr for nil (0). A stale
// or forged id raises "Invalid object reference".
TPersistent* ObjectOfId(THandle id);

// Frees an object a macro holds: a component through its owner, an
// ownerless object the macro made itself. A busy one goes when it is idle
// (FreeLater). Objects the program keeps (Screen, Application) are not the
// macro's to free: "Cannot free Screen".
void FreeObject(TPersistent* object);
// Frees Object now if it was freed while busy; call when it becomes idle.
void FinishPendingFree(TPersistent* object);
// Hands an ownerless object a macro made to the engine, which keeps it
// until the macro frees it or the program ends (the engine frees what is
// left when the application object goes); its id.
THandle KeepMacroObject(std::unique_ptr<TPersistent> object);

// The application and screen objects macros know as Application and Screen.
TComponent& ApplicationObject();
TComponent& ScreenObject();

// Whether Name is a registered class that is or descends from Ancestor
// (both without regard to case).
bool ClassInheritsFrom(const std::string& name, const std::string& ancestor);

} // namespace orvane
