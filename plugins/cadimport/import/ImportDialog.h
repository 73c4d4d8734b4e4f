#pragma once
// The import dialog: how the imported drawing is fitted (a paper format or
// a drawing scale), whether the drawing is cleared first, and the file to
// import. Its captions can be translated by a language file of Key=Value
// lines (UTF-8) lying beside the plug-in.

#include "plugins/cadimport/import/CadFileImport.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvane::cad {

inline constexpr const char* SImportCaption = "Import CAD (DXF/DWG/HPGL) drawings";
inline constexpr const char* SAutomaticPaper = "Automatically (recommended)";
// The file dialog's filter, "Description|patterns" pairs.
inline constexpr const char* SImportFilter =
    "AutoCad DXF (*.dxf)|*.DXF|AutoCad DWG (*.dwg)|*.DWG|"
    "HPGL (*.plt; *.hgl; *.hg; *.hpg; *.plo; *.hp; *.hp1; *.hp2; *.hpgl; *.hpgl2; *.gl2; *.prn; *.spl)|"
    "*.plt;*.hgl;*.hg;*.hpg;*.plo;*.hp;*.hp1;*.hp2;*.hpgl;*.hpgl2;*.gl2;*.prn;*.spl";
inline constexpr const char* SLanguageFileName = "CADPlugin.lng";

// The value of Key in a language file's lines (the key compared without
// regard to case); empty when the key is not there.
std::string LanguageValue(const std::vector<std::string>& lines, const std::string& key);

// The file dialog of the import: the import filter and a preview of the
// file under the cursor. The chosen path, or empty when cancelled.
std::string ChooseCadFile(QWidget* parent);

class TfmImportCAD : public QDialog {
public:
    // LanguageFile: the path of the translation file (none when it is not there).
    TfmImportCAD(QWidget* parent, const std::string& languageFile);

    // Chooses the file to import: a path, or empty when cancelled. By
    // default a file dialog with the import filter.
    std::function<std::string(QWidget* parent)> ChooseFile;
    // Runs the import (ImportCADFile by default).
    std::function<TImportResult(const TImportRequest&)> Import = ImportCADFile;

    void rbLayoutModeClick();
    void rbScaleModeClick();
    void btnOpenFileClick();

    QRadioButton* rbLayoutMode;
    QComboBox* cbLayoutMode;
    QRadioButton* rbScaleMode;
    QComboBox* cbScaleMode;
    QCheckBox* chbBeforeClear;
    QLabel* lblStatus;
    QPushButton* btnOpenFile;
    QPushButton* btnClose;

private:
    void FormCreate(const std::string& languageFile);
};

// Runs the dialog modally on Parent; the language file is looked for beside
// the plug-in library.
void RunImportDialog(QWidget* parent);

} // namespace orvane::cad
