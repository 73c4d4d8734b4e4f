#pragma once
// The macro editor: lists the ".cmf" macros of one folder, edits, creates,
// opens, saves, deletes and runs them. Its text editor keeps the indent of
// the line above on Enter, types two blanks for Tab and underlines web
// addresses; the status bar shows the caret's column and line and, last,
// the hint of what the mouse is over. A run's error is shown and puts the
// caret on its line; Run is off while a macro runs.

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QToolButton;

namespace orvane {

// Runs macro text with a script component of its own: the text replaces
// its script, so every run compiles afresh, and Self is that component.
// Compile and run errors pass to the caller.
std::function<void(const std::string& text)> MacroComponentRunner();

class TPasMemo : public QPlainTextEdit {
public:
    explicit TPasMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TMacroForm : public QWidget {
public:
    explicit TMacroForm(QWidget* parent = nullptr);
    ~TMacroForm() override;

    // Runs the editor's text (lines joined by CR LF); set by the macro
    // dialog component. Errors pass to the editor, which shows them.
    std::function<void(const std::string& text)> RunHook;

    // The folder, ending with '/', or empty.
    const std::string& MacroFolder() const noexcept { return folder_; }
    void SetMacroFolder(const std::string& folder);
    const std::string& CurrentMacro() const noexcept { return current_; }
    TPasMemo* Editor() const noexcept { return editor_; }
    QComboBox* MacroList() const noexcept { return combo_; }
    // The tool bar's buttons: new, open, save, delete, run, font.
    QToolButton* Button(int index) const { return buttons_[index]; }
    // The status bar's five panels.
    QLabel* Panel(int index) const { return panels_[index]; }

    // The macros of the folder, by name without extension, in name order.
    void RefreshMacroList();
    // Selects the first macro and loads it (the editor is emptied first).
    void LoadFirstMacro();

    void NewMacro();
    void OpenMacro();
    void SaveMacro();
    void DeleteMacro();
    void RunMacro();
    void ChooseFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadMacro(const std::string& name);
    void LoadFile(const std::string& path);
    std::string PathOf(const std::string& name) const { return folder_ + name + ".cmf"; }
    void ShowCaret();
    void ShowError(const std::string& message, int line);

    std::string folder_;
    std::string current_;
    TPasMemo* editor_ = nullptr;
    QComboBox* combo_ = nullptr;
    QToolButton* buttons_[6] = {};
    QLabel* panels_[5] = {};
    bool running_ = false;
};

} // namespace orvane
