/*
 * Routes the input forms that figures open to the platform dialogs and holds the one services
 * object in force. Figures reach it through Shell(), and SetShellServices swaps it. The holder is
 * never left null after a swap, so Shell() can dereference it unchecked.
 */
#include "figures/ShellServices.h"

#include "platform/Dialogs.h"
#include "platform/Stream.h"

namespace orvane {

// Implemented in the base class, unlike the other forms, so a replacement shell need not supply
// it.
bool TShellServices::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

bool TPlatformShellServices::InputFloat(const std::string& caption, const std::string& prompt,
                                        double& value)
{
    return Dialogs().InputFloat(caption, prompt, value);
}

bool TPlatformShellServices::InputInteger(const std::string& caption, const std::string& prompt,
                                          int& value)
{
    return Dialogs().InputInteger(caption, prompt, value);
}

bool TPlatformShellServices::MemoExecute(const std::string& caption, const std::string& prompt,
                                         std::string& text)
{
    return Dialogs().InputMemo(caption, prompt, text);
}

bool TPlatformShellServices::EditRichText(TMemoryStream& document)
{
    // The dialog edits a string copy, so a false result leaves the stream's bytes and position
    // untouched.
    const auto bytes = document.Bytes();
    std::string rtf(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Dialogs().EditRichText(rtf))
        return false;
    // Cleared first, or a shorter result would keep the old tail: 300 bytes written over 500 would
    // leave 200 behind.
    document.Clear();
    document.Write(rtf.data(), int64_t(rtf.size()));
    document.SetPosition(0);
    return true;
}

namespace {
// Built at the first call and returned as a reference to the pointer itself, so that
// SetShellServices can replace what it owns.
std::unique_ptr<TShellServices>& current()
{
    static std::unique_ptr<TShellServices> services = std::make_unique<TPlatformShellServices>();
    return services;
}
} // namespace

TShellServices& Shell()
{
    return *current();
}

// The caller receives ownership of the previous services. Dropping the result destroys them, and
// references obtained earlier from Shell() then dangle; keeping it allows them to be put back
// later.
std::unique_ptr<TShellServices> SetShellServices(std::unique_ptr<TShellServices> services)
{
    auto previous = std::move(current());
    current() = services ? std::move(services) : std::make_unique<TPlatformShellServices>();
    return previous;
}

} // namespace orvane
