/*
 * Saves and loads a result set: one data-packet file per module table, named from a base name
 * taken from the chosen file. Saving formats and stages every table in a temporary file before
 * renaming any, so a failure while formatting or writing leaves existing files untouched. Loading
 * converts every file into detached row lists and lets the tables adopt them only when none
 * failed, then reads the animation element and the largest flow from the new rows.
 */
#include "results/result_set_files.h"

#include "results/file_replacement.h"
#include "results/result_tables.h"
#include "store/xml_data_packet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <memory>
#include <vector>

namespace quelmo {

namespace {
// Cut from a save name so that choosing the report file itself gives the set's base name.
constexpr std::string_view kReportSuffix = "_CDSReport";
constexpr std::string_view kAnimationMark = "Animationsobjekt";
// Type codes of the elements the result browser can animate.
constexpr std::array<std::string_view, 12> kAnimatedKinds = {
    "REG", "KES", "KEM", "KER", "RU", "RUB", "RKB", "OMA", "CON", "KLG", "EST", "AEO"};

// Messages of saving and loading.
constexpr std::string_view kWrongSaveExtension = "Ungültige Datei-Extension";
constexpr std::string_view kWrongLoadExtension = "ist keine gültige Quelmo - Simulations - Datei";
constexpr std::string_view kNotSaved = "Die Simulationsergebnisse wurden nicht gespeichert.";
constexpr std::string_view kNotLoaded =
    "Die Simulationsergebnisse wurden nicht geladen; die bisherigen bleiben erhalten.";
constexpr std::string_view kForeignFile = "Die Datei enthält keine Spalte der Tabelle ";

bool HasSimExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return extension == ".SIM";
}

std::string FileLine(const std::filesystem::path& file, const std::string& reason) {
    return "Datei " + file.string() + " konnte nicht geladen werden:\n" + reason;
}

// The rows of a packet shaped for the table: columns matched by name, values converted to the
// table's column types. Throws with a German message when a value does not fit.
std::unique_ptr<RecordList> RowsByName(const DataPacket& packet, const TableSchema& target) {
    // source[i] is the packet column holding target field i, or -1 when the packet lacks it; a
    // table with fields A,B and a packet with columns B,C gives {-1, 0}.
    std::vector<int> source(std::size_t(target.FieldCount()), -1);
    bool shared = false;
    for (int i = 0; i < target.FieldCount(); ++i) {
        source[std::size_t(i)] = packet.schema->IndexOf(target.Field(i).name);
        shared = shared || source[std::size_t(i)] >= 0;
    }
    // Nothing in common means the file belongs to another table; the caller reports it as foreign
    // rather than loading all-null rows.
    if (!shared)
        return nullptr;
    auto rows = std::make_unique<RecordList>(target);
    std::vector<TableValue> values(std::size_t(target.FieldCount()));
    for (const RowId from : packet.rows->Order()) {
        for (int i = 0; i < target.FieldCount(); ++i) {
            const int j = source[std::size_t(i)];
            values[std::size_t(i)] =
                j >= 0 ? CoerceToField(target.Field(i), packet.rows->Value(from, j)) : TableValue();
        }
        rows->Append(values);
    }
    return rows;
}

std::optional<AnimationObject> RecordedAnimationObject(TDataTable& report) {
    const RecordList* rows = report.Records();
    if (!rows || rows->empty())
        return std::nullopt;
    // Only the report's last row can name the animation element; a non-string value reads as empty
    // text and so never matches.
    const RowId last = rows->back();
    const auto text = [&](int field) {
        const TableValue v = rows->Value(last, field);
        return v.IsString() ? std::string(v.String()) : std::string();
    };
    const int s1 = report.FieldIndex("S1"), s2 = report.FieldIndex("S2"),
              s3 = report.FieldIndex("S3");
    // The row counts only when S3 holds the mark and S2 one of the animated type codes; S1 gives
    // the name.
    if (text(s3) != kAnimationMark)
        return std::nullopt;
    const std::string code = text(s2);
    if (std::find(kAnimatedKinds.begin(), kAnimatedKinds.end(), code) == kAnimatedKinds.end())
        return std::nullopt;
    return AnimationObject{text(s1), code};
}

double LargestAnimationFlow(TDataTable& animation) {
    const RecordList* rows = animation.Records();
    const int q = animation.FieldIndex("Q");
    double largest = 0.0;
    bool any = false;
    if (rows)
        for (const RowId row : rows->Order())
            if (const TableValue v = rows->Value(row, q); v.IsFloat()) {
                // The first float seeds the result, so all-negative flows give their largest
                // value, e.g. -2 and -5 give -2; without any float the result stays 0.
                largest = any ? std::max(largest, v.Float()) : v.Float();
                any = true;
            }
    return largest;
}
} // namespace

