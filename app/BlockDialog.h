#pragma once
// The block dialog and its library browser. Blocks are kept one per block
// file (Name.qvb) in the blocks folder; libraries are text lists of block
// names (Library.qvl, one name a line) in the same folder. The last library
// entry, "All Blocks", stands for every block file of the folder: it has no
// list file of its own, adding to it copies files into the folder, and
// nothing is removed from it.
//
// Block and library names are single file-name components: a name with a
// folder separator, "." or ".." is refused when typed and skipped when read
// from a list file.
//
// The browser previews the chosen block, inserts it (button, or a drag of
// the preview onto a drawing view, carrying the block file in BlockMimeType)
// and turns the selection into a new block of the chosen library.

#include "app/Dialogs.h"
#include "render/DrawEngine.h"
#include "widgets/CaptionForm.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QMenu;
class QMimeData;
class QToolButton;

namespace orvane {

class TFigure;
class TQVDrawing;
class TQVRoller;
class TBlockForm;

inline constexpr const char* SAllBlocks = "All Blocks";

// The preview area: paints the previewed block; dragging it carries the
// block file to a drawing view.
class TBlockPreview : public QWidget {
    Q_OBJECT
public:
    TBlockPreview(TBlockForm& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBlockForm& form_;
    QPoint pressPos_;
    bool pressed_ = false;
};

// The white frame around the preview; a double click on it saves the
// block's picture.
class TPreviewFrame : public QFrame {
    Q_OBJECT
public:
    TPreviewFrame(TBlockForm& form, QWidget* parent);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBlockForm& form_;
};

class TBlockForm : public TCaptionForm {
    Q_OBJECT
public:
    explicit TBlockForm(QWidget* parent = nullptr);
    ~TBlockForm() override;

    // Set by the owning component: runs its FormAction, and gives its drawing.
    std::function<void(int code, const std::string& text)> FormAction;
    std::function<TQVDrawing*()> DrawingOf;
    // The block files to add, chosen in a file dialog starting in Folder.
    std::function<std::vector<std::string>(const std::string& folder)> ChooseBlockFiles;
    // Runs the drag of the preview with Data (a QDrag unless replaced); takes Data.
    std::function<void(QMimeData* data)> StartDrag;

    QComboBox* ComboBox1 = nullptr;
    QListWidget* BlockLBox = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TPreviewFrame* ScrollBox1 = nullptr;
    TBlockPreview* BlockBox = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    TQVRoller* Roller = nullptr;

    // The folder as last given by the component (no trailing '/').
    std::string BlockFolder;

    // The selected library's name, empty for none; "All Blocks" for the last entry.
    std::string SelectedLibrary() const;
    bool AllBlocksSelected() const;
    // The selected block name, empty for none.
    std::string SelectedBlock() const;
    // The names in BlockLBox, in order.
    std::vector<std::string> BlockNames() const;
    // The file the preview shows (the preview's hint), empty for none.
    std::string PreviewFile() const { return previewFile_; }
    // The previewed block, scaled and placed in the preview's pixels.
    TFigure* PreviewBlock() const { return preview_.get(); }
    double PreviewScale() const { return previewScale_; }

    void FillBlockList();
    void LoadPreview();
    void AddBlockToCurrentLib(const std::string& name);
    // Draws the preview into Image (BlockBox's size).
    void BlockPaint(QImage& image);
    // The mime data a drag of the preview carries; null with nothing previewed.
    QMimeData* PreviewDragData() const;

    // Handlers.
    void ComboBox1Click();
    void BlockLBoxClick();
    void NewLibrary1Click();
    void AddBlocksToLibrary1Click();
    void RemoveFromLibrary1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ScrollBox1DblClick();
    void PreviewDragStarted();

private:
    void saveList(const std::string& library);
    void sortList();

    std::unique_ptr<TFigure> preview_;
    std::string previewFile_;
    std::string previewName_;
    double previewScale_ = 1;
    TQVDrawEngine engine_;
    uint8_t vertZero_ = 0;
    uint8_t horzZero_ = 0;
};

class TQVBlockDialog : public TQVBlockDlg {
    Q_OBJECT
public:
    explicit TQVBlockDialog(QObject* owner = nullptr);
    ~TQVBlockDialog() override;

    TBlockForm* Form() const { return form_.get(); }
    bool Visible() const;

    // The blocks folder (without trailing '/'); setting it also writes the
    // "BlockDir" setting and refills the libraries.
    const std::string& BlockDirectory() const { return blockDirectory_; }
    void SetBlockDirectory(const std::string& value);
    void FillLibraries();
    // 0 refill the libraries, 1 insert the block file Text, 2 make a block of the selection.
    void FormAction(int code, const std::string& text);
    // Appends the block files of the folder (full paths) to List.
    void ListBlockFiles(std::vector<std::string>& list) const;
    std::vector<std::string> BlockFiles() const override;

    void Refresh() override;
    void Show() override;
    void SetPosition(int left, int top) override;

private:
    TQVDrawing* drawing() const;
    void makeSelectionBlock();

    std::unique_ptr<TBlockForm> form_;
    std::string blockDirectory_;
};

} // namespace orvane
