#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A result set on disk: one XML data packet per result table in one folder, the report as
// "<base>_CDSReport.sim" and every other table as "<base>_<table>.xml".
namespace quelmo {

class TDataModule2;
class TDataTable;

// The base name of a set for the file chosen to save it under: the name without folder and
// extension, cut before "_CDSReport" ("A.SIM" and "A_CDSReport.SIM" both give "A"). Nothing when
// the extension is not ".SIM" in any case.
std::optional<std::string> SaveBaseName(const std::filesystem::path& chosen);
// The base name of a set for the file chosen to open it: the name without folder, cut before
// its last "_" (the name without extension when it has none). Nothing for another extension.
std::optional<std::string> LoadBaseName(const std::filesystem::path& chosen);
// The file of one table of the set with that base name in that folder.
std::filesystem::path ResultSetFile(const std::filesystem::path& folder, std::string_view base,
                                    const TDataTable& table);

// Writes every table of the module into the chosen file's folder. All files are written to
// temporary files beside their targets first and renamed over them only once every one is
// complete, so a failed save leaves an earlier set under that name as it was. False with a
// German message when the extension is wrong or writing failed.
bool SaveResultSet(TDataModule2& tables, const std::filesystem::path& chosen, std::string& message);

// The element whose steps a loaded set recorded for the animation: the report's last row.
struct AnimationObject {
    std::string name;
    std::string typeCode; // one of the codes an animation element can have
};

struct ResultSetLoad {
    bool loaded = false;
    // When nothing was loaded: the German message, a line per file that failed and why.
    std::string message;
    std::optional<AnimationObject> animationObject;
    double animationMaxQ = 0.0; // the largest "Q" of "CDSAnimation"; 0 without rows
};

// Reads every table of the set the chosen file belongs to. Columns are matched by name: a
// column the file lacks stays empty, one only the file has is ignored. Only when every file
// reads, and each shares at least one column with its table, do the tables take the new rows;
// otherwise the message names every file that failed and the tables keep their rows.
ResultSetLoad LoadResultSet(TDataModule2& tables, const std::filesystem::path& chosen);

} // namespace quelmo