std::optional<std::string> SaveBaseName(const std::filesystem::path& chosen) {
    if (!HasSimExtension(chosen))
        return std::nullopt;
    std::string base = chosen.stem().string();
    // Cut at the first "_CDSReport" unless the name starts with it: "A_CDSReport" gives "A",
    // "_CDSReport" stays whole.
    if (const std::size_t at = base.find(kReportSuffix); at != std::string::npos && at > 0)
        base.resize(at);
    return base;
}

std::optional<std::string> LoadBaseName(const std::filesystem::path& chosen) {
    if (!HasSimExtension(chosen))
        return std::nullopt;
    std::string base = chosen.stem().string();
    // Cut at the last underscore, dropping the table suffix: "A_CDSReport" gives "A",
    // "Plan_2_CDSReport" gives "Plan_2"; a name without "_" stays whole.
    if (const std::size_t at = base.rfind('_'); at != std::string::npos)
        base.resize(at);
    return base;
}

std::filesystem::path ResultSetFile(const std::filesystem::path& folder, std::string_view base,
                                    const TDataTable& table) {
    // Only the report gets .sim, the extension both base-name functions require; base "A" gives
    // "A_CDSReport.sim" and "A_CDSSumKEZ.xml".
    const bool report = table.Name() == "CDSReport";
    return folder / (std::string(base) + "_" + table.Name() + (report ? ".sim" : ".xml"));
}

bool SaveResultSet(TDataModule2& tables, const std::filesystem::path& chosen,
                   std::string& message) {
    const std::optional<std::string> base = SaveBaseName(chosen);
    if (!base) {
        message = kWrongSaveExtension;
        return false;
    }
    const std::filesystem::path folder = chosen.parent_path();
    std::vector<FileReplacement> files;
    std::string error;
    // Captures error by reference, so the message carries the text of whichever step failed last.
    const auto fail = [&message, &error] {
        message = std::string(kNotSaved) + "\n" + error;
        return false;
    };
    for (TDataTable* t : tables.Tables()) {
        if (t->Active())
            t->Post();
        const std::optional<std::string> bytes = FormatDataPacket(*t, error);
        FileReplacement file;
        // Short-circuit order: a table that fails to format never reserves a file; returning here
        // destroys every staged FileReplacement, which deletes their temporary files.
        if (!bytes || !file.Reserve(ResultSetFile(folder, *base, *t), error) ||
            !file.Write(*bytes, error))
            return fail();
        // Moving keeps the temporary file alive; the move constructor clears the local, whose
        // destructor then removes nothing.
        files.push_back(std::move(file));
    }
    // Renames start only after every table was staged; a failing Commit returns at once, and the
    // files not yet renamed are removed with the vector.
    for (FileReplacement& file : files)
        if (!file.Commit(error))
            return fail();
    return true;
}

ResultSetLoad LoadResultSet(TDataModule2& tables, const std::filesystem::path& chosen) {
    ResultSetLoad result;
    const std::optional<std::string> base = LoadBaseName(chosen);
    if (!base) {
        result.message = chosen.string() + "\n" + std::string(kWrongLoadExtension);
        return result;
    }
    const std::filesystem::path folder = chosen.parent_path();
    const auto all = tables.Tables();
    std::vector<std::unique_ptr<RecordList>> loaded(all.size());
    std::string failures;
    // Every table is tried even after a failure, so the message lists all bad files at once.
    for (std::size_t i = 0; i < all.size(); ++i) {
        TDataTable& table = *all[i];
        const std::filesystem::path file = ResultSetFile(folder, *base, table);
        std::string error;
        std::optional<DataPacket> packet = LoadDataPacket(file, error);
        if (packet) {
            try {
                // loaded[i] stays null both when the packet could not be read and when it shares
                // no column; a conversion exception's text becomes the error.
                loaded[i] = RowsByName(*packet, table.Schema());
                if (!loaded[i])
                    error = std::string(kForeignFile) + "'" + table.Name() + "'.";
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        if (!loaded[i])
            failures += FileLine(file, error) + "\n";
    }
    if (!failures.empty()) {
        result.message = failures + std::string(kNotLoaded);
        return result;
    }
    // Reached only with every loaded[i] set; the tables adopt their rows in module order.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->Adopt(all[i]->SharedSchema(), std::move(loaded[i]));
    result.loaded = true;
    result.animationObject = RecordedAnimationObject(tables.CDSReport);
    result.animationMaxQ = LargestAnimationFlow(tables.CDSAnimation);
    tables.CDSReport.First();
    tables.CDSAnimation.First();
    return result;
}

} // namespace quelmo
