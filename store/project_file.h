#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/drawing.h"

// The project file base + ".Q21": the drawing with every component's parameters and the
// project's own lists as one nested XML data packet, and its side files.
namespace quelmo {

class TDataModule1;
class TM3Model;

std::filesystem::path ProjectFilePath(std::string_view base);

// A load message of opening (tab, component, reason): kept by the model and, while a project is
// being opened, in the project tables' message list.
void AddLoadMessage(TM3Model& model, std::string_view component, const std::string& reason);
// Restores a link read from a file through the drawing's rules: no link to the shape itself and
// none that would close a loop, so opening never builds a network its walks cannot end on. A
// refused link stays as it was and becomes a load message.
bool RestoreStoredLink(TM3Model& model, TCadShape& s, TLinkSlot slot, TCadShape& t);

// The packet bytes of a model, after a summary pass so that the derived values written are
// current. Nothing, with a German reason, when a name is longer than 31 characters, two names
// are equal without regard to case, or a text does not fit its field (the reason names component
// and field): cut or doubled names would mis-wire links.
std::optional<std::string> FormatProjectFile(TM3Model& model, std::string& error);

// Writes base + ".Q21" (and base + ".PRL" when the model has a text list) through a temporary
// file in the same folder, replacing the old file only when the new one is complete. The change
// counter is reset only after success; on failure error names the file and the reason and the
// old file is as it was. Every rain file that lies in the file's folder or below it is stored by
// its name relative to that folder, every other one absolute (relative names resolved against
// the folder the model came from), so that saving under another folder keeps every gauge
// pointing at its file.
bool SaveProjectFile(TM3Model& model, std::string& error);

// Builds the drawing of packet bytes in an empty model: shapes, elements, links (refused links
// become load messages), the project's lists. False with a German reason for a file that cannot
// be read: no model row, a shape kind that no drawing has, a link to a name no shape has, two
// shapes of one name, no settlement area "geschlossenes Siedlungsgebiet", a missing required
// field or an unusable value.
bool ReadProjectPacket(std::string_view bytes, const std::string& sourceName, TM3Model& model,
                       std::string& error);

// Opens base + ".Q21" with its side files (".DEF" defaults, ".PRL" text list, pattern
// libraries) into a new model named base. nullptr with a German message naming the file and
// the reason when it cannot be read; no half-read model is left behind.
std::unique_ptr<TM3Model> OpenProjectFile(TDataModule1& tables, const std::string& base,
                                          std::string& error);

// The side files of an opened model: default texts, text list, and the patterns of the pattern
// libraries (the project's own, else the program folder's) whose names the model's lists lack.
void ReadSideFiles(TM3Model& model);

// Saving as base: the question to ask when the folder holds project files of an older
// generation under that name, which saving leaves in place; nothing when there are none.
std::optional<std::string> OlderGenerationQuestion(std::string_view base);
// The refusal to save into the program folder (compared without regard to case), or nothing.
std::optional<std::string> ProgramFolderRefusal(std::string_view base,
                                                const std::filesystem::path& programFolder);

} // namespace quelmo
