#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Projects of the two older generations, read only. Generation 1: base + ".TRE" beside one
// table file per code (base + "." + code, XML data packets whose first field holds the
// component name); generation 2: base + ".MOD" (view settings), base + "_SHP.xml" (shapes) and
// base + "_" + code + ".xml" (tables keyed by ID).
namespace quelmo {

class TDataModule1;
class TDataTable;
class TM3Model;

enum class LegacyGeneration { First = 1, Second = 2 };

inline constexpr char kIncompleteProject[] =
    "Die Projektdateien sind nicht vollständig.\rDas Projekt kann nicht geladen werden.";

// The generation a file name's extension asks for (".TRE", ".MOD", any case), or nothing.
std::optional<LegacyGeneration> LegacyGenerationOf(std::string_view fileName);

// Whether every required file is there. Generation 1 also needs every table file that is
// there to be an XML data packet: the older binary form is not read.
bool CheckProjectFiles(std::string_view base, LegacyGeneration generation);

// One table from one file: emptied, then filled row by row through the module (so new-record
// defaults apply), each field on its own: a value that cannot be taken keeps the default and
// is reported. Generation 1 attaches each row to its component by name and drops rows it
// cannot attach. False when the file is absent or unreadable (reported) and nothing came in.
bool ImportTableFile(TDataModule1& tables, TDataTable& table, const std::filesystem::path& file,
                     LegacyGeneration generation);

// Fills the project tables from the table files and repairs doubled keys; the findings go to
// the module's message list (created when there is none). Returns the tables that were read
// from a file.
std::vector<const TDataTable*> ImportLegacyTables(TDataModule1& tables, LegacyGeneration generation,
                                                  std::string_view base);

// Builds the model from the files of an older project: imports the tables, then makes shapes
// and elements (generation 2 from its drawing files, generation 1 from the tables with their
// repairs and a computed layout). Every repair becomes a load message of the model. The model
// always ends with the root "geschlossenes Siedlungsgebiet" and a summary.
void RebuildFromTables(TM3Model& model, std::string_view base, LegacyGeneration generation);

// Opens an older project named by its ".TRE" or ".MOD" file into a new model named base, after
// the completeness check; nullptr with the German message when files are missing.
std::unique_ptr<TM3Model> OpenLegacyProject(TDataModule1& tables, const std::string& base,
                                            LegacyGeneration generation, std::string& error);

} // namespace quelmo
