#pragma once
// The application shell's input forms that figures open: the number input
// box, the multi-line text form and the rich text editor. The shell puts its
// own forms in place with SetShellServices; until then the platform dialogs
// answer (Dialogs(), which tests replace with scripted ones).

#include <memory>
#include <string>

namespace orvane {

class TMemoryStream;

class TShellServices {
public:
    virtual ~TShellServices() = default;

    // The one-line input form: Value shown with 3 decimals; true on OK (Value
    // then holds the number typed, 0 when it is not one), false on Cancel
    // with Value unchanged.
    virtual bool InputFloat(const std::string& caption, const std::string& prompt, double& value) = 0;
    // The same form for integers.
    virtual bool InputInteger(const std::string& caption, const std::string& prompt, int& value) = 0;
    // The one-line text input box: Value shown on entry; true on OK (Value
    // then holds the line typed), false on Cancel with Value unchanged. The
    // platform's input box unless the shell puts its own in place.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
    // The multi-line text form; on OK Text holds the whole text.
    virtual bool MemoExecute(const std::string& caption, const std::string& prompt, std::string& text) = 0;
    // The rich text editor ("Rich Text Editor") on Document (RTF bytes); on OK
    // (closing the editor counts as OK) the edited document replaces the
    // stream's content (position 0) and the result is true.
    virtual bool EditRichText(TMemoryStream& document) = 0;
};

// The platform dialogs in force (Dialogs()), the rich text editor among them.
class TPlatformShellServices : public TShellServices {
public:
    bool InputFloat(const std::string& caption, const std::string& prompt, double& value) override;
    bool InputInteger(const std::string& caption, const std::string& prompt, int& value) override;
    bool MemoExecute(const std::string& caption, const std::string& prompt, std::string& text) override;
    bool EditRichText(TMemoryStream& document) override;
};

// The shell services in force (a TPlatformShellServices unless replaced).
TShellServices& Shell();
// Replaces them; returns the ones replaced. Null restores the default.
std::unique_ptr<TShellServices> SetShellServices(std::unique_ptr<TShellServices> services);

} // namespace orvane
