/*
 * Writes a table's records either as tab-separated clipboard text or as .xlsx workbooks through
 * libxlsxwriter. Both paths walk the records with RecordWalk, which silences bound controls and
 * restores the cursor afterwards, and both turn values into text with CellText. WriteWorkbook
 * reserves the target with FileReplacement and writes into its temporary file in constant-memory
 * mode. It then hands each table to one SheetWriter, closes the book and commits the replacement
 * only when every sheet and the close succeeded.
 */
#include "results/table_export.h"

#include "results/file_replacement.h"
#include "store/data_table.h"

#include <xlsxwriter.h>

#include <vector>

namespace quelmo {

namespace {

// Walks the records the table shows, with bound controls quiet, and puts the cursor back.
class RecordWalk {
public:
    // The record number is taken before controls are disabled; the destructor sets it back before
    // enabling them, so bound controls wake up on the record they last showed.
    explicit RecordWalk(TDataTable& table) : table_(table), recNo_(table.RecNo()) {
        table_.DisableControls();
    }
    ~RecordWalk() {
        table_.SetRecNo(recNo_);
        table_.EnableControls();
    }
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    // Visits every record from First until Eof; f gets no argument and reads the current record
    // from the table itself.
    template <class F> void ForEach(F&& f) {
        for (table_.First(); !table_.Eof(); table_.Next())
            f();
    }

private:
    TDataTable& table_;
    int recNo_;
};

// A value as text; booleans with a display format "yes;no" show its words.
std::string CellText(const FieldDef& field, const TableValue& value) {
    // Example: with display format "ja;nein" a true value gives "ja" and a false one "nein"; a
    // format without ';' or a null value falls through to ValueText.
    if (field.kind == FieldKind::Boolean && value.IsBoolean()) {
        const std::string& words = field.displayFormat;
        if (const std::size_t sep = words.find(';'); sep != std::string::npos)
            return value.Boolean() ? words.substr(0, sep) : words.substr(sep + 1);
    }
    return ValueText(field, value);
}

// Tab-separated form of one value: text holding a tab, a line break or a quote is quoted, as
// spreadsheets read it, so that a multi-line memo stays one cell.
void AppendClipboardValue(std::string& out, const std::string& text) {
    // Example: a"b becomes "a""b" (quoted, the inner quote doubled), while plain text without tab,
    // CR, LF or quote is appended unchanged.
    if (text.find_first_of("\t\r\n\"") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string WorkbookFailure(const std::filesystem::path& file, const std::string& why) {
    return "Die Arbeitsmappe '" + file.string() + "' kann nicht geschrieben werden: " + why + ".";
}

// One worksheet of a workbook being written.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* book, lxw_format* header, lxw_format* text)
        : book_(book), header_(header), text_(text) {}

    bool Write(TDataTable& table, const std::string& name, std::string& why) {
        // The header takes one row, so 1048575 records fit and 1048576 are refused before anything
        // is added to the book.
        if (table.RecordCount() + 1 > kWorksheetRows) {
            why = "die Tabelle '" + table.Name() + "' hat mehr Zeilen, als ein Tabellenblatt " +
                  "fasst (" + std::to_string(kWorksheetRows - 1) + ")";
            return false;
        }
        // Checked before the sheet is added, so an overlong, malformed or already used name yields
        // a message of its own instead of a null sheet.
        if (workbook_validate_sheet_name(book_, name.c_str()) != LXW_NO_ERROR) {
            why = "'" + name + "' ist kein zulässiger Name eines Tabellenblatts";
            return false;
        }
        lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
        if (!sheet) {
            why = "das Tabellenblatt '" + name + "' lässt sich nicht anlegen";
            return false;
        }
        const TableSchema& schema = table.Schema();
        const int columns = schema.FieldCount();
        lxw_error status = LXW_NO_ERROR;
        // Header cells use the bold yellow format; the loop stops at the first write that fails
        // and keeps its status.
        for (int c = 0; c < columns && status == LXW_NO_ERROR; ++c)
            status = worksheet_write_string(sheet, 0, lxw_col_t(c),
                                            schema.Field(c).DisplayName().c_str(), header_);
        lxw_row_t row = 0;
        RecordWalk walk(table);
        // libxlsxwriter's constant-memory mode needs rows in ascending order, which the single
        // forward walk gives: the first record lands in row 1 under the header. After a failure
        // the remaining records are still walked, but no cell is written.
        walk.ForEach([&] {
            ++row;
            for (int c = 0; c < columns && status == LXW_NO_ERROR; ++c) {
                const FieldDef& field = schema.Field(c);
                const TableValue& v = table.Value(c);
                const lxw_col_t col = lxw_col_t(c);
                // Integers go in as doubles, floats become numbers only in numeric fields, and
                // everything else goes through CellText as a string; every cell carries the text
                // format.
                if (v.IsNull())
                    status = worksheet_write_blank(sheet, row, col, text_);
                else if (v.IsInteger())
                    status = worksheet_write_number(sheet, row, col, double(v.Integer()), text_);
                else if (v.IsFloat() && field.IsNumeric())
                    status = worksheet_write_number(sheet, row, col, v.Float(), text_);
                else
                    status =
                        worksheet_write_string(sheet, row, col, CellText(field, v).c_str(), text_);
            }
        });
        if (status != LXW_NO_ERROR) {
            why = "Tabelle '" + table.Name() + "': " + lxw_strerror(status);
            return false;
        }
        return true;
    }

private:
    lxw_workbook* book_;
    lxw_format* header_;
    lxw_format* text_;
};

bool WriteWorkbook(std::span<TDataTable* const> tables, std::span<const std::string> names,
                   const std::filesystem::path& file, std::string& error) {
    // Fails with Reserve's own message when the target cannot be prepared; nothing is written
    // then.
    FileReplacement target;
    if (!target.Reserve(file, error))
        return false;
    // Worksheet rows go to temporary files in the target's folder while the workbook grows.
    std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // tmpdir points into folder, which stays alive until workbook_close below has finished.
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(target.Temporary().string().c_str(), &options);
    if (!book) {
        error = WorkbookFailure(file, "die Arbeitsmappe lässt sich nicht anlegen");
        return false;
    }
    // Every cell in the built-in text format "@".
    constexpr uint8_t kTextFormat = 49;
    lxw_format* text = workbook_add_format(book);
    format_set_num_format_index(text, kTextFormat);
    lxw_format* header = workbook_add_format(book);
    format_set_num_format_index(header, kTextFormat);
    format_set_bold(header);
    format_set_bg_color(header, LXW_COLOR_YELLOW);

    SheetWriter writer(book, header, text);
    std::string why;
    bool ok = true;
    for (std::size_t i = 0; i < tables.size() && ok; ++i)
        ok = writer.Write(*tables[i], names[i], why);
    // The book is closed even after a sheet failed, so it is released in every case; a close error
    // only becomes the message when all sheets succeeded, keeping the first cause.
    const lxw_error closed = workbook_close(book);
    if (ok && closed != LXW_NO_ERROR) {
        why = lxw_strerror(closed);
        ok = false;
    }
    if (!ok) {
        error = WorkbookFailure(file, why);
        return false;
    }
    // Only a complete workbook replaces the target; Commit supplies its own error text.
    return target.Commit(error);
}

} // namespace

std::string TableClipboardText(TDataTable& table) {
    // Returns before the walk, so an inactive or empty table leaves cursor and controls untouched.
    if (!table.Active() || table.RecordCount() == 0)
        return {};
    const TableSchema& schema = table.Schema();
    std::string out;
    for (int c = 0; c < schema.FieldCount(); ++c) {
        if (c > 0)
            out += '\t';
        AppendClipboardValue(out, schema.Field(c).DisplayName());
    }
    out += "\r\n";
    RecordWalk walk(table);
    walk.ForEach([&] {
        for (int c = 0; c < schema.FieldCount(); ++c) {
            if (c > 0)
                out += '\t';
            AppendClipboardValue(out, CellText(schema.Field(c), table.Value(c)));
        }
        out += "\r\n";
    });
    return out;
}

bool ExportTableToWorkbook(TDataTable& table, const std::filesystem::path& file,
                           std::string_view sheetName, std::string& error) {
    TDataTable* const tables[] = {&table};
    // A single table and its name are passed as one-element arrays to the shared writer.
    const std::string names[] = {sheetName.empty() ? table.Name() : std::string(sheetName)};
    return WriteWorkbook(tables, names, file, error);
}

bool ExportTablesToWorkbook(std::span<TDataTable* const> tables, const std::filesystem::path& file,
                            std::string& error) {
    std::vector<std::string> names;
    // Each sheet is named after its table; a name the sheet check refuses, such as one already
    // used, ends the export with a message.
    for (const TDataTable* t : tables)
        names.push_back(t->Name());
    return WriteWorkbook(tables, names, file, error);
}

} // namespace quelmo
