/*
 * Shared German texts for the main window: the name of the hidden root shape, the reasons a
 * component name is refused, and the prompts and errors for saving, selection, parameters, file
 * format and empty projects.
 */
#pragma once

// Texts of the main window that more than one command shows.
namespace quelmo::messages {

// DrawingProject gives its invisible root shape this name.
inline constexpr const char* kRootName = "geschlossenes Siedlungsgebiet";
inline constexpr const char* kNameEmpty = "Sie müssen eine Elementbezeichnung eingeben!";
// DrawingProject::CheckComponentName refuses a trimmed name of 32 or more characters, so 31 is the
// most it lets through.
inline constexpr const char* kNameTooLong =
    "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!";
inline constexpr const char* kNameTilde =
    "Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!";
inline constexpr const char* kNameTaken = "Ein Element mit diesem Namen existiert bereits!";
inline constexpr const char* kAskSave = "Änderungen jetzt speichern?";
inline constexpr const char* kProgramFolder =
    "In diesem Ordner können Sie kein Projekt speichern.\nWählen Sie bitte einen anderen Ordner.";
inline constexpr const char* kNothingSelected = "Es ist kein Element markiert!";
inline constexpr const char* kParametersRefused =
    "Die Parameter können nicht übernommen werden: ein Wert passt nicht zu seinem Feld.";
inline constexpr const char* kInvalidFormat = "Ungültiges Dateiformat";
inline constexpr const char* kNoComponents = "das Projekt hat keine Komponenten.";

} // namespace quelmo::messages
