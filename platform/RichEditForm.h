#pragma once
// The rich text editor window ("Rich Text Editor"): a formatted-text editor
// with a tool bar of character buttons (bold, italic, underline, colour,
// normal, subscript and superscript position), paragraph buttons (left,
// centre, right, justify, bullets, numbers, no numbering), a font name list
// and a size box that follow the selection, and a right-click menu for the
// paragraph numbering. Its caller loads the document as RTF, runs the window
// modally and takes the document back: closing the window keeps the edit.

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QAction;
class QColorDialog;
class QComboBox;
class QMenu;
class QSpinBox;
class QTextEdit;
class QToolBar;

namespace orvane {

class TfrmRichEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRichEdit(QWidget* owner = nullptr);
    ~TfrmRichEdit() override;

    static constexpr const char* Caption = "Rich Text Editor";
    static constexpr int InitialWidth = 561;
    static constexpr int InitialHeight = 430;
    static constexpr int EditorMargin = 9;

    // The document as RTF in and out. Loading a stream the rich-text reader
    // rejects raises ERichTextError and keeps the document as it was.
    void LoadRtf(std::string_view rtf);
    std::string SaveRtf() const;

    // The editor and its controls.
    QTextEdit* RichEdit = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // Character buttons.
    QAction* ToolButton1 = nullptr;  // bold
    QAction* ToolButton2 = nullptr;  // italic
    QAction* ToolButton3 = nullptr;  // underline
    QAction* ToolButton5 = nullptr;  // colour
    QAction* ToolButton14 = nullptr; // normal position
    QAction* ToolButton15 = nullptr; // subscript
    QAction* ToolButton16 = nullptr; // superscript
    // Paragraph buttons.
    QAction* ToolButton7 = nullptr;  // left
    QAction* ToolButton8 = nullptr;  // centre
    QAction* ToolButton9 = nullptr;  // right
    QAction* ToolButton6 = nullptr;  // justify
    QAction* ToolButton12 = nullptr; // bullets
    QAction* ToolButton18 = nullptr; // arabic numbers
    QAction* ToolButton19 = nullptr; // no numbering
    QComboBox* ComboBox1 = nullptr;  // font names
    QSpinBox* SpinEdit1 = nullptr;   // font size (points)
    QMenu* PopupMenu1 = nullptr;
    QAction* LoadFromFile1 = nullptr;
    QAction* SaveToFile1 = nullptr;
    // Embedded objects need OLE, which this system does not have: the item
    // is there, disabled, and says why.
    QAction* InsertObject1 = nullptr;
    QMenu* SetLanguage1 = nullptr;
    QColorDialog* ColorDialog1 = nullptr;

    static constexpr const char* InsertObjectUnavailable =
        "Objects cannot be inserted here: embedding objects needs OLE, which this system does not have.";
    // The languages "Set Language" offers, as Windows language identifiers, in menu order.
    static const std::array<uint16_t, 69> LanguageIds;
    // The caption of a language of the table ("English (United States)").
    static QString LanguageName(uint16_t languageId);

    // Set while the font name list and the size box are filled from the
    // selection, so that filling them changes nothing.
    bool Updating = false;

    // The handlers.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton14Click();
    void ToolButton15Click();
    void ToolButton16Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton6Click();
    void ToolButton12Click();
    void ToolButton18Click();
    void ToolButton19Click();
    void ComboBox1Change();
    void SpinEdit1Change();
    void RichEdit1SelectionChange();
    void None1Click();
    void Bullets1Click();
    void Bumbers1Click();
    void LowerCase1Click();
    void UpperCase1Click();
    void SetStartNumber1Click();
    void LoadFromFile1Click();
    void SaveToFile1Click();
    void InsertObject1Click();
    // Sets the language of the selected text (what the "Set Language" items do).
    void SetLanguage(int languageId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void numbering(int kind);
};

} // namespace orvane
